// The card's common record: video memory, the VGA register blocks, the BIOS's view of the screen,
// and the constant record through which a chipset model plugs its extensions into them.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/pc.h"
#include "pc/types.h"
#include "pc/zeroed_bytes.h"

enum class ModeKind : uint8_t { Text, Planar, Chained };

// One video BIOS mode as the card sets it up.
struct ModeInfo {
  uint8_t Number = 0;
  ModeKind Kind = ModeKind::Text;
  uint16_t Width = 0;   // pixels on the screen
  uint16_t Height = 0;
  uint8_t Columns = 0;   // text cells per row (graphics modes: the BIOS's column count)
  uint8_t Rows = 0;
  uint8_t CellHeight = 0;   // text modes: scan lines per character
};

// A chipset family: what it adds to the plain VGA. Null entries add nothing. Extension indexes
// reach the model only above the standard ones (sequencer 05h, graphics 09h, CRTC 19h); an index
// the model does not implement reads 00h and ignores writes.
// A chipset family as a datasheet entry: what the card answers and the handlers of its own
// registers. Every handler may be absent: the card then has no such registers.
struct ChipsetModel {
  CardKind Kind = CardKind::Vga;
  uint8_t Signature[2] = {};                     // video BIOS bytes at C000:0040
  void (*Reset)() = nullptr;                     // power-on state; maps the model's own ports
  uint8_t (*ReadSeq)(uint8_t index) = nullptr;   // extended sequencer indexes
  void (*WriteSeq)(uint8_t index, uint8_t value) = nullptr;
  uint8_t (*ReadGfx)(uint8_t index) = nullptr;   // extended graphics controller indexes
  void (*WriteGfx)(uint8_t index, uint8_t value) = nullptr;
  uint8_t (*ReadCrtc)(uint8_t index) = nullptr;   // extended CRTC indexes
  void (*WriteCrtc)(uint8_t index, uint8_t value) = nullptr;
  void (*Decode)() = nullptr;                        // turns the bank registers into the window bases
  bool (*Bios)(Regs& regs) = nullptr;                // the chipset's own INT 10h functions; true if answered
  void (*ModeSet)(const ModeInfo& mode) = nullptr;   // after the BIOS set the standard registers
  const ModeInfo* Modes = nullptr;                   // the chipset's own BIOS modes
  int ModeCount = 0;
};

constexpr int SeqCount = 5;
constexpr int GfxCount = 9;
constexpr int CrtcCount = 0x19;
constexpr int AttrCount = 0x15;

struct VgaRecord {
  // Video memory, plane-interleaved: byte o of plane p is Vram[o * 4 + p], so the chained
  // 256-colour layout sees it as one linear array. Text modes keep each cell's character and
  // attribute bytes side by side from the start, as the CPU sees them at B800h.
  HugeZeroedBytes Vram;
  uint8_t Latch[4] = {};
  // Counts the writes into video memory (and mode sets), so a front end can tell cheaply that
  // the screen cannot have changed since it last looked.
  uint32_t VramWrites = 0;

  // Register blocks with their index ports.
  uint8_t SeqIndex = 0, Seq[SeqCount] = {};
  uint8_t GfxIndex = 0, Gfx[GfxCount] = {};
  uint8_t CrtcIndex = 0, Crtc[CrtcCount] = {};
  uint8_t AttrIndex = 0, Attr[AttrCount] = {};
  bool AttrData = false;   // 3C0h flip-flop: the next write is data
  uint8_t Misc = 0x67;     // 3C2h write, 3CCh read
  uint8_t Feature = 0;
  uint8_t StatusToggle = 0;   // input status 1 alternates retrace and display

  // The DAC: 6-bit components, its index registers and the read-write state.
  uint8_t Dac[256][3] = {};
  uint8_t DacWriteIndex = 0, DacReadIndex = 0, DacComponent = 0;
  bool DacReading = false;
  uint8_t PixelMask = 0xFF;

  // Where the A000 window starts in video memory (bytes in the chained layout, plane offsets in
  // the planar one) and where the text window starts, as the chipset's bank registers decode.
  uint32_t ReadBase = 0, WriteBase = 0, TextBase = 0;

  const ChipsetModel* Model = nullptr;
  const ModeInfo* Mode = nullptr;
  uint8_t Rom[0x8000] = {};
};
extern VgaRecord Vga;

// What the BIOS keeps about the screen.
struct VideoBiosRecord {
  uint8_t CursorRow = 0, CursorColumn = 0;
  uint16_t CursorShape = 0x0607;
  uint32_t Calls = 0;
  int16_t Withheld = -1;   // a mode number the BIOS answers as one it does not have (tests)
};
extern VideoBiosRecord VideoBiosState;

// Video BIOS ROM layout.
constexpr uint16_t RomSegment = 0xC000;
constexpr uint16_t RomFont8x14 = 0x1000;
constexpr uint16_t RomFont8x8 = 0x2000;
constexpr uint16_t RomFont8x16 = 0x3000;

// Register blocks (one file each).
void SequencerReset();
void GraphicsReset();
void CrtcReset();
void AttributeReset();
void DacReset();
void MiscReset();
void VgaWindowsReset();
// After any register write that may move the window: the model decodes its bank registers.
void DecodeBanks();

// Mode table and mode set (register programming, default palettes).
const ModeInfo* FindBiosMode(uint8_t number);
void ProgramMode(const ModeInfo& mode, bool clear);
// Colour of a DAC entry as the monitor shows it, 8 bits per component.
uint8_t Widen(uint8_t component);

// The 256-colour default DAC and the 64-colour EGA set (6-bit components).
void DefaultDac256(uint8_t dac[256][3]);
void EgaDacEntry(uint8_t code, uint8_t rgb[3]);

// Video BIOS state; the power-on screen puts the cursor at the start of a row.
void VideoBiosReset();
void PowerOnCursor(uint8_t row);

// Every model, and the one chosen by kind.
const ChipsetModel* ModelOf(CardKind kind);
uint32_t VramBytes();
