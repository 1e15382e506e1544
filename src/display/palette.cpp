// The palette: GIF colours made into DAC entries (256-colour modes, with the background colour
// moved to entry 0) or palette register codes (16-colour modes), loaded through the BIOS, and the
// darkest and brightest entries the prompt uses.
#include "display/palette.h"

#include <cstring>

#include "base/results.h"
#include "base/settings.h"
#include "display/image_info.h"
#include "display/mode_set.h"
#include "display/mode_table.h"
#include "pc/bios.h"

static void ChooseBackground(int16_t background);
static void SetEgaRegisters();

PaletteStateRecord PaletteState;

void ResetPaletteState() { PaletteState = PaletteStateRecord{}; }

static int32_t DacSum(int16_t i) {
  const uint8_t* entry = PaletteState.Dac[i];
  return int32_t(entry[0]) + entry[1] + entry[2];
}

static void ExchangeDac(int16_t a, int16_t b) {
  uint8_t kept[3];
  std::memcpy(kept, PaletteState.Dac[a], 3);
  std::memcpy(PaletteState.Dac[a], PaletteState.Dac[b], 3);
  std::memcpy(PaletteState.Dac[b], kept, 3);
}

static void ConvertTable(int16_t count) {
  for (int16_t i = 0; i < count && i < 256; ++i)
    for (int c = 0; c < 3; ++c) PaletteState.Dac[i][c] = uint8_t(CurrentInfo.Palette[c][i] >> 2);
}

static void PrepareDac() {
  PaletteState.DacCount = CurrentInfo.ColourCount;
  ConvertTable(PaletteState.DacCount);
  ChooseBackground(CurrentInfo.Background);
}

static void ChooseBackground(int16_t background) {
  int16_t b = background;
  if (Settings.DarkestBackground) {
    b = 0;
    for (int16_t i = 1; i < PaletteState.DacCount; ++i)
      if (DacSum(i) < DacSum(b)) b = i;
  }
  if (Settings.BackgroundGiven) {
    b = Settings.BackgroundIndex;
    if (b < 0 || b >= PaletteState.DacCount) b = CurrentInfo.Background;
  }
  const uint8_t* entry = PaletteState.Dac[uint8_t(b)];
  bool black = entry[0] == 0 && entry[1] == 0 && entry[2] == 0;
  if (Settings.DarkestBackground && CurrentInfo.ColourCount <= 64 && !black) {
    // a small palette gets a true black entry of its own
    b = CurrentInfo.ColourCount;
    std::memset(PaletteState.Dac[b], 0, 3);
    CurrentInfo.ColourCount = int16_t(CurrentInfo.ColourCount * 2 > 256 ? 256 : CurrentInfo.ColourCount * 2);
  }
  CurrentInfo.Background = b;
  ExchangeDac(0, uint8_t(b));
}

// A palette register code: per component 1/3 (20h >> j) and 2/3 (04h >> j) intensity bits.
static constexpr uint8_t EgaSteps[4] = {0x00, 0x20, 0x04, 0x24};

static uint8_t EgaCode(const uint8_t component[3], int shift) {
  uint8_t code = 0;
  for (int j = 0; j < 3; ++j) code = uint8_t(code | EgaSteps[(component[j] >> shift) & 3] >> j);
  return code;
}

static void PrepareEga() {
  for (int16_t i = 0; i < CurrentInfo.ColourCount && i < 16; ++i) {
    uint8_t colour[3] = {CurrentInfo.Palette[0][i], CurrentInfo.Palette[1][i], CurrentInfo.Palette[2][i]};
    PaletteState.EgaRegisters[i] = EgaCode(colour, 6);
  }
  PaletteState.EgaRegisters[16] = 0;
  CurrentInfo.Background = 0;
}

static bool SamePicture(const PaletteMemo& memo) {
  return memo.Used && std::strncmp(memo.Name, CurrentInfo.Name, sizeof memo.Name) == 0 &&
         memo.FileSize == CurrentInfo.FileSize && memo.ScreenWidth == CurrentInfo.ScreenWidth &&
         memo.ScreenHeight == CurrentInfo.ScreenHeight && memo.ColourCount == CurrentInfo.ColourCount &&
         memo.Background == CurrentInfo.Background && memo.TableSum == CurrentInfo.TableSum;
}

// The kept result of CurrentInfo's picture as its last preparation left it, or null.
static PaletteMemo* FindMemo() {
  for (PaletteMemo& memo : PaletteState.Kept)
    if (SamePicture(memo)) return &memo;
  return nullptr;
}

