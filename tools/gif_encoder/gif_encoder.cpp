// The GIF encoder: LZW packing with the width schedule a decoder follows, and the stream layout.
#include "gif_encoder/gif_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// Codes packed least-significant bit first.
struct BitWriter {
  std::vector<uint8_t> Out;
  uint64_t Bits = 0;
  int Count = 0;
  void Put(int code, int width) {
    Bits |= static_cast<uint64_t>(code) << Count;
    Count += width;
    while (Count >= 8) {
      Out.push_back(static_cast<uint8_t>(Bits));
      Bits >>= 8;
      Count -= 8;
    }
  }
  std::vector<uint8_t> Finish() {
    if (Count > 0) Out.push_back(static_cast<uint8_t>(Bits));
    Count = 0;
    Bits = 0;
    return Out;
  }
};

// Writes codes at the width the decoder will read them at, following its table as it grows.
struct CodeWriter {
  BitWriter Bits;
  int Min = 2;
  int Clear = 4;
  int Width = 3;
  int Top = 8;
  int NextFree = 6;
  bool AfterClear = true;   // the first code after a clear (or the start) adds no entry

  explicit CodeWriter(int minCodeSize)
      : Min(minCodeSize),
        Clear(1 << minCodeSize),
        Width(minCodeSize + 1),
        Top(1 << (minCodeSize + 1)),
        NextFree((1 << minCodeSize) + 2) {}

  void Emit(int code) {
    Bits.Put(code, Width);
    if (code == Clear) {
      Width = Min + 1;
      Top = 1 << Width;
      NextFree = Clear + 2;
      AfterClear = true;
      return;
    }
    if (code == Clear + 1) return;
    if (AfterClear) {
      AfterClear = false;
      return;
    }
    if (NextFree < Top) ++NextFree;
    if (NextFree >= Top && Width < 12) {
      Top <<= 1;
      ++Width;
    }
  }
};

// The encoder's string table: (prefix code, pixel) -> code, open addressing, cleared by generation.
struct StringTable {
  static constexpr int Slots = 1 << 14;
  std::vector<uint32_t> Keys = std::vector<uint32_t>(Slots);
  std::vector<uint16_t> Codes = std::vector<uint16_t>(Slots);
  std::vector<uint32_t> Stamps = std::vector<uint32_t>(Slots);
  uint32_t Generation = 1;

  void Clear() { ++Generation; }
  static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 18; }
  int Find(uint32_t key) const {
    for (uint32_t i = Hash(key);; i = (i + 1) & (Slots - 1)) {
      if (Stamps[i] != Generation) return -1;
      if (Keys[i] == key) return Codes[i];
    }
  }
  void Add(uint32_t key, int code) {
    uint32_t i = Hash(key);
    while (Stamps[i] == Generation) i = (i + 1) & (Slots - 1);
    Stamps[i] = Generation;
    Keys[i] = key;
    Codes[i] = static_cast<uint16_t>(code);
  }
};

std::vector<uint8_t> InterlaceOrder(const std::vector<uint8_t>& pixels, int width, int height) {
  static constexpr int Start[4] = {0, 4, 2, 1};
  static constexpr int Step[4] = {8, 8, 4, 2};
  std::vector<uint8_t> out;
  out.reserve(pixels.size());
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = Start[pass]; y < height; y += Step[pass]) {
      auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
      out.insert(out.end(), row, row + width);
    }
  }
  return out;
}

void PutU16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Size bits for a table of entries (entries = 2 << bits), and the table padded to that size.
int SizeBits(size_t entries) {
  int bits = 0;
  while ((2u << bits) < entries && bits < 7) ++bits;
  return bits;
}

void PutTable(std::vector<uint8_t>& out, const std::vector<uint8_t>& table, int bits) {
  std::vector<uint8_t> padded = table;
  padded.resize(3u * (2u << bits), 0);
  out.insert(out.end(), padded.begin(), padded.end());
}

void PutExtension(std::vector<uint8_t>& out, const GifExtension& e) {
  out.push_back(0x21);
  out.push_back(e.Label);
  std::vector<uint8_t> blocks = SubBlocks(e.Data, e.SubBlockSize);
  out.insert(out.end(), blocks.begin(), blocks.end());
}

