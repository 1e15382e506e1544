// The palette: GIF colours made into DAC entries or EGA palette register codes, the background
// colour chosen as entry 0, loaded through the BIOS; the darkest and brightest entries found.
#pragma once
#include <cstdint>

// What one preparation made of one picture, kept so that a later preparation of the same
// picture (the store's capture) gives the screen's palette again instead of starting from
// ColourCount and Background as that preparation had already changed them.
struct PaletteMemo {
  uint16_t Used = 0;
  uint32_t LastUse = 0;
  char Name[128] = {};   // the picture: name, file size and size
  int32_t FileSize = 0;
  uint16_t ScreenWidth = 0;
  uint16_t ScreenHeight = 0;
  int16_t ColourCount = 0;   // ColourCount and Background as the preparation left them
  int16_t Background = 0;
  uint32_t TableSum = 0;   // and its colour table: another file under the same name and size is another picture
  uint16_t HasDac = 0;     // the 256-colour result below is valid
  int16_t DacCount = 0;
  uint8_t Dac[256][3] = {};
  uint16_t HasEga = 0;   // the 16-colour result below is valid
  uint8_t EgaRegisters[17] = {};
};

struct PaletteStateRecord {
  uint8_t EgaRegisters[17] = {};
  int16_t DacCount = 0;
  uint8_t Dac[256][3] = {};
  int16_t Darkest = 0;
  int16_t Brightest = 0;
  // 256 after a 256-colour preparation (Dac holds it and rows exchange pixel values 0 and
  // CurrentInfo.Background), 16 after a 16-colour one (EgaRegisters), 0 before any.
  uint16_t PreparedColours = 0;
  // The last two pictures prepared: the one on the screen and the one decoded ahead.
  PaletteMemo Kept[2] = {};
  uint32_t Uses = 0;
};
extern PaletteStateRecord PaletteState;

void ResetPaletteState();
// Where PreparePalette starts: the file's values (the reader, with the file open), or, for a
// picture prepared before (the capture, no file open), what its last preparation made of it.
enum class PaletteStart : uint8_t { File, Kept };
// Prepares the palette of CurrentInfo for the mode it will be shown in, starting from start.
void PreparePalette(PaletteStart start);
// Loads the palette for ModeNumber; when the last preparation was made for the other colour
// count (a picture moved between a 16- and a 256-colour mode) it first converts it to this mode,
// keeping the pixel values of the rows already drawn or stored.
void LoadPalette();
void SetDacBlock(const uint8_t* block, uint16_t first, uint16_t count);
