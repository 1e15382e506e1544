// GIF stream pieces for the recorder; the image data go through the LZW encoder.
#include "host/output/gif/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <utility>

static void PutU16(std::vector<uint8_t>& out, int value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t(value >> 8 & 0xFF));
}

static void PutText(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::strlen(text));
}

void GifHeaderBytes(int width, int height, std::vector<uint8_t>& out) {
  PutText(out, "GIF89a");
  PutU16(out, width);
  PutU16(out, height);
  out.push_back(0x70);   // no global table; colour resolution 8 bits
  out.push_back(0);      // background
  out.push_back(0);      // aspect: not given
  // application extension NETSCAPE2.0, sub-block 1: loop count 0, for ever
  const uint8_t loop[] = {0x21, 0xFF, 11};
  out.insert(out.end(), loop, loop + sizeof loop);
  PutText(out, "NETSCAPE2.0");
  const uint8_t count[] = {3, 1, 0, 0, 0};
  out.insert(out.end(), count, count + sizeof count);
}

// Size bits of a colour table holding colours entries: it has 2 << bits of them.
static int TableBits(int colours) {
  int bits = 0;
  while ((2 << bits) < colours && bits < 7) ++bits;
  return bits;
}

static void PutGraphicControl(std::vector<uint8_t>& out, uint16_t delayCs) {
  const uint8_t block[] = {0x21, 0xF9, 4, 0x04 /* disposal 1: leave in place */, 0, 0, 0, 0};
  out.insert(out.end(), block, block + sizeof block);
  out[out.size() - 4] = uint8_t(delayCs & 0xFF);
  out[out.size() - 3] = uint8_t(delayCs >> 8);
}

// Frames the count bytes at from into sub-blocks of 255 bytes in place: from has room for a length
// byte before each and the terminator after. Blocks are moved from the last, each to where it
// ends up, which is never before where it was.
static void SubBlocksInPlace(uint8_t* from, size_t count) {
  const size_t blocks = (count + 254) / 255;
  for (size_t block = blocks; block-- > 0;) {
    const size_t at = block * 255, length = std::min<size_t>(255, count - at);
    std::memmove(from + at + block + 1, from + at, length);
    from[at + block] = uint8_t(length);
  }
  from[count + blocks] = 0;
}

// A number with the highest bit of the largest colour index among count pixels: all of them or-ed,
// eight at a time.
static int HighestIndexBits(const uint8_t* pixels, size_t count) {
  uint64_t bits = 0;
  size_t at = 0;
  for (; at + 8 <= count; at += 8) {
    uint64_t eight = 0;
    std::memcpy(&eight, pixels + at, 8);
    bits |= eight;
  }
  for (; at < count; ++at) bits |= pixels[at];
  for (int shift = 32; shift >= 8; shift /= 2) bits |= bits >> shift;
  return int(bits & 0xFF);
}

void GifFramePrepare(const IndexedScreen& canvas, const GifRect& rect, uint16_t delayCs, GifFrameJob& job) {
  job.Pixels.resize(size_t(rect.Width) * size_t(rect.Height));
  for (int y = 0; y < rect.Height; ++y) {
    const uint8_t* row = &canvas.Pixels[size_t(rect.Top + y) * size_t(canvas.Width) + size_t(rect.Left)];
    std::memcpy(&job.Pixels[size_t(y) * size_t(rect.Width)], row, size_t(rect.Width));
  }
  std::vector<uint8_t>& out = job.Head;
  PutGraphicControl(out, delayCs);
  out.push_back(0x2C);
  PutU16(out, rect.Left);
  PutU16(out, rect.Top);
  PutU16(out, rect.Width);
  PutU16(out, rect.Height);
  const int bits = TableBits(HighestIndexBits(job.Pixels.data(), job.Pixels.size()) + 1);
  out.push_back(uint8_t(0x80 | bits));   // a local table, not interlaced
  for (int i = 0; i < 2 << bits; ++i)
    for (int c = 0; c < 3; ++c) out.push_back(i < canvas.Colours ? canvas.Palette[i][c] : 0);
  job.MinCodeSize = bits + 1 < 2 ? 2 : bits + 1;
  out.push_back(uint8_t(job.MinCodeSize));
  job.Segments.resize((job.Pixels.size() + LzwSegmentPixels - 1) / LzwSegmentPixels);
}

void GifFrameEncodeSegment(GifFrameJob& job, size_t index, LzwTable& table) {
  const size_t start = index * LzwSegmentPixels;
  const size_t count = std::min(LzwSegmentPixels, job.Pixels.size() - start);
  LzwEncodeSegment(job.Pixels.data() + start, count, job.MinCodeSize, table, job.Segments[index]);
}

