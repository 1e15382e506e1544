// LZW encoding: a string table looked up by (prefix code, pixel), codes put into a 64-bit
// accumulator that is stored 8 bytes at a time, and the joining of segments' bit streams.
#include "host/output/gif/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "codes are stored from a little-endian accumulator");

namespace {

constexpr int MaxCodes = 4096;
constexpr int MaxWidth = 12;

// Bits appended least significant first to a buffer with 8 bytes of room past the bits: each put
// is one 8-byte store of the accumulator, and the pointer moves by the whole bytes in it.
struct BitWriter {
  uint8_t* At = nullptr;
  uint64_t Bits = 0;
  int Count = 0;   // 0 to 7 bits held beyond At

  void Put(uint64_t value, int width) {
    Bits |= value << Count;
    Count += width;
    std::memcpy(At, &Bits, 8);
    At += Count >> 3;
    Bits >>= Count & ~7;
    Count &= 7;
  }
  // The last partial byte is already stored; the count of bits written since start.
  uint64_t BitsSince(const uint8_t* start) const { return uint64_t(At - start) * 8 + uint64_t(Count); }
};

// Codes packed least-significant bit first, each at the width the decoder will read it at,
// following the decoder's table: the packer of hand-made code lists.
struct CodeWriter {
  std::vector<uint8_t>& Out;
  uint64_t Bits = 0;
  int Count = 0;
  int Min = 2;
  int Clear = 4;
  int Width = 3;
  int Top = 8;
  int NextFree = 6;
  bool AfterClear = true;   // the first code after a clear (or the start) adds no entry

  CodeWriter(std::vector<uint8_t>& out, int minCodeSize)
      : Out(out),
        Min(minCodeSize),
        Clear(1 << minCodeSize),
        Width(minCodeSize + 1),
        Top(1 << (minCodeSize + 1)),
        NextFree((1 << minCodeSize) + 2) {}

  void Put(int code) {
    Bits |= uint64_t(code) << Count;
    Count += Width;
    while (Count >= 8) {
      Out.push_back(uint8_t(Bits));
      Bits >>= 8;
      Count -= 8;
    }
  }

  // Writes the code, then moves the width on as the decoder's table grows.
  void Emit(int code) {
    Put(code);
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
    if (NextFree >= Top && Width < MaxWidth) {
      Top <<= 1;
      ++Width;
    }
  }

  void Finish() {
    if (Count > 0) Out.push_back(uint8_t(Bits));
    Count = 0;
    Bits = 0;
  }
};

// A direct table: the entry of a key is its code.
// A key is prefix << Shift | pixel; in the wide table at 256 colours (PixelMajor) the strings of
// two pixels are a block of their own after the rest, prefix << 8 | pixel, and a longer string's
// key is pixel << 12 | prefix: the codes made one after another and followed by the same pixel
// share a cache line, and a dithered picture (few colours near each place, long strings) finds
// more of its lookups in the caches than in prefix-major order.
template <bool PixelMajor = false>
struct DirectCodes {
  static constexpr uint32_t Pairs = uint32_t(1) << 20;   // where the two-pixel strings begin
  uint16_t* Codes;
  uint32_t* Made;
  int MadeCount;
  int Shift;

  // The code of the string prefix + pixel, 0 when there is none; for Make, where it would go
  // (here the key itself, which Make works out again off the path from one pixel to the next).
  uint32_t Key(uint32_t prefix, uint32_t pixel) const {
    if constexpr (PixelMajor) return prefix < 256 ? Pairs + (prefix << 8 | pixel) : pixel << 12 | prefix;
    return prefix << Shift | pixel;
  }
  int Find(int prefix, uint32_t pixel, uint32_t&) const { return Codes[Key(uint32_t(prefix), pixel)]; }
  void Make(uint32_t, uint32_t prefix, uint32_t pixel, uint32_t code) {
    const uint32_t at = Key(prefix, pixel);
    Codes[at] = uint16_t(code);
    Made[MadeCount++] = at;
  }
  void Clear() {
    for (int i = 0; i < MadeCount; ++i) Codes[Made[i]] = 0;
    MadeCount = 0;
  }
};

// The hash table of more colours, linear probing from a multiplicative hash of the pixel plus the
// prefix: the strings of codes made one after another and followed by the same pixel lie side by
// side, as in the wide table's pixel-major part.
struct HashedCodes {
  static constexpr int CodeBits = 12;
  static constexpr int SlotBits = std::countr_zero(LzwHashSlots);
  static constexpr uint32_t SlotMask = uint32_t(LzwHashSlots - 1);
  uint32_t* Slots;
  uint32_t* Made;
  int MadeCount;

