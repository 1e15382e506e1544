// Snapshot PNG files for the page's module, which has no libpng: the indexed form written with
// stored (uncompressed) deflate blocks, so any PNG reader gets the screen's pixels. Pages do not
// ask for snapshots today; the headless hooks they share can.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "host/output/png/adler32.h"
#include "host/output/png/png_file.h"

// Bit by bit, without a table. The inversion on entry and on return cancels out between calls, so
// passing an earlier result as crc carries the sum on over further bytes.
static uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

// High byte first, as PNG's integers and zlib's closing checksum both need: 0x01020304 goes out as
// 01 02 03 04.
static void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// The length counts the body alone but the checksum covers type and body, so the two are joined
// before summing. type must hold at least four characters.
static void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  Put32(out, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  Put32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored blocks of at most 65535 bytes each.
static std::vector<uint8_t> Stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> out = {0x78, 0x01};
  size_t at = 0;
  // The body runs once even for empty input, since the stream needs a final block.
  do {
    const size_t size = std::min<size_t>(raw.size() - at, 65535);
    // 70000 bytes make blocks of 65535 and 4465, and only the second is marked last. The length
    // follows low byte first, then its complement: 4465 (0x1171) gives 71 11 8E EE.
    out.push_back(at + size == raw.size() ? 1 : 0);
    out.push_back(uint8_t(size));
    out.push_back(uint8_t(size >> 8));
    out.push_back(uint8_t(~size));
    out.push_back(uint8_t(~size >> 8));
    out.insert(out.end(), raw.begin() + long(at), raw.begin() + long(at + size));
    at += size;
  } while (at < raw.size());
  // The checksum is of the raw bytes, without the block headers.
  Put32(out, Adler32(Adler32Start, raw.data(), raw.size()));
  return out;
}

// Nothing is loaded: the writer is here.
std::string PngLoadFailure() { return std::string(); }

PngResult WritePng(const std::string& path, const IndexedScreen& screen) {
  // A view carries no length, so the pixel count is checked here. Negative sides count as zero and
  // are then refused by the view's writer.
  if (screen.Pixels.size() != size_t(std::max(screen.Width, 0)) * size_t(std::max(screen.Height, 0)))
    return PngResult::Failed;
  return WritePng(path, IndexedView{&screen, screen.Pixels.data()});
}

// The whole file is built in memory first, so a refused view writes nothing to out, which stays
// open.
PngResult WritePng(std::FILE* out, const IndexedView& view) {
  const IndexedScreen& screen = *view.Screen;
  if (screen.Width <= 0 || screen.Height <= 0 || screen.Colours <= 0 || !view.Pixels) return PngResult::Failed;
  std::vector<uint8_t> raw;
  for (int y = 0; y < screen.Height; ++y) {
    raw.push_back(0);   // no filter
    for (int x = 0; x < screen.Width; ++x) {
      const uint8_t index = view.Pixels[size_t(y) * size_t(screen.Width) + size_t(x)];
      if (index >= screen.Colours) return PngResult::Failed;
      raw.push_back(index);
    }
  }
  std::vector<uint8_t> header;
  Put32(header, uint32_t(screen.Width));
  Put32(header, uint32_t(screen.Height));
  header.insert(header.end(), {8, 3, 0, 0, 0});   // 8 bits, indexed
  std::vector<uint8_t> palette(&screen.Palette[0][0], &screen.Palette[0][0] + 3 * screen.Colours);
  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Chunk(file, "IHDR", header);
  Chunk(file, "PLTE", palette);
  Chunk(file, "IDAT", Stored(raw));
  Chunk(file, "IEND", {});
  // Flushing brings a failed buffered write into the result.
  return std::fwrite(file.data(), 1, file.size(), out) == file.size() && std::fflush(out) == 0 ? PngResult::Ok
                                                                                               : PngResult::Failed;
}

PngResult WritePng(const std::string& path, const IndexedView& view) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return PngResult::Failed;
  const PngResult written = WritePng(out, view);
  return std::fclose(out) == 0 ? written : PngResult::Failed;
}