void GifFrameEncodeSegments(GifFrameJob& job, size_t first, size_t n, LzwTable* tables) {
  const uint8_t* pixels[LzwLanes];
  size_t counts[LzwLanes];
  for (size_t k = 0; k < n; ++k) {
    const size_t start = (first + k) * LzwSegmentPixels;
    pixels[k] = job.Pixels.data() + start;
    counts[k] = std::min(LzwSegmentPixels, job.Pixels.size() - start);
  }
  LzwEncodeSegments(pixels, counts, n, job.MinCodeSize, tables, &job.Segments[first]);
}

void GifFrameJoin(GifFrameJob& job) {
  // room for the codes, their sub-blocks' length bytes and the trailer the frame pool puts after
  // the frame, so that nothing grows on its way out
  uint64_t bits = 0;
  for (const LzwBits& segment : job.Segments) bits += segment.BitCount + 12;
  const size_t data = size_t(bits / 8) + 16;
  job.Bytes.reserve(job.Head.size() + data + data / 255 + 2 + job.Tail.size() + 1);
  job.Bytes.assign(job.Head.begin(), job.Head.end());
  LzwJoinSegments(job.MinCodeSize, job.Segments.data(), job.Segments.size(), job.Bytes);
  const size_t count = job.Bytes.size() - job.Head.size();
  job.Bytes.resize(job.Bytes.size() + (count + 254) / 255 + 1);
  SubBlocksInPlace(job.Bytes.data() + job.Head.size(), count);
  job.Bytes.insert(job.Bytes.end(), job.Tail.begin(), job.Tail.end());
}

void GifFrameBytes(const IndexedScreen& canvas, const GifRect& rect, uint16_t delayCs, std::vector<uint8_t>& out) {
  GifFrameJob job;
  GifFramePrepare(canvas, rect, delayCs, job);
  LzwTable table;
  for (size_t i = 0; i < job.Segments.size(); ++i) GifFrameEncodeSegment(job, i, table);
  GifFrameJoin(job);
  out.insert(out.end(), job.Bytes.begin(), job.Bytes.end());
}

// A row of the canvas: a copy of the row above when it comes from the same screen row, a copy of
// the screen row at the same width, else each pixel from its column.
static void ScaleRow(const uint8_t* from, const std::vector<int>& columns, bool sameRow, bool sameWidth, uint8_t* to) {
  const size_t width = columns.size();
  if (sameRow) {
    std::memcpy(to, to - width, width);
  } else if (sameWidth) {
    std::memcpy(to, from, width);
  } else {
    for (size_t x = 0; x < width; ++x) to[x] = from[columns[x]];
  }
}

void ScaleScreen(const IndexedScreen& screen, int width, int height, IndexedScreen& canvas) {
  canvas.Width = width;
  canvas.Height = height;
  canvas.Colours = screen.Colours;
  std::memcpy(canvas.Palette, screen.Palette, sizeof canvas.Palette);
  canvas.Pixels.resize(size_t(width) * size_t(height));
  auto columns = std::vector<int>(size_t(width));
  for (int x = 0; x < width; ++x) columns[size_t(x)] = int(int64_t(x) * screen.Width / width);
  int64_t last = -1;
  for (int y = 0; y < height; ++y) {
    const int64_t row = int64_t(y) * screen.Height / height;
    const uint8_t* from = &screen.Pixels[size_t(row) * size_t(screen.Width)];
    ScaleRow(from, columns, row == last, width == screen.Width, &canvas.Pixels[size_t(y) * size_t(width)]);
    last = row;
  }
}

// Each entry's colour as one number, so two pixels compare in one step.
static void PackedColours(const IndexedScreen& screen, uint32_t packed[256]) {
  for (int i = 0; i < 256; ++i)
    packed[i] = uint32_t(screen.Palette[i][0]) << 16 | uint32_t(screen.Palette[i][1]) << 8 | screen.Palette[i][2];
}

// Whether row y differs, and if so its first and last differing columns.
static bool RowChange(const IndexedScreen& before, const IndexedScreen& after, const uint32_t* was, const uint32_t* now,
                      int y, int& first, int& last) {
  const size_t at = size_t(y) * size_t(after.Width);
  const uint8_t* a = &before.Pixels[at];
  const uint8_t* b = &after.Pixels[at];
  int x = 0;
  while (x < after.Width && was[a[x]] == now[b[x]]) ++x;
  if (x == after.Width) return false;
  first = x;
  x = after.Width - 1;
  while (was[a[x]] == now[b[x]]) --x;
  last = x;
  return true;
}

GifRect ChangedRect(const IndexedScreen& before, const IndexedScreen& after) {
  uint32_t was[256], now[256];
  PackedColours(before, was);
  PackedColours(after, now);
  int top = -1, bottom = -1, left = after.Width, right = -1;
  for (int y = 0; y < after.Height; ++y) {
    int first = 0, last = 0;
    if (!RowChange(before, after, was, now, y, first, last)) continue;
    if (top < 0) top = y;
    bottom = y;
    if (first < left) left = first;
    if (last > right) right = last;
  }
  if (top < 0) return GifRect{};
  return GifRect{left, top, right - left + 1, bottom - top + 1};
}
