// Graphics controller, 3CEh index / 3CFh data.
//   00h set/reset            01h enable set/reset        02h colour compare
//   03h data rotate: bits 0-2 rotate count, bits 3-4 function (0 copy, 1 AND, 2 OR, 3 XOR)
//   04h read map select: bits 0-1 plane read in read mode 0
//   05h mode: bits 0-1 write mode, bit 3 read mode, bit 4 odd/even, bit 6 256-colour shift
//   06h miscellaneous: bit 0 graphics, bit 1 chain odd/even,
//       bits 2-3 memory map (0 A0000h 128 KB, 1 A0000h 64 KB, 2 B0000h 32 KB, 3 B8000h 32 KB)
//   07h colour don't care     08h bit mask: bits a write may change
// Indexes from 09h up belong to the chipset model.
#include "pc/ports.h"
#include "pc/video/indexed_block.h"
#include "pc/video/vga.h"

static const IndexedBlock GraphicsBlock{0x3CE,    &Vga.GfxIndex,          Vga.Gfx,
                                        GfxCount, &ChipsetModel::ReadGfx, &ChipsetModel::WriteGfx};

static uint8_t GraphicsIn(uint16_t port) { return IndexedIn(GraphicsBlock, port); }
static void GraphicsOut(uint16_t port, uint8_t value) { IndexedOut(GraphicsBlock, port, value); }

void GraphicsReset() {
  IndexedReset(GraphicsBlock);
  MapPorts(0x3CE, 0x3CF, PortHandler{GraphicsIn, GraphicsOut});
}
