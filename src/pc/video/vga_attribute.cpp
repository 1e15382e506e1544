// Attribute controller, 3C0h index and data (one flip-flop, reset by reading 3DAh), 3C1h read.
//   00h-0Fh palette registers: 6-bit colour codes      10h mode control: bit 0 graphics,
//   bit 3 blink, bit 6 8-bit colour, bit 7 palette bits 4-5 from 14h
//   11h overscan (border)     12h colour plane enable    13h horizontal panning
//   14h colour select: bits 0-1 DAC index bits 4-5, bits 2-3 DAC index bits 6-7
// The index byte: bits 0-4 the register, bit 5 palette address source (screen on).
#include "pc/ports.h"
#include "pc/video/vga.h"

static uint8_t AttributeIn(uint16_t port) {
  if (port == 0x3C0) return Vga.AttrIndex;
  uint8_t index = Vga.AttrIndex & 0x1F;
  return index < AttrCount ? Vga.Attr[index] : 0x00;
}

static void AttributeOut(uint16_t, uint8_t value) {
  if (!Vga.AttrData) {
    Vga.AttrIndex = value;
  } else {
    uint8_t index = Vga.AttrIndex & 0x1F;
    if (index < AttrCount) Vga.Attr[index] = value;
  }
  Vga.AttrData = !Vga.AttrData;
}

void AttributeReset() {
  Vga.AttrIndex = 0x20;
  Vga.AttrData = false;
  for (uint8_t& reg : Vga.Attr) reg = 0;
  MapPort(0x3C0, PortHandler{AttributeIn, AttributeOut});
  MapPort(0x3C1, PortHandler{AttributeIn, nullptr});
}