static void Keep(PaletteMemo& memo) {
  memo.Used = 1;
  memo.LastUse = ++PaletteState.Uses;
  std::memcpy(memo.Name, CurrentInfo.Name, sizeof memo.Name);
  memo.FileSize = CurrentInfo.FileSize;
  memo.ScreenWidth = CurrentInfo.ScreenWidth;
  memo.ScreenHeight = CurrentInfo.ScreenHeight;
  memo.ColourCount = CurrentInfo.ColourCount;
  memo.Background = CurrentInfo.Background;
  memo.TableSum = CurrentInfo.TableSum;
  if (PaletteState.PreparedColours == 256) {
    memo.HasDac = 1;
    memo.DacCount = PaletteState.DacCount;
    std::memcpy(memo.Dac, PaletteState.Dac, sizeof memo.Dac);
  } else {
    memo.HasEga = 1;
    std::memcpy(memo.EgaRegisters, PaletteState.EgaRegisters, sizeof memo.EgaRegisters);
  }
}

static PaletteMemo& LeastRecentMemo() {
  PaletteMemo* oldest = &PaletteState.Kept[0];
  for (PaletteMemo& memo : PaletteState.Kept)
    if (memo.LastUse < oldest->LastUse) oldest = &memo;
  *oldest = PaletteMemo{};
  return *oldest;
}

// Register codes of the prepared DAC (6-bit components), so rows keep their exchanged values.
static void EgaFromDac() {
  for (int16_t i = 0; i < CurrentInfo.ColourCount && i < 16; ++i)
    PaletteState.EgaRegisters[i] = EgaCode(PaletteState.Dac[i], 4);
  PaletteState.EgaRegisters[16] = 0;
}

// DAC entries of the colour table with the exchange the rows already carry.
static void DacFromTable() {
  PaletteState.DacCount = CurrentInfo.ColourCount;
  ConvertTable(PaletteState.DacCount);
  if (CurrentInfo.Background > 0 && CurrentInfo.Background < 256) ExchangeDac(0, CurrentInfo.Background);
}

// Makes the last preparation of CurrentInfo's picture one for the given colour count, from the
// kept result when there is one. ColourCount and Background stay: rows keep their pixel values.
static void Retarget(uint16_t colours, const PaletteMemo* memo) {
  if (memo && memo->HasDac) {
    PaletteState.DacCount = memo->DacCount;
    std::memcpy(PaletteState.Dac, memo->Dac, sizeof memo->Dac);
  }
  if (memo && memo->HasEga) std::memcpy(PaletteState.EgaRegisters, memo->EgaRegisters, sizeof memo->EgaRegisters);
  bool kept = memo && (colours == 256 ? memo->HasDac : memo->HasEga);
  if (!kept && colours == 16) EgaFromDac();
  if (!kept && colours == 256) DacFromTable();
  PaletteState.PreparedColours = colours;
}

// The mode the picture of CurrentInfo will be shown in.
static uint16_t PictureMode() {
  return Settings.AutoMode || Settings.ModeOneLarger ? ChooseMode() : VideoState.ModeNumber;
}

void PreparePalette(PaletteStart start) {
  ModeEntry entry;
  if (FindMode(PictureMode(), entry) != LookupResult::Found) return;
  PaletteMemo* memo = start == PaletteStart::Kept ? FindMemo() : nullptr;
  if (memo) {
    // the same picture again: start from what its last preparation made of it
    Retarget(entry.Colours, memo);
    Keep(*memo);
    return;
  }
  if (entry.Colours == 256) PrepareDac();
  else PrepareEga();
  PaletteState.PreparedColours = entry.Colours;
  Keep(LeastRecentMemo());
}

// Darkest: the first smallest component sum; Brightest: the first largest sum above 0.
static void FindDarkestAndBrightest() {
  int32_t darkest = 0x7FFF, brightest = 0;
  for (int16_t i = 0; i < CurrentInfo.ColourCount; ++i) {
    int32_t sum = DacSum(i);
    if (sum < darkest) {
      darkest = sum;
      PaletteState.Darkest = i;
    }
    if (sum > brightest) {
      brightest = sum;
      PaletteState.Brightest = i;
    }
  }
}

void LoadPalette() {
  ModeEntry entry;
  if (FindMode(VideoState.ModeNumber, entry) != LookupResult::Found) return;
  if (entry.Colours != PaletteState.PreparedColours) {
    PaletteMemo* memo = FindMemo();
    Retarget(entry.Colours, memo);
    if (memo) Keep(*memo);
  }
  if (entry.Colours == 16) {
    SetEgaRegisters();
    return;
  }
  FindDarkestAndBrightest();
  SetDacBlock(&PaletteState.Dac[0][0], 0, uint16_t(CurrentInfo.ColourCount));
}

void SetDacBlock(const uint8_t* block, uint16_t first, uint16_t count) {
  Regs regs;
  regs.AX = 0x1012;
  regs.BX = first;
  regs.CX = count;
  Int10Block(regs, block);
}

static void SetEgaRegisters() {
  Regs regs;
  regs.AX = 0x1002;
  Int10Block(regs, PaletteState.EgaRegisters);
}
