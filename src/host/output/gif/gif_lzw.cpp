// LZW encoding: a string table looked up by (prefix code, pixel), codes put into a 64-bit
// accumulator that is stored 8 bytes at a time, and the joining of segments' bit streams.
#include "host/output/gif/gif_lzw.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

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
  // The prefix of a key of Step's: the code due when its entry was made.
  uint32_t CodeOf(uint32_t key) const {
    if constexpr (PixelMajor) return key & (MaxCodes - 1);
    return key >> Shift;
  }
  // One pixel without a branch on the lookup: the entry is written whether found or made, and its
  // key listed either way, the list (madeCount long) moving on only past a made one; current
  // becomes the string's code, or the pixel when the string was new (then its prefix is due). The
  // choices are masks, not conditions, which the compiler would make branches again. Here the
  // strings of two pixels are in the pixel-major part too (pixel << 12 | prefix, for a prefix
  // below 256): one form of key for every string, whose low bits are the prefix.
  void Step(uint32_t& current, uint32_t pixel, uint32_t& madeCount, uint32_t firstFree) const {
    const uint32_t next = firstFree + madeCount;
    uint32_t key = current << Shift | pixel;
    if constexpr (PixelMajor) key = pixel << 12 | current;
    const uint32_t found = Codes[key];
    const uint32_t made = -uint32_t(found == 0);
    Codes[key] = uint16_t((next & made) | found);
    Made[madeCount] = key;
    madeCount += made & 1;
    current = (pixel & made) | found;
  }
};

// The hash table of more colours, linear probing from a multiplicative hash of the pixel plus the
// prefix: the strings of codes made one after another and followed by the same pixel lie side by
// side, as in the wide table's pixel-major part. Its slots are in the storage of the narrow
// table's direct form, two of its entries each.
struct HashedCodes {
  static constexpr int CodeBits = 12;
  static constexpr int SlotBits = std::countr_zero(LzwHashSlots);
  static constexpr uint32_t SlotMask = uint32_t(LzwHashSlots - 1);
  struct SlotArray {
    uint16_t* Storage;
    uint32_t operator[](uint32_t at) const {
      uint32_t slot = 0;
      std::memcpy(&slot, Storage + size_t(at) * 2, 4);
      return slot;
    }
    void Set(uint32_t at, uint32_t slot) const { std::memcpy(Storage + size_t(at) * 2, &slot, 4); }
  };
  SlotArray Slots;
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
    Slots.Set(at, (prefix << 8 | pixel) << CodeBits | code);
    Made[MadeCount++] = at;
  }
  void Clear() {
    for (int i = 0; i < MadeCount; ++i) Slots.Set(Made[i], 0);
    MadeCount = 0;
  }
};
static_assert(std::has_single_bit(LzwHashSlots), "slots are found by masking");
static_assert(LzwNarrowEntries >= size_t(4096) << LzwNarrowShift, "the narrow direct form fits its storage");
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

// The packing pass of the two-pass encoder: the codes due, in order, each put at the width of the
// decoder's table, which follows from the count of codes alone with the usual options: it grows
// after the code that made entry 1 << width, and a clear code follows the code that fills the
// table (makes entry 4095).
struct CodePacker {
  BitWriter W;
  int MinWidth = 3, Clear = 4, FirstFree = 6;
  int Width = 3, Next = 6;

  CodePacker() = default;
  CodePacker(uint8_t* at, int minCodeSize)
      : W{at},
        MinWidth(minCodeSize + 1),
        Clear(1 << minCodeSize),
        FirstFree(Clear + 2),
        Width(MinWidth),
        Next(FirstFree) {}

  // The codes (of the keys made, codeOf of each) in stretches of one width: up to the code that
  // widens or fills the table.
  template <typename Key, typename CodeOf>
  void Pack(const Key* keys, size_t count, CodeOf codeOf) {
    while (count > 0) {
      const int limit = Width < MaxWidth ? (1 << Width) + 1 : MaxCodes;
      const size_t n = std::min(count, size_t(limit - Next));
      // four codes (48 bits at most) put at once: a quarter of the puts, each waiting on the last
      const int w = Width;
      size_t i = 0;
      for (; i + 4 <= n; i += 4) {
        const uint64_t four = uint64_t(codeOf(keys[i])) | uint64_t(codeOf(keys[i + 1])) << w |
                              uint64_t(codeOf(keys[i + 2])) << 2 * w | uint64_t(codeOf(keys[i + 3])) << 3 * w;
        W.Put(four, 4 * w);
      }
      for (; i < n; ++i) W.Put(codeOf(keys[i]), w);
      keys += n;
      count -= n;
      Next += int(n);
      if (Next < limit) continue;
      if (Width < MaxWidth) {
        ++Width;
      } else {
        W.Put(uint64_t(Clear), Width);
        Width = MinWidth;
        Next = FirstFree;
      }
    }
  }
  // The code of the last string: no entry follows it, and the decoder's table catches up.
  void Last(uint32_t code) {
    W.Put(code, Width);
    if (Next == 1 << Width && Width < MaxWidth) ++Width;
  }
};

