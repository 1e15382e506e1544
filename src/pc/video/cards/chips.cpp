// Chips and Technologies.
//   46E8h (write) setup control: bit 4 setup mode, bit 3 video enabled.
//   103h extension enable, reachable only in setup mode: bit 7 makes 3D6h/3D7h respond.
//   3D6h index / 3D7h data. 10h bank: the window's start in 16 KB units.
//   INT 10h AX=5F00h: AL = 5Fh, BL chip version, BH memory (0 256 KB, 1 512 KB, 2 1 MB).
#include "pc/ports.h"
#include "pc/video/cards/models.h"

struct ChipsRecord {
  uint8_t Setup = 0x08;
  uint8_t Enable = 0x80;
  uint8_t Index = 0;
  uint8_t Bank = 0;
};
static ChipsRecord Chips;

static bool SetupMode() { return Chips.Setup & 0x10; }
static bool ExtensionsOn() { return Chips.Enable & 0x80; }

static void SetupOut(uint16_t, uint8_t value) { Chips.Setup = value; }
static uint8_t EnableIn(uint16_t) { return SetupMode() ? Chips.Enable : 0xFF; }
static void EnableOut(uint16_t, uint8_t value) {
  if (SetupMode()) Chips.Enable = value;
}

static uint8_t ExtensionIn(uint16_t port) {
  if (!ExtensionsOn()) return 0xFF;
  if (port == 0x3D6) return Chips.Index;
  return Chips.Index == 0x10 ? Chips.Bank : 0x00;
}

static void ExtensionOut(uint16_t port, uint8_t value) {
  if (!ExtensionsOn()) return;
  if (port == 0x3D6) {
    Chips.Index = value;
  } else if (Chips.Index == 0x10) {
    Chips.Bank = value;
    DecodeBanks();
  }
}

static void ChipsReset() {
  Chips = ChipsRecord{};
  MapPort(0x46E8, PortHandler{nullptr, SetupOut});
  MapPort(0x103, PortHandler{EnableIn, EnableOut});
  MapPorts(0x3D6, 0x3D7, PortHandler{ExtensionIn, ExtensionOut});
}

static void ChipsDecode() { Vga.ReadBase = Vga.WriteBase = uint32_t(Chips.Bank) * 16384; }
static void ChipsModeSet(const ModeInfo&) { Chips.Bank = 0; }

static bool ChipsBios(Regs& regs) {
  if (regs.AX != 0x5F00) return false;
  uint8_t code = MemorySizeCode();
  regs.SetAL(0x5F);
  regs.SetBL(0x10);
  regs.SetBH(code > 2 ? 2 : code);
  return true;
}

const ChipsetModel ChipsModel = {
    .Kind = CardKind::Chips,
    .Signature = {'V', 'G'},
    .Reset = ChipsReset,
    .Decode = ChipsDecode,
    .Bios = ChipsBios,
    .ModeSet = ChipsModeSet,
};
