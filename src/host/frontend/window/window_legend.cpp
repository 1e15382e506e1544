// The key legend drawn over the window's picture with the card's own 8 x 16 font.
#include "host/frontend/window/window_legend.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/frontend/live/window_keys.h"
#include "host/options/key_help.h"

constexpr int GlyphWidth = 8, GlyphHeight = 16;
constexpr size_t LegendColumns = 78;   // characters a line, so the legend fits a 640-pixel screen

static bool IsModifierOrLock(int32_t keycode) {
  switch (keycode) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_MODE:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_UNKNOWN: return true;
    default: return false;
  }
}

bool WindowLegendKey(const SDL_Keysym& keysym) {
  if (keysym.mod & (KMOD_ALT | KMOD_GUI | KMOD_MODE) || IsModifierOrLock(keysym.sym)) return false;
  if (keysym.sym == SDLK_F1) return true;   // the help key; the other function keys reach the program
  ScriptKey key;
  return !WindowKeyFor(keysym.sym, keysym.mod, key);
}

// Darkens the rectangle to a quarter, so the characters stand out over any picture.
static void Darken(ScreenImage& image, int x0, int y0, int width, int height) {
  for (int y = std::max(y0, 0); y < std::min(y0 + height, image.Height); ++y)
    for (int x = std::max(x0, 0); x < std::min(x0 + width, image.Width); ++x) {
      uint8_t* pixel = &image.Rgb[(size_t(y) * image.Width + x) * 3];
      for (int c = 0; c < 3; ++c) pixel[c] = uint8_t(pixel[c] / 4);
    }
}

// One character in white, each font pixel a size x size square.
static void DrawGlyph(ScreenImage& image, const uint8_t* glyph, int x0, int y0, int size) {
  for (int row = 0; row < GlyphHeight * size; ++row) {
    const int y = y0 + row;
    if (y < 0 || y >= image.Height) continue;
    const uint8_t bits = glyph[row / size];
    for (int col = 0; col < GlyphWidth * size; ++col) {
      const int x = x0 + col;
      if (x < 0 || x >= image.Width || !(bits & (0x80 >> (col / size)))) continue;
      uint8_t* pixel = &image.Rgb[(size_t(y) * image.Width + x) * 3];
      pixel[0] = pixel[1] = pixel[2] = 255;
    }
  }
}

void WindowDrawLegend(ScreenImage& image, bool picker) {
  std::vector<std::string> lines = KeyLegendLines(picker, LegendColumns);
  lines.push_back("");
  lines.push_back("Any key takes this legend away.");
  size_t columns = 0;
  for (const std::string& line : lines) columns = std::max(columns, line.size());
  const int boxColumns = int(columns) + 2, boxRows = int(lines.size()) + 2;   // a character's margin
  const int size =
      std::max(1, std::min(image.Width / (boxColumns * GlyphWidth), image.Height / (boxRows * GlyphHeight)));
  const int width = boxColumns * GlyphWidth * size, height = boxRows * GlyphHeight * size;
  const int x0 = std::max(0, (image.Width - width) / 2), y0 = std::max(0, (image.Height - height) / 2);
  Darken(image, x0, y0, width, height);
  const uint8_t* font = ScreenFont8x16();
  for (size_t row = 0; row < lines.size(); ++row)
    for (size_t col = 0; col < lines[row].size(); ++col)
      DrawGlyph(image, font + uint8_t(lines[row][col]) * GlyphHeight, x0 + int(col + 1) * GlyphWidth * size,
                y0 + int(row + 1) * GlyphHeight * size, size);
}
