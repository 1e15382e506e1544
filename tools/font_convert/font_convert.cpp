// Build-time tool: reads gzip-compressed PSF console fonts, picks the 256 glyphs of code page 437
// through each font's Unicode table and writes them as C++ arrays for the card's fonts.
// Usage: font_convert <output.cpp> <name>=<font.psf.gz>[,<fallback.psf.gz>...] ...
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The Unicode character that each code page 437 code shows; code 0 shows as a blank cell.
static const uint16_t CodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Characters a font may carry under another code point with the same shape.
static const uint16_t Alternates[][2] = {
    {0x00DF, 0x03B2}, {0x03A3, 0x2211}, {0x03A9, 0x2126}, {0x00B5, 0x03BC}, {0x03C6, 0x03D5},
    {0x03B5, 0x2208}, {0x2219, 0x00B7}, {0x00A0, 0x0020}, {0x2022, 0x00B7}, {0x03C0, 0x220F},
    {0x25BA, 0x25B6}, {0x25BA, 0x25B8}, {0x25C4, 0x25C0}, {0x25C4, 0x25C2},
};

struct Font {
  int Height = 0;
  std::vector<uint8_t> Glyphs;       // Height bytes per glyph, 8 pixels wide
  std::map<uint32_t, int> GlyphOf;   // Unicode character -> glyph number
};

