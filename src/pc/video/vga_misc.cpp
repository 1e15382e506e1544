// Miscellaneous output (write 3C2h, read 3CCh: bit 0 colour addresses, bit 5 odd/even page, which
// several chipsets use as a bank bit), feature control (write 3DAh, read 3CAh), input status 0
// (3C2h) and input status 1 (3DAh: bit 0 display disabled, bit 3 vertical retrace; reading it
// also resets the attribute flip-flop).
#include "pc/ports.h"
#include "pc/video/vga.h"

static uint8_t MiscIn(uint16_t port) {
  switch (port) {
    case 0x3CC: return Vga.Misc;
    case 0x3CA: return Vga.Feature;
    case 0x3C2: return 0x10;
    default: break;
  }
  // 3DAh: alternate between display time and retrace so that waits for either both end.
  Vga.AttrData = false;
  Vga.StatusToggle ^= 0x09;
  return Vga.StatusToggle;
}

static void MiscOut(uint16_t port, uint8_t value) {
  if (port == 0x3C2) {
    Vga.Misc = value;
    DecodeBanks();
  } else if (port == 0x3DA) {
    Vga.Feature = value;
  }
}

void MiscReset() {
  Vga.Misc = 0x67;
  Vga.Feature = 0;
  Vga.StatusToggle = 0;
  PortHandler handler{MiscIn, MiscOut};
  MapPort(0x3C2, handler);
  MapPort(0x3CA, handler);
  MapPort(0x3CC, handler);
  MapPort(0x3DA, handler);
}