// The interleaved encoder: a few segments, each with its own table, a pixel of each in turn, so
// that the lookups of one overlap those of the others (each lookup waits on the one before it in
// its segment). A lookup has no branch on its result, else a mispredicted one per new string
// would throw the others' work away. The key of each entry made holds the code due (its prefix),
// so the table's list of entries made is also the list of codes due, packed after each stretch
// of pixels; a stretch ends before any lane can fill its table, so that the loop has no branch
// but its own. The options are those of a segment; the forms are the direct ones.
template <typename Codes>
struct Lane {
  Codes Table;
  const uint8_t* Pixels = nullptr;
  size_t Left = 0;   // pixels not yet looked up
  uint32_t Current = 0;
  CodePacker Packer;
  int Packed = 0;   // the entries made whose codes are packed
};

// Steps K lanes over count pixels each; no table fills on the way.
template <int K, typename Codes>
void StepLanes(Lane<Codes>* const* lanes, size_t count, uint32_t rootMask, uint32_t firstFree) {
  Codes table[K];
  const uint8_t* pixels[K];
  uint32_t current[K], made[K];
  for (int k = 0; k < K; ++k) {
    table[k] = lanes[k]->Table;
    pixels[k] = lanes[k]->Pixels;
    current[k] = lanes[k]->Current;
    made[k] = uint32_t(table[k].MadeCount);
  }
  for (size_t i = 0; i < count; ++i) {
    // unrolled, so that each lane's state stays in registers
#pragma GCC unroll 3
    for (int k = 0; k < K; ++k) table[k].Step(current[k], pixels[k][i] & rootMask, made[k], firstFree);
  }
  for (int k = 0; k < K; ++k) {
    Lane<Codes>& lane = *lanes[k];
    lane.Table.MadeCount = int(made[k]);
    lane.Current = current[k];
    lane.Pixels += count;
    lane.Left -= count;
  }
}

// found when it is not 0, else pixel: on x86-64 a conditional move, two steps after the load of
// found where the masks take four (the compiler would make a branch of a plain condition).
inline uint32_t FoundOr(uint32_t found, uint32_t pixel) {
#if defined(__x86_64__)
  asm("test %1, %1\n\tcmovnz %1, %0" : "+r"(pixel) : "r"(found) : "cc");
  return pixel;
#else
  return (pixel & -uint32_t(found == 0)) | found;
#endif
}

constexpr size_t MadeStride = sizeof(LzwTable) / sizeof(uint32_t);
static_assert(sizeof(LzwTable) % sizeof(uint32_t) == 0, "the lists of a table array are whole entries apart");

// StepLanes where the lanes are a frame's segments side by side (lane k's pixels LzwSegmentPixels
// after lane k - 1's), their tables an array (lane k's list of entries made one LzwTable after
// lane k - 1's) and the code size known when compiled: one pointer reads every lane's pixel,
// another reaches every lane's list, the first free code and the root mask are constants, and
// each lane keeps its next code rather than its count of entries made. So nearly all of the
// lanes' state fits in registers; the general form keeps more of it on the stack, in the chain
// from one lookup to the next.
template <int K, bool PixelMajor, int Size>
void StepSideBySide(Lane<DirectCodes<PixelMajor>>* const* lanes, size_t count) {
  constexpr uint64_t firstFree = (uint64_t(1) << Size) + 2;
  constexpr uint32_t rootMask = (1u << Size) - 1;
  uint16_t* codes[K];
  uint32_t* const made = lanes[0]->Table.Made;
  uint32_t current[K];
  uint64_t next[K];
  for (int k = 0; k < K; ++k) {
    codes[k] = lanes[k]->Table.Codes;
    current[k] = lanes[k]->Current;
    next[k] = firstFree + uint64_t(lanes[k]->Table.MadeCount);
  }
  const uint8_t* at = lanes[0]->Pixels;
  for (const uint8_t* const end = at + count; at != end; ++at) {
#pragma GCC unroll 3
    for (int k = 0; k < K; ++k) {
      // a byte needs no mask at 8 bits
      const uint32_t pixel = Size >= 8 ? at[k * LzwSegmentPixels] : at[k * LzwSegmentPixels] & rootMask;
      const uint32_t key = PixelMajor ? pixel << 12 | current[k] : current[k] << Size | pixel;
      const uint64_t found = codes[k][key];
      const uint64_t isNew = -uint64_t(found == 0);
      codes[k][key] = uint16_t((next[k] & isNew) | found);
      made[k * MadeStride + next[k] - firstFree] = key;
      next[k] += isNew & 1;
      current[k] = FoundOr(uint32_t(found), pixel);
    }
  }
  for (int k = 0; k < K; ++k) {
    Lane<DirectCodes<PixelMajor>>& lane = *lanes[k];
    lane.Table.MadeCount = int(next[k] - firstFree);
    lane.Current = current[k];
    lane.Pixels += count;
    lane.Left -= count;
  }
}

