// CRT controller at the colour address, 3D4h index / 3D5h data.
//   0Ah cursor start: bits 0-4 first scan line, bit 5 cursor off   0Bh cursor end: bits 0-4
//   0Ch/0Dh start address high/low     0Eh/0Fh cursor location high/low (cell number)
// Indexes from 19h up belong to the chipset model.
#include "pc/ports.h"
#include "pc/video/vga.h"

static uint8_t CrtcIn(uint16_t port) {
  if (port == 0x3D4) return Vga.CrtcIndex;
  uint8_t index = Vga.CrtcIndex;
  if (index < CrtcCount) return Vga.Crtc[index];
  return Vga.Model->ReadCrtc ? Vga.Model->ReadCrtc(index) : 0x00;
}

static void CrtcOut(uint16_t port, uint8_t value) {
  if (port == 0x3D4) {
    Vga.CrtcIndex = value;
    return;
  }
  uint8_t index = Vga.CrtcIndex;
  if (index < CrtcCount) {
    Vga.Crtc[index] = value;
  } else if (Vga.Model->WriteCrtc) {
    Vga.Model->WriteCrtc(index, value);
  }
  DecodeBanks();
}

void CrtcReset() {
  Vga.CrtcIndex = 0;
  for (uint8_t& reg : Vga.Crtc) reg = 0;
  MapPorts(0x3D4, 0x3D5, PortHandler{CrtcIn, CrtcOut});
}
