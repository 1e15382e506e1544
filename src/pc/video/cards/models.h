// The chipset models, one constant record per family, and what two of them share.
#pragma once
#include "pc/video/vga.h"

extern const ChipsetModel VgaModel;
extern const ChipsetModel Et3000Model;
extern const ChipsetModel Et4000Model;
extern const ChipsetModel AtiModel;
extern const ChipsetModel TridentModel;
extern const ChipsetModel EverexModel;
extern const ChipsetModel EverexTridentModel;
extern const ChipsetModel Video7Model;
extern const ChipsetModel CirrusModel;
extern const ChipsetModel ParadiseModel;
extern const ChipsetModel ChipsModel;
extern const ChipsetModel AheadAModel;
extern const ChipsetModel AheadBModel;
extern const ChipsetModel OakModel;

// The Everex BIOS's board query (INT 10h AX=7000h) for a board with the given number.
bool EverexBoardQuery(Regs& regs, uint16_t board);
// Memory size code in 256 KB steps: 0 256 KB, 1 512 KB, 2 1 MB, 3 2 MB or more.
uint8_t MemorySizeCode();
