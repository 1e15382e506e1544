// The plain VGA: no extension registers, no bank, no chipset BIOS functions.
#include "pc/video/cards/models.h"

const ChipsetModel VgaModel = {
    CardKind::Vga, {'V', 'G'}, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, 0,
};