int MinCodeSizeOf(const GifImage& image) {
  return image.MinCodeSize > 0 ? image.MinCodeSize : MinCodeSizeFor(image.Pixels);
}

void PutImage(std::vector<uint8_t>& out, const GifImage& image) {
  out.insert(out.end(), image.StrayBefore.begin(), image.StrayBefore.end());
  for (const GifExtension& e : image.Before) PutExtension(out, e);
  out.push_back(0x2C);
  PutU16(out, image.Left);
  PutU16(out, image.Top);
  PutU16(out, image.Width);
  PutU16(out, image.Height);
  int bits = SizeBits(image.LocalTable.size() / 3);
  uint8_t packed = image.Interlaced ? 0x40 : 0;
  if (!image.LocalTable.empty()) packed |= static_cast<uint8_t>(0x80 | bits);
  out.push_back(packed);
  if (!image.LocalTable.empty()) PutTable(out, image.LocalTable, bits);
  int minCodeSize = MinCodeSizeOf(image);
  out.push_back(static_cast<uint8_t>(image.CodeSizeByte >= 0 ? image.CodeSizeByte : minCodeSize));
  std::vector<uint8_t> data = LzwEncode(image.Pixels, image);
  std::vector<uint8_t> blocks = SubBlocks(data, image.SubBlockSize, image.Terminator);
  out.insert(out.end(), blocks.begin(), blocks.end());
}

}   // namespace

GifExtension CommentExtension(const std::string& text) {
  return GifExtension{0xFE, std::vector<uint8_t>(text.begin(), text.end()), 255};
}

GifExtension PlainTextExtension(const std::string& text) {
  // A 12-byte header sub-block (grid position and size, cell size, colours), then the text.
  GifExtension e{0x01, {0, 0, 0, 0, 64, 0, 16, 0, 8, 16, 1, 0}, 12};
  for (char c : text) e.Data.push_back(static_cast<uint8_t>(c));
  return e;
}

GifExtension ApplicationExtension(const std::string& identifier, const std::vector<uint8_t>& data) {
  GifExtension e{0xFF, std::vector<uint8_t>(identifier.begin(), identifier.end()), 11};
  e.Data.resize(11, ' ');
  e.Data.insert(e.Data.end(), data.begin(), data.end());
  return e;
}

GifExtension GraphicControlExtension(uint16_t delay, int transparent) {
  uint8_t flags = transparent >= 0 ? 1 : 0;
  return GifExtension{0xF9,
                      {flags, static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
                       static_cast<uint8_t>(transparent >= 0 ? transparent : 0)},
                      255};
}

std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& input, const GifImage& options) {
  const int minCodeSize = MinCodeSizeOf(options);
  std::vector<uint8_t> pixels = options.Interlaced ? InterlaceOrder(input, options.Width, options.Height) : input;
  CodeWriter w(minCodeSize);
  StringTable table;
  const int clear = 1 << minCodeSize;
  const int firstFree = clear + 2;
  const int rootMask = clear - 1;
  int next = firstFree;
  int sinceClear = 0;
  auto clearAll = [&](bool write) {
    for (int i = 0; write && i < options.LeadingClears; ++i) w.Emit(clear);
    table.Clear();
    next = firstFree;
    sinceClear = 0;
  };
  clearAll(options.FirstClear);
  int current = -1;
  for (uint8_t raw : pixels) {
    const int p = raw & rootMask;
    if (current < 0) {
      current = p;
      continue;
    }
    const uint32_t key = static_cast<uint32_t>(current) << 8 | static_cast<uint32_t>(p);
    const int found = table.Find(key);
    if (found >= 0) {
      current = found;
      continue;
    }
    w.Emit(current);
    ++sinceClear;
    if (next < 4096) table.Add(key, next++);
    current = p;
    const bool full = next >= 4096 && options.ClearMode == GifClearMode::WhenFull;
    const bool due = options.ClearEvery > 0 && sinceClear >= options.ClearEvery;
    if ((full || due) && options.LeadingClears > 0) clearAll(true);
  }
  if (current >= 0) w.Emit(current);
  if (options.EndCode) w.Emit(clear + 1);
  std::vector<uint8_t> data = w.Bits.Finish();
  if (options.TruncateData >= 0 && static_cast<size_t>(options.TruncateData) < data.size()) {
    data.resize(static_cast<size_t>(options.TruncateData));
  }
  return data;
}

