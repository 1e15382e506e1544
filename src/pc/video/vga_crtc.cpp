// CRT controller at the colour address, 3D4h index / 3D5h data.
//   0Ah cursor start: bits 0-4 first scan line, bit 5 cursor off   0Bh cursor end: bits 0-4
//   0Ch/0Dh start address high/low     0Eh/0Fh cursor location high/low (cell number)
// Indexes from 19h up belong to the chipset model.
#include "pc/ports.h"
#include "pc/video/indexed_block.h"
#include "pc/video/vga.h"

static const IndexedBlock CrtcBlock{0x3D4,     &Vga.CrtcIndex,          Vga.Crtc,
                                    CrtcCount, &ChipsetModel::ReadCrtc, &ChipsetModel::WriteCrtc};

static uint8_t CrtcIn(uint16_t port) { return IndexedIn(CrtcBlock, port); }
static void CrtcOut(uint16_t port, uint8_t value) { IndexedOut(CrtcBlock, port, value); }

void CrtcReset() {
  IndexedReset(CrtcBlock);
  MapPorts(0x3D4, 0x3D5, PortHandler{CrtcIn, CrtcOut});
}