template <int K, typename Codes>
void StepLanesOf(Lane<Codes>* const* lanes, size_t count, uint32_t rootMask, uint32_t firstFree) {
  bool sideBySide = true;
  for (int k = 1; k < K; ++k)
    sideBySide = sideBySide && lanes[k]->Pixels == lanes[0]->Pixels + k * LzwSegmentPixels &&
                 lanes[k]->Table.Made == lanes[0]->Table.Made + k * MadeStride;
  const int size = std::countr_zero(firstFree - 2);
  if constexpr (std::is_same_v<Codes, DirectCodes<true>>) {
    if (sideBySide && size == 8) return StepSideBySide<K, true, 8>(lanes, count);
  } else if constexpr (std::is_same_v<Codes, DirectCodes<false>>) {
    if (sideBySide && size == 5) return StepSideBySide<K, false, 5>(lanes, count);
    if (sideBySide && size == 6) return StepSideBySide<K, false, 6>(lanes, count);
    if (sideBySide && size == 7) return StepSideBySide<K, false, 7>(lanes, count);
  }
  StepLanes<K>(lanes, count, rootMask, firstFree);
}

template <typename Codes>
void StepActive(Lane<Codes>* const* lanes, size_t active, size_t count, uint32_t rootMask, uint32_t firstFree) {
  switch (active) {
    case 1: return StepLanesOf<1>(lanes, count, rootMask, firstFree);
    case 2: return StepLanesOf<2>(lanes, count, rootMask, firstFree);
    default: return StepLanesOf<3>(lanes, count, rootMask, firstFree);
  }
}
static_assert(LzwLanes == 3, "StepActive steps up to three lanes");

// The codes of the lane's entries made since the last packing; the table reset once it is full.
template <typename Codes>
void PackLane(Lane<Codes>& lane, uint32_t full) {
  Codes& table = lane.Table;
  lane.Packer.Pack(table.Made + lane.Packed, size_t(table.MadeCount - lane.Packed),
                   [&table](uint32_t key) { return table.CodeOf(key); });
  lane.Packed = table.MadeCount;
  if (uint32_t(table.MadeCount) < full) return;
  table.Clear();
  lane.Packed = 0;
}

// The segments' codes, each segment as EncodeWith would give them: stretches of the lanes that
// still have pixels, all of them as long as the shortest and shorter than any table has room
// for, each followed by the packing of codes.
template <typename Codes>
void EncodeLanes(Lane<Codes>* lanes, size_t n, int minCodeSize, LzwBits* outs) {
  const uint32_t clear = 1u << minCodeSize, firstFree = clear + 2, rootMask = clear - 1;
  const uint32_t full = MaxCodes - firstFree;
  for (size_t k = 0; k < n; ++k) {
    Lane<Codes>& lane = lanes[k];
    lane.Table.Clear();
    lane.Packed = 0;
    lane.Current = lane.Left > 0 ? lane.Pixels[0] & rootMask : 0;
    lane.Packer = CodePacker(outs[k].Bytes.data(), minCodeSize);
    if (lane.Left > 0) {
      ++lane.Pixels;
      --lane.Left;
    }
  }
  for (;;) {
    Lane<Codes>* active[LzwLanes];
    size_t count = 0, shortest = SIZE_MAX;
    for (size_t k = 0; k < n; ++k) {
      if (lanes[k].Left == 0) continue;
      active[count++] = &lanes[k];
      // at most a new entry a pixel: this many pixels cannot fill the table
      const size_t room = full - uint32_t(lanes[k].Table.MadeCount);
      shortest = std::min({shortest, lanes[k].Left, room});
    }
    if (count == 0) break;
    StepActive(active, count, shortest, rootMask, firstFree);
    for (size_t k = 0; k < count; ++k) PackLane(*active[k], full);
  }
  for (size_t k = 0; k < n; ++k) PackLane(lanes[k], full);
}

