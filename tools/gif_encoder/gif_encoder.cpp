// The fixture GIF encoder: every layout option of the stream, over the host's LZW encoder.
#include "gif_encoder/gif_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "host/output/gif/gif_lzw.h"

namespace {

// Reorders whole rows into the four GIF passes: a height of 10 gives rows 0, 8, then 4, then 2, 6,
// then 1, 3, 5, 7, 9. The pixels must hold at least width * height bytes, as rows are copied
// without a check.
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

// Low byte first, as GIF stores its numbers: 300 becomes 2C 01. Bits above the sixteenth are
// dropped.
void PutU16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Size bits for a table of entries (entries = 2 << bits), and the table padded to that size.
int SizeBits(size_t entries) {
  // Five entries give 2, a table of 8. No entries give 0, and the count stops at 7 (256 entries),
  // the most that the three-bit field holds.
  int bits = 0;
  while ((2u << bits) < entries && bits < 7) ++bits;
  return bits;
}

void PutTable(std::vector<uint8_t>& out, const std::vector<uint8_t>& table, int bits) {
  std::vector<uint8_t> padded = table;
  // Three bytes per colour, so bits = 2 makes 24 bytes. A longer table is cut here, which keeps
  // its length equal to what the size field announces.
  padded.resize(3u * (2u << bits), 0);
  out.insert(out.end(), padded.begin(), padded.end());
}

void PutExtension(std::vector<uint8_t>& out, const GifExtension& e) {
  out.push_back(0x21);
  out.push_back(e.Label);
  std::vector<uint8_t> blocks = SubBlocks(e.Data, e.SubBlockSize);
  out.insert(out.end(), blocks.begin(), blocks.end());
}

// A positive size set by the caller wins; otherwise the highest pixel value decides.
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
  // The top bit announces a local table and the low three bits give its size: an interlaced image
  // with 16 local colours gets 0x40 | 0x80 | 3 = 0xC3.
  if (!image.LocalTable.empty()) packed |= static_cast<uint8_t>(0x80 | bits);
  out.push_back(packed);
  if (!image.LocalTable.empty()) PutTable(out, image.LocalTable, bits);
  int minCodeSize = MinCodeSizeOf(image);
  // CodeSizeByte changes only the byte written here; the data below is still packed with
  // minCodeSize, so a fixture can announce a size that differs from its codes.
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
  // The text shares the block size of 12 with the header, so 30 characters follow the header block
  // as blocks of 12, 12 and 6.
  for (char c : text) e.Data.push_back(static_cast<uint8_t>(c));
  return e;
}

GifExtension ApplicationExtension(const std::string& identifier, const std::vector<uint8_t>& data) {
  GifExtension e{0xFF, std::vector<uint8_t>(identifier.begin(), identifier.end()), 11};
  // Pads or cuts the identifier to exactly 11 bytes, so that it fills the first sub-block alone
  // and the data begins in the next one.
  e.Data.resize(11, ' ');
  e.Data.insert(e.Data.end(), data.begin(), data.end());
  return e;
}

// A negative transparent means no transparent colour: both the flag and the index are then 0. The
// delay is stored low byte first.
GifExtension GraphicControlExtension(uint16_t delay, int transparent) {
  uint8_t flags = transparent >= 0 ? 1 : 0;
  return GifExtension{0xF9,
                      {flags, static_cast<uint8_t>(delay & 0xFF), static_cast<uint8_t>(delay >> 8),
                       static_cast<uint8_t>(transparent >= 0 ? transparent : 0)},
                      255};
}

std::vector<uint8_t> LzwEncode(const std::vector<uint8_t>& input, const GifImage& options) {
  std::vector<uint8_t> pixels = options.Interlaced ? InterlaceOrder(input, options.Width, options.Height) : input;
  LzwOptions lzw;
  // Taken from options, not from input: without a MinCodeSize there, options.Pixels decides.
  lzw.MinCodeSize = MinCodeSizeOf(options);
  lzw.ClearWhenFull = options.ClearMode == GifClearMode::WhenFull;
  lzw.LeadingClears = options.LeadingClears;
  lzw.FirstClear = options.FirstClear;
  lzw.ClearEvery = options.ClearEvery;
  lzw.EndCode = options.EndCode;
  std::vector<uint8_t> data;
  ::LzwEncode(pixels.data(), pixels.size(), lzw, data);
  // Cuts the packed LZW bytes before they are split, so the limit does not count sub-block length
  // bytes. A negative limit, or one not below the length, changes nothing.
  if (options.TruncateData >= 0 && static_cast<size_t>(options.TruncateData) < data.size()) {
    data.resize(static_cast<size_t>(options.TruncateData));
  }
  return data;
}

std::vector<uint8_t> PackCodes(int minCodeSize, const std::vector<int>& codes) {
  return LzwPackCodes(minCodeSize, codes);
}

std::vector<uint8_t> SubBlocks(const std::vector<uint8_t>& data, int size, bool terminator) {
  // A length byte holds at most 255, and a size of 0 would keep the loop below from advancing.
  // With size 255, 600 bytes become blocks of 255, 255 and 90; empty data leaves just the
  // terminator, if asked for.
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
    // A single colour would otherwise divide by zero.
    double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
    double h = t * 6.0;
    double light = 0.25 + 0.65 * t;
    // The three channels follow one cosine a third of a turn apart while the light rises from 0.25
    // to 0.9. The first colour is 63, 30, 30 and the last, a full turn on, is 229, 109, 109, so
    // the ends share a hue but differ in brightness.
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
  // GIF allows no code size below 2, even for two colours. A highest value of 3 still fits 2 bits,
  // 4 needs 3, and 255 needs 8.
  int bits = 2;
  while ((1 << bits) <= highest) ++bits;
  return bits;
}

std::vector<uint8_t> EncodeGif(const GifStream& stream) {
  const char* signature = stream.Version89a ? "GIF89a" : "GIF87a";
  std::vector<uint8_t> out(signature, signature + 6);
  const GifImage* first = stream.Images.empty() ? nullptr : &stream.Images.front();
  // A screen size of 0 means that of the first image, or 0 when there are no images.
  PutU16(out, stream.ScreenWidth ? stream.ScreenWidth : (first ? first->Width : 0));
  PutU16(out, stream.ScreenHeight ? stream.ScreenHeight : (first ? first->Height : 0));
  int bits = stream.GlobalSizeBits >= 0 ? stream.GlobalSizeBits : SizeBits(stream.GlobalTable.size() / 3);
  uint8_t packed = 0x70;   // colour resolution 8 bits
  // The same masked bits go into the header and to PutTable, so field and table agree even when
  // GlobalSizeBits overrides the size. 256 colours give 0xF7.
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

// Keeps the low byte only, and returns the object so that calls can be chained.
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

// Pixels are given from top to bottom even for an interlaced image, as LzwEncode reorders them.
// Fields not set here keep their defaults.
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
