// The plain VGA: no extension registers, no bank, no chipset BIOS functions.
#include "pc/video/cards/models.h"

const ChipsetModel VgaModel = {
    .Kind = CardKind::Vga,
    .Signature = {'V', 'G'},
};