// The lanes of n segments over tables of one form, the codes of each in outs.
template <typename Codes, typename Make>
void EncodeSegmentsWith(Make make, const uint8_t* const* pixels, const size_t* counts, size_t n, int minCodeSize,
                        LzwTable* tables, LzwBits* outs) {
  LzwOptions options;
  options.MinCodeSize = minCodeSize;
  Lane<Codes> lanes[LzwLanes];
  for (size_t k = 0; k < n; ++k) {
    outs[k].Bytes.resize(OutputBound(counts[k], options));
    lanes[k].Table = make(tables[k]);
    lanes[k].Pixels = pixels[k];
    lanes[k].Left = counts[k];
  }
  EncodeLanes(lanes, n, minCodeSize, outs);
  for (size_t k = 0; k < n; ++k) {
    CodePacker& packer = lanes[k].Packer;
    if (counts[k] > 0) packer.Last(lanes[k].Current);
    outs[k].BitCount = packer.W.BitsSince(outs[k].Bytes.data());
    outs[k].NextWidth = packer.Width;
    outs[k].Bytes.resize(size_t((outs[k].BitCount + 7) / 8));
    tables[k].MadeCount = lanes[k].Table.MadeCount;
  }
}

// The encoder of one segment (or of a stream with the usual options: one clear code at each reset,
// when the table is full) where runs are not skipped: a lookup per pixel, and at a new string only
// its prefix stored and the entry made; the codes are packed after each stretch of pixels, where
// the widths and clear codes follow from their count alone.
template <typename Codes>
void EncodeTwoPass(const uint8_t* pixels, size_t count, const LzwOptions& options, Codes& codes, LzwBits& out) {
  constexpr size_t Stretch = 4096;
  const uint32_t clear = 1u << options.MinCodeSize, firstFree = clear + 2, rootMask = clear - 1;
  out.Bytes.resize(OutputBound(count, options));
  uint8_t* const start = out.Bytes.data();
  CodePacker packer(start, options.MinCodeSize);
  if (options.FirstClear) packer.W.Put(clear, packer.Width);
  codes.Clear();
  uint32_t current = count > 0 ? pixels[0] & rootMask : 0, next = firstFree;
  uint16_t due[Stretch];
  for (size_t at = 1; at < count;) {
    const size_t end = std::min(count, at + Stretch);
    size_t n = 0;
    for (; at < end; ++at) {
      const uint32_t p = pixels[at] & rootMask;
      uint32_t slot = 0;
      if (const int found = codes.Find(int(current), p, slot)) {
        current = uint32_t(found);
        continue;
      }
      due[n++] = uint16_t(current);
      codes.Make(slot, current, p, next);
      current = p;
      if (++next == MaxCodes) {
        codes.Clear();
        next = firstFree;
      }
    }
    packer.Pack(due, n, [](uint16_t code) { return code; });
  }
  if (count > 0) packer.Last(current);
  if (options.EndCode) packer.W.Put(clear + 1, packer.Width);
  out.BitCount = packer.W.BitsSince(start);
  out.NextWidth = packer.Width;
  out.Bytes.resize(size_t((out.BitCount + 7) / 8));
}

// The encoder over codes: the two-pass one with the usual options where no runs are skipped, else
// the general one; the entries it makes kept in the table's list.
template <bool SkipRuns, typename Codes>
void EncodeInto(Codes codes, const uint8_t* pixels, size_t count, const LzwOptions& options, LzwTable& table,
                LzwBits& out) {
  const bool usual = options.ClearWhenFull && options.LeadingClears == 1 && options.ClearEvery == 0;
  if (!SkipRuns && usual) {
    EncodeTwoPass(pixels, count, options, codes, out);
  } else {
    EncodeWith<SkipRuns>(pixels, count, options, codes, RunCodes{table.RunCodes.get(), table.RunLength}, out);
  }
  table.MadeCount = codes.MadeCount;
}