  int Find(int prefix, uint32_t pixel, uint32_t& at) const {
    const uint32_t key = uint32_t(prefix) << 8 | pixel;
    for (at = (((pixel * 0x9E3779B1u) >> (32 - SlotBits)) + uint32_t(prefix)) & SlotMask;; at = (at + 1) & SlotMask) {
      const uint32_t entry = Slots[at];
      if (entry == 0) return 0;
      if (entry >> CodeBits == key) return int(entry & ((1u << CodeBits) - 1));
    }
  }
  void Make(uint32_t at, uint32_t prefix, uint32_t pixel, uint32_t code) {
    Slots[at] = (prefix << 8 | pixel) << CodeBits | code;
    Made[MadeCount++] = at;
  }
  void Clear() {
    for (int i = 0; i < MadeCount; ++i) Slots[Made[i]] = 0;
    MadeCount = 0;
  }
};
static_assert(std::has_single_bit(LzwHashSlots), "slots are found by masking");
static_assert(LzwWideEntries == DirectCodes<>::Pairs + 256 * 256, "the two-pixel strings follow the rest");

// The codes of the runs of each colour, colour c repeated n times for n from 1 to Length[c]: a
// run's strings are made one pixel longer at a time, so the codes known are those of every length
// up to the longest (up to LzwRunCodes of them).
struct RunCodes {
  static constexpr uint32_t NotARun = 0xFFFF;
  uint16_t* Codes;
  uint16_t* Length;

  void Clear(int roots) {
    for (int c = 0; c < std::min(roots, 1 << LzwRunShift); ++c) {
      Codes[c * LzwRunCodes] = uint16_t(c);
      Length[c] = 1;
    }
  }
  int Code(uint32_t colour, uint32_t length) const { return Codes[colour * LzwRunCodes + length - 1]; }
  // The code made for the colour repeated length times, the longest so far.
  void Made(uint32_t colour, uint32_t length, uint32_t code) {
    if (length > LzwRunCodes) return;
    Codes[colour * LzwRunCodes + length - 1] = uint16_t(code);
    Length[colour] = uint16_t(length);
  }
};

// How many of the first pixels (at most limit) have the colour under the mask, 8 at a time.
size_t SameColour(const uint8_t* from, size_t limit, uint32_t colour, uint32_t mask) {
  const uint64_t colours = uint64_t(colour) * 0x0101010101010101u;
  const uint64_t masks = uint64_t(mask) * 0x0101010101010101u;
  size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    uint64_t word = 0;
    std::memcpy(&word, from + n, 8);
    if (const uint64_t differ = (word ^ colours) & masks) return n + size_t(std::countr_zero(differ) / 8);
  }
  while (n < limit && (from[n] & mask) == colour) ++n;
  return n;
}

// Bytes enough for the codes of count pixels under the options, with the writer's 8 bytes of room:
// a code per pixel at most, the end code, and the clear codes of the first reset and of one after
// every so many codes: as many as fill the table from the largest first free code (2050), or the
// options' ClearEvery when that is fewer.
size_t OutputBound(size_t count, const LzwOptions& options) {
  const size_t clears = size_t(options.LeadingClears > 0 ? options.LeadingClears : 0);
  const size_t fill = size_t(MaxCodes - ((1 << 11) + 2));
  const size_t every = options.ClearEvery > 0 ? std::min(fill, size_t(options.ClearEvery)) : fill;
  const size_t codes = count + 2 + (count / every + 2) * clears;
  return codes * MaxWidth / 8 + 16;
}

