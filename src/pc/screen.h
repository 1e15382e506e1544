// What the monitor shows: the card's state turned into an image at the mode's own resolution.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ScreenImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Rgb;   // Width * Height * 3
};

// The same screen as colour indexes: every mode shows at most 256 colours at once, so each pixel
// is an index into a palette of the 8-bit colours shown.
struct IndexedScreen {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;    // Width * Height indexes, each below Colours
  int Colours = 0;                // entries of Palette in use: 256, 16, or 1 when the screen is off
  uint8_t Palette[256][3] = {};   // the RGB each index shows
};

void RenderScreen(ScreenImage& image);
void RenderIndexed(IndexedScreen& screen);
// The screen's indexes as RenderIndexed gives them, to be read at once. In the 256-colour modes,
// whose video memory holds the picture one index a byte, Pixels points into video memory (good
// until the card next changes) and nothing is copied; otherwise the screen is rendered into the
// storage given and Pixels points there. Size, colours and palette are the storage's.
struct IndexedView {
  const IndexedScreen* Screen = nullptr;
  const uint8_t* Pixels = nullptr;   // Screen->Width * Screen->Height indexes
};
IndexedView ViewIndexed(IndexedScreen& storage);
// In a text mode: one string per text row, the characters as they are (code 0 as a space). False
// in a graphics mode.
bool RenderText(std::vector<std::string>& rows);
uint8_t CurrentBiosMode();
// False only before the first mode is set.
bool ScreenHasMode();
// The mode on the screen as a front end names it (a window's title): a text mode's columns and
// rows, a graphics mode's size and colours. Shown is false before the first mode is set.
struct ScreenModeInfo {
  bool Shown = false;
  bool Text = false;
  int Width = 0, Height = 0;   // pixels
  int Columns = 0, Rows = 0;   // text cells
  int Colours = 0;
};
ScreenModeInfo CurrentScreenMode();
// The card's state the screen is made of (the register blocks, DAC, pixel mask, miscellaneous
// output and the mode), in place of what state held; with ScreenWrites a front end tells cheaply
// that nothing it shows has changed since it last looked.
void ScreenRegisters(std::vector<uint8_t>& state);
uint32_t ScreenWrites();   // writes to video memory since power-on
// The card's 8 x 16 character font in code-page-437 order, 16 bytes a character (bit 7 the
// leftmost pixel), for a front end that writes text of its own over the screen.
const uint8_t* ScreenFont8x16();