// The forms of the table: hashed (a narrow table above 16 colours), direct with the runs' codes
// (up to 16 colours), pixel-major (a wide table at 256 colours), direct.
enum class Form { Hashed, Runs, PixelMajor, Direct };

// The table ready for a code size: the entries of the encode before cleared in the form that
// made them, and the form for this one.
Form PrepareForm(LzwTable& table, int minCodeSize) {
  LzwTablePrepare(table, table.Wide);
  if (table.MadeHashed) {
    HashedCodes{{table.Direct.get()}, table.Made, table.MadeCount}.Clear();
  } else {
    DirectCodes<>{table.Direct.get(), table.Made, table.MadeCount, 0}.Clear();
  }
  table.MadeCount = 0;
  // the fewer the colours, the denser (and the more of it in the caches) the part in use
  const int shift = std::min(minCodeSize, 8);
  table.MadeHashed = !table.Wide && shift > LzwNarrowShift;
  if (table.MadeHashed) return Form::Hashed;
  if (shift <= LzwRunShift) return Form::Runs;
  return table.Wide && shift == 8 ? Form::PixelMajor : Form::Direct;
}

// The encoder over the table's form for the code size.
void EncodeBits(const uint8_t* pixels, size_t count, const LzwOptions& options, LzwTable& table, LzwBits& out) {
  const int shift = std::min(options.MinCodeSize, 8);
  switch (PrepareForm(table, options.MinCodeSize)) {
    case Form::Hashed:
      return EncodeInto<false>(HashedCodes{{table.Direct.get()}, table.Made, 0}, pixels, count, options, table, out);
    case Form::Runs:
      return EncodeInto<true>(DirectCodes<>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options, table,
                              out);
    case Form::PixelMajor:
      return EncodeInto<false>(DirectCodes<true>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options,
                               table, out);
    case Form::Direct:
      return EncodeInto<false>(DirectCodes<>{table.Direct.get(), table.Made, 0, shift}, pixels, count, options, table,
                               out);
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

void LzwStorageFree::operator()(uint16_t* storage) const { std::free(storage); }

// The entries of a table, all 0. A wide table's pixel-major part (2 MiB, where the interleaved
// encoder's lookups go) starts on a 2 MiB boundary and is asked to be one huge page: a lookup
// then seldom misses the address translation caches, which 512 small pages would overflow.
static uint16_t* TableStorage(size_t entries) {
  constexpr size_t Huge = size_t(2) << 20;
  const size_t bytes = entries * sizeof(uint16_t);
  const size_t align = bytes >= Huge ? Huge : 64;
  void* storage = std::aligned_alloc(align, (bytes + align - 1) / align * align);
  if (!storage) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes >= Huge) madvise(storage, Huge, MADV_HUGEPAGE);   // a hint: small pages otherwise
#endif
  std::memset(storage, 0, bytes);
  return static_cast<uint16_t*>(storage);
}

void LzwTablePrepare(LzwTable& table, bool wide) {
  if (table.Direct && table.Wide != wide) {
    LzwTable fresh;   // nothing to clear in new storage
    std::swap(table, fresh);
  }
  table.Wide = wide;
  const size_t entries = wide ? LzwWideEntries : LzwNarrowEntries;
  if (!table.Direct) table.Direct.reset(TableStorage(entries));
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

void LzwEncodeSegments(const uint8_t* const* pixels, const size_t* counts, size_t n, int minCodeSize, LzwTable* tables,
                       LzwBits* outs) {
  Form forms[LzwLanes];
  bool together = n > 1;
  for (size_t k = 0; k < n; ++k) {
    forms[k] = PrepareForm(tables[k], minCodeSize);
    together = together && forms[k] == forms[0] && (forms[k] == Form::PixelMajor || forms[k] == Form::Direct);
  }
  if (!together) {
    for (size_t k = 0; k < n; ++k) LzwEncodeSegment(pixels[k], counts[k], minCodeSize, tables[k], outs[k]);
    return;
  }
  const int shift = std::min(minCodeSize, 8);
  if (forms[0] == Form::PixelMajor) {
    auto codes = [&](LzwTable& t) { return DirectCodes<true>{t.Direct.get(), t.Made, 0, shift}; };
    return EncodeSegmentsWith<DirectCodes<true>>(codes, pixels, counts, n, minCodeSize, tables, outs);
  }
  auto codes = [&](LzwTable& t) { return DirectCodes<>{t.Direct.get(), t.Made, 0, shift}; };
  EncodeSegmentsWith<DirectCodes<>>(codes, pixels, counts, n, minCodeSize, tables, outs);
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