// The encoder. A code is written at the width of the decoder's table, which is one entry behind
// ours: the width that holds next - 1, the code our table made last.
// Within a run whose longer strings are known the encoder skips to the longest that the pixels
// match; the codes are those of a lookup per pixel.
template <bool SkipRuns, typename Codes>
void EncodeWith(const uint8_t* pixels, size_t count, const LzwOptions& options, Codes& codes, RunCodes runs,
                LzwBits& out) {
  const int minWidth = options.MinCodeSize + 1;
  const int clear = 1 << options.MinCodeSize;
  const int firstFree = clear + 2;
  const uint32_t rootMask = uint32_t(clear - 1);
  out.Bytes.resize(OutputBound(count, options));
  uint8_t* const start = out.Bytes.data();
  BitWriter w{start};
  int width = minWidth, next = firstFree, sinceClear = 0;
  auto reset = [&](bool write) {
    for (int i = 0; write && i < options.LeadingClears; ++i) {
      w.Put(uint64_t(clear), width);
      width = minWidth;
    }
    codes.Clear();
    if constexpr (SkipRuns) runs.Clear(clear);
    width = minWidth;
    next = firstFree;
    sinceClear = 0;
  };
  reset(options.FirstClear);
  int current = count > 0 ? int(pixels[0] & rootMask) : -1;
  // current's string is runColour repeated runLength times, or runColour is NotARun
  uint32_t runColour = uint32_t(current), runLength = 1;
  // a run is looked for where the next 4 pixels have current's colour: seldom in a photograph
  const uint32_t masks = rootMask * 0x01010101u;
  uint32_t runColours = runColour * 0x01010101u;
  for (size_t at = 1; at < count; ++at) {
    const uint32_t p = pixels[at] & rootMask;
    uint32_t four = 0;
    if (SkipRuns && at + 4 <= count) std::memcpy(&four, pixels + at, 4);
    if (SkipRuns && ((four ^ runColours) & masks) == 0 && p == runColour && runLength < runs.Length[p]) {
      const size_t known = runs.Length[p] - runLength;
      const size_t n = SameColour(pixels + at, std::min(count - at, known), p, rootMask);
      runLength += uint32_t(n);
      current = runs.Code(p, runLength);
      at += n - 1;
      continue;
    }
    uint32_t slot = 0;
    if (const int found = codes.Find(current, p, slot)) {
      current = found;
      runColour = RunCodes::NotARun;   // a run's strings are known by the run's skip alone
      continue;
    }
    w.Put(uint64_t(current), width);
    ++sinceClear;
    if (next < MaxCodes) {
      codes.Make(slot, uint32_t(current), p, uint32_t(next));
      if (SkipRuns && p == runColour) runs.Made(p, runLength + 1, uint32_t(next));
      if (next++ == 1 << width) ++width;
    }
    current = int(p);
    runColour = p;
    runColours = p * 0x01010101u;
    runLength = 1;
    // the table is reset once it holds 4096 entries: the decoder's next code would need 13 bits
    const bool full = next >= MaxCodes && options.ClearWhenFull;
    const bool due = options.ClearEvery > 0 && sinceClear >= options.ClearEvery;
    if ((full || due) && options.LeadingClears > 0) reset(true);
  }
  // after the last code the decoder's table catches up with ours
  if (current >= 0) {
    w.Put(uint64_t(current), width);
    if (next == 1 << width && width < MaxWidth) ++width;
  }
  if (options.EndCode) w.Put(uint64_t(clear + 1), width);
  out.BitCount = w.BitsSince(start);
  out.NextWidth = width;
  out.Bytes.resize(size_t((out.BitCount + 7) / 8));
}

// The encoder over codes, the entries it makes kept in the table's list.
template <bool SkipRuns, typename Codes>
void EncodeInto(Codes codes, const uint8_t* pixels, size_t count, const LzwOptions& options, LzwTable& table,
                LzwBits& out) {
  EncodeWith<SkipRuns>(pixels, count, options, codes, RunCodes{table.RunCodes.get(), table.RunLength}, out);
  table.MadeCount = codes.MadeCount;
}