std::vector<uint8_t> PackCodes(int minCodeSize, const std::vector<int>& codes) {
  CodeWriter w(minCodeSize);
  for (int code : codes) w.Emit(code);
  return w.Bits.Finish();
}

std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, int size, bool terminator) {
  size = std::clamp(size, 1, 255);
  std::vector<uint8_t> out;
  for (size_t at = 0; at < data.size(); at += static_cast<size_t>(size)) {
    size_t n = std::min(data.size() - at, static_cast<size_t>(size));
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(at), data.begin() + static_cast<ptrdiff_t>(at + n));
  }
  if (terminator) out.push_back(0);
  return out;
}

std::vector<uint8_t> RampPalette(int count) {
  std::vector<uint8_t> table;
  for (int i = 0; i < count; ++i) {
    double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    double h = t * 6.0;
    double light = 0.25 + 0.65 * t;
    auto channel = [&](double offset) {
      double v = 0.5 + 0.5 * std::cos((h - offset) * 3.14159265358979 / 3.0);
      return static_cast<uint8_t>(std::clamp(255.0 * (0.3 * light + 0.7 * v * light), 0.0, 255.0));
    };
    table.push_back(channel(0.0));
    table.push_back(channel(2.0));
    table.push_back(channel(4.0));
  }
  return table;
}

int MinCodeSizeFor(const std::vector<uint8_t>& pixels) {
  int highest = 0;
  for (uint8_t p : pixels) highest = std::max<int>(highest, p);
  int bits = 2;
  while ((1 << bits) <= highest) ++bits;
  return bits;
}

std::vector<uint8_t> EncodeGif(const GifStream& stream) {
  const char* signature = stream.Version89a ? "GIF89a" : "GIF87a";
  std::vector<uint8_t> out(signature, signature + 6);
  const GifImage* first = stream.Images.empty() ? nullptr : &stream.Images.front();
  PutU16(out, stream.ScreenWidth ? stream.ScreenWidth : (first ? first->Width : 0));
  PutU16(out, stream.ScreenHeight ? stream.ScreenHeight : (first ? first->Height : 0));
  int bits = stream.GlobalSizeBits >= 0 ? stream.GlobalSizeBits : SizeBits(stream.GlobalTable.size() / 3);
  uint8_t packed = 0x70;   // colour resolution 8 bits
  if (!stream.GlobalTable.empty()) packed |= static_cast<uint8_t>(0x80 | (bits & 7));
  out.push_back(packed);
  out.push_back(stream.Background);
  out.push_back(stream.Aspect);
  if (!stream.GlobalTable.empty()) PutTable(out, stream.GlobalTable, bits & 7);
  for (const GifImage& image : stream.Images) PutImage(out, image);
  out.insert(out.end(), stream.StrayBeforeTrailer.begin(), stream.StrayBeforeTrailer.end());
  if (stream.Trailer) out.push_back(0x3B);
  return out;
}

GifBytes& GifBytes::U8(int value) {
  Bytes.push_back(static_cast<uint8_t>(value));
  return *this;
}

GifBytes& GifBytes::U16(int value) {
  PutU16(Bytes, value);
  return *this;
}

GifBytes& GifBytes::Text(const std::string& text) {
  Bytes.insert(Bytes.end(), text.begin(), text.end());
  return *this;
}

GifBytes& GifBytes::Raw(const std::vector<uint8_t>& bytes) {
  Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

GifBytes& GifBytes::Blocks(const std::vector<uint8_t>& data, int size, bool terminator) {
  return Raw(SubBlocks(data, size, terminator));
}

GifStream OneImageStream(int width, int height, const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& palette,
                         bool interlaced) {
  GifStream stream;
  stream.GlobalTable = palette;
  GifImage image;
  image.Width = uint16_t(width);
  image.Height = uint16_t(height);
  image.Pixels = pixels;
  image.Interlaced = interlaced;
  stream.Images.push_back(image);
  return stream;
}