static bool ReadGzip(const char* path, std::vector<uint8_t>& bytes) {
  gzFile file = gzopen(path, "rb");
  if (!file) return false;
  uint8_t chunk[16384];
  int got;
  while ((got = gzread(file, chunk, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  gzclose(file);
  return got == 0;
}

// PSF version 1: 4-byte header, 256 or 512 glyphs, Unicode table of 16-bit entries.
static bool ParsePsf1(const std::vector<uint8_t>& b, Font& font) {
  int count = (b[2] & 1) ? 512 : 256;
  font.Height = b[3];
  size_t glyphBytes = size_t(count) * font.Height;
  if (!(b[2] & 2) || b.size() < 4 + glyphBytes) return false;
  font.Glyphs.assign(b.begin() + 4, b.begin() + 4 + glyphBytes);
  size_t at = 4 + glyphBytes;
  for (int glyph = 0; glyph < count && at + 1 < b.size(); ++glyph) {
    bool sequence = false;
    for (; at + 1 < b.size(); at += 2) {
      uint16_t code = uint16_t(b[at] | b[at + 1] << 8);
      if (code == 0xFFFF) break;
      if (code == 0xFFFE) sequence = true;
      if (!sequence && !font.GlyphOf.count(code)) font.GlyphOf[code] = glyph;
    }
    at += 2;
  }
  return true;
}

static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

// PSF version 2: 32-byte header, any glyph count, Unicode table in UTF-8.
static bool ParsePsf2(const std::vector<uint8_t>& b, Font& font) {
  uint32_t header = Le32(b, 8), flags = Le32(b, 12), count = Le32(b, 16), size = Le32(b, 20);
  font.Height = int(Le32(b, 24));
  if (Le32(b, 28) != 8 || size != uint32_t(font.Height) || !(flags & 1)) return false;
  size_t glyphBytes = size_t(count) * size;
  if (b.size() < header + glyphBytes) return false;
  font.Glyphs.assign(b.begin() + header, b.begin() + header + glyphBytes);
  size_t at = header + glyphBytes;
  for (uint32_t glyph = 0; glyph < count && at < b.size(); ++glyph) {
    bool sequence = false;
    while (at < b.size() && b[at] != 0xFF) {
      if (b[at] == 0xFE) {
        sequence = true;
        ++at;
        continue;
      }
      uint32_t code = b[at], extra = 0;
      if (code >= 0xF0) {
        code &= 0x07;
        extra = 3;
      } else if (code >= 0xE0) {
        code &= 0x0F;
        extra = 2;
      } else if (code >= 0xC0) {
        code &= 0x1F;
        extra = 1;
      }
      ++at;
      for (; extra > 0 && at < b.size(); --extra) code = code << 6 | (b[at++] & 0x3F);
      if (!sequence && !font.GlyphOf.count(code)) font.GlyphOf[code] = int(glyph);
    }
    ++at;
  }
  return true;
}

static bool LoadFont(const char* path, Font& font) {
  std::vector<uint8_t> bytes;
  if (!ReadGzip(path, bytes) || bytes.size() < 32) return false;
  if (bytes[0] == 0x36 && bytes[1] == 0x04) return ParsePsf1(bytes, font);
  if (Le32(bytes, 0) == 0x864AB572) return ParsePsf2(bytes, font);
  return false;
}

static int FindGlyph(const Font& font, uint16_t code) {
  auto found = font.GlyphOf.find(code);
  if (found != font.GlyphOf.end()) return found->second;
  for (const auto& pair : Alternates) {
    if (pair[0] != code) continue;
    found = font.GlyphOf.find(pair[1]);
    if (found != font.GlyphOf.end()) return found->second;
  }
  return -1;
}

// The rows of one code's glyph at the height wanted, from the first font that has it. A font of
// twice that height serves too: each pair of its rows is merged into one.
static bool GlyphRows(const std::vector<Font>& fonts, int height, int code, uint8_t* rows) {
  for (const Font& font : fonts) {
    int glyph = FindGlyph(font, CodePage437[code]);
    if (glyph < 0) continue;
    const uint8_t* source = &font.Glyphs[size_t(glyph) * font.Height];
    if (font.Height == height) {
      for (int row = 0; row < height; ++row) rows[row] = source[row];
      return true;
    }
    if (font.Height == 2 * height) {
      for (int row = 0; row < height; ++row) rows[row] = uint8_t(source[2 * row] | source[2 * row + 1]);
      return true;
    }
  }
  return false;
}

static bool WriteFont(FILE* out, const std::string& name, const std::vector<Font>& fonts) {
  int height = fonts[0].Height;
  std::fprintf(out, "extern const uint8_t %s[256 * %d];\nconst uint8_t %s[256 * %d] = {\n", name.c_str(), height,
               name.c_str(), height);
  for (int code = 0; code < 256; ++code) {
    uint8_t rows[32];
    if (!GlyphRows(fonts, height, code, rows)) {
      std::fprintf(stderr, "font_convert: no font for %s has a glyph for U+%04X (code %02Xh)\n", name.c_str(),
                   CodePage437[code], code);
      return false;
    }
    std::fprintf(out, " ");
    for (int row = 0; row < height; ++row) std::fprintf(out, " 0x%02X,", rows[row]);
    std::fprintf(out, "  // %02Xh\n", code);
  }
  std::fprintf(out, "};\n\n");
  return true;
}

// One argument: name=file[,file...]; the first file sets the height.
static bool ConvertOne(FILE* out, const std::string& argument) {
  size_t equals = argument.find('=');
  if (equals == std::string::npos) return false;
  std::vector<Font> fonts;
  size_t at = equals + 1;
  while (at <= argument.size()) {
    size_t comma = argument.find(',', at);
    if (comma == std::string::npos) comma = argument.size();
    Font font;
    std::string path = argument.substr(at, comma - at);
    if (!LoadFont(path.c_str(), font) || font.Height > 32) {
      std::fprintf(stderr, "font_convert: cannot read %s\n", path.c_str());
      return false;
    }
    fonts.push_back(font);
    at = comma + 1;
  }
  return WriteFont(out, argument.substr(0, equals), fonts);
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: font_convert <output.cpp> <name>=<font.psf.gz>[,<font.psf.gz>...] ...\n");
    return 2;
  }
  FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fputs(
      "// Generated at build time from the system's console fonts. Do not edit.\n"
      "#include <cstdint>\n\n",
      out);
  bool good = true;
  for (int i = 2; i < argc && good; ++i) good = ConvertOne(out, argv[i]);
  if (std::fclose(out) != 0) good = false;
  if (!good) std::remove(argv[1]);
  return good ? 0 : 1;
}