// The encoder over the table's form for the code size, once the entries of the encode before
// are cleared in the form that made them.
void EncodeBits(const uint8_t* pixels, size_t count, const LzwOptions& options, LzwTable& table, LzwBits& out) {
  LzwTablePrepare(table, table.Wide);
  if (table.MadeHashed) {
    HashedCodes{table.Slots.get(), table.Made, table.MadeCount}.Clear();
  } else {
    DirectCodes<>{table.Direct.get(), table.Made, table.MadeCount, 0}.Clear();
  }
  // the fewer the colours, the denser (and the more of it in the caches) the part in use
  const int shift = std::min(options.MinCodeSize, 8);
  table.MadeHashed = !table.Wide && shift > LzwNarrowShift;
  if (table.MadeHashed) {
    EncodeInto<false>(HashedCodes{table.Slots.get(), table.Made, 0}, pixels, count, options, table, out);
  } else if (shift <= LzwRunShift) {
    EncodeInto<true>(DirectCodes<>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options, table, out);
  } else if (table.Wide && shift == 8) {
    EncodeInto<false>(DirectCodes<true>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options, table, out);
  } else {
    EncodeInto<false>(DirectCodes<>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options, table, out);
  }
}

// Appends count bits of from (whole bytes, the bits above count 0) at the writer: whole 64-bit
// words shifted into place while they last.
void AppendBits(BitWriter& w, const uint8_t* from, uint64_t count) {
  const int shift = w.Count;
  for (; count >= 64; count -= 64, from += 8, w.At += 8) {
    uint64_t word = 0;
    std::memcpy(&word, from, 8);
    const uint64_t out = w.Bits | word << shift;
    std::memcpy(w.At, &out, 8);
    w.Bits = shift == 0 ? 0 : word >> (64 - shift);
  }
  std::memcpy(w.At, &w.Bits, 8);   // the partial byte stored, as after a put
  for (; count >= 56; count -= 56, from += 7) {
    uint64_t chunk = 0;
    std::memcpy(&chunk, from, 7);
    w.Put(chunk, 56);
  }
  uint64_t rest = 0;
  std::memcpy(&rest, from, size_t((count + 7) / 8));
  if (count > 0) w.Put(rest, int(count));
}

}   // namespace

void LzwTablePrepare(LzwTable& table, bool wide) {
  if (table.Direct && table.Wide != wide) {
    LzwTable fresh;   // nothing to clear in new storage
    std::swap(table, fresh);
  }
  table.Wide = wide;
  const size_t entries = wide ? LzwWideEntries : size_t(4096) << LzwNarrowShift;
  if (!table.Direct) table.Direct = std::make_unique<uint16_t[]>(entries);
  if (!table.Slots && !wide) table.Slots = std::make_unique<uint32_t[]>(LzwHashSlots);
  if (!table.RunCodes) table.RunCodes = std::make_unique<uint16_t[]>(size_t(LzwRunCodes) << LzwRunShift);
}

void LzwEncode(const uint8_t* pixels, size_t count, const LzwOptions& options, std::vector<uint8_t>& out) {
  LzwTable table;
  table.Wide = true;
  LzwBits bits;
  EncodeBits(pixels, count, options, table, bits);
  out.insert(out.end(), bits.Bytes.begin(), bits.Bytes.end());
}

void LzwEncodeSegment(const uint8_t* pixels, size_t count, int minCodeSize, LzwTable& table, LzwBits& out) {
  LzwOptions options;
  options.MinCodeSize = minCodeSize;
  options.FirstClear = false;
  options.EndCode = false;
  EncodeBits(pixels, count, options, table, out);
}

void LzwJoinSegments(int minCodeSize, const LzwBits* segments, size_t count, std::vector<uint8_t>& out) {
  uint64_t bits = 0;
  for (size_t i = 0; i < count; ++i) bits += segments[i].BitCount + MaxWidth;
  const size_t at = out.size();
  out.resize(at + size_t(bits / 8) + 16);
  BitWriter w{out.data() + at};
  const int clear = 1 << minCodeSize;
  int width = minCodeSize + 1;
  for (size_t i = 0; i < count; ++i) {
    w.Put(uint64_t(clear), width);
    AppendBits(w, segments[i].Bytes.data(), segments[i].BitCount);
    width = segments[i].NextWidth;
  }
  w.Put(uint64_t(clear + 1), count > 0 ? width : minCodeSize + 1);
  out.resize(size_t(w.At - out.data()) + (w.Count > 0 ? 1 : 0));
}

std::vector<uint8_t> LzwPackCodes(int minCodeSize, const std::vector<int>& codes) {
  std::vector<uint8_t> out;
  CodeWriter w(out, minCodeSize);
  for (int code : codes) w.Emit(code);
  w.Finish();
  return out;
}
