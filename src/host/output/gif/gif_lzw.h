// The GIF flavour of LZW: codes written at the width a decoder reads them (growing from the
// minimum code size plus one up to 12 bits), clear codes that reset the table, packed least
// significant bit first. The --gif output and the test fixtures' encoder both use it.
//
// A long image may be encoded in segments, each from a fresh table, and the segments joined into
// one stream with a clear code before each: a decoder resets at every clear code, so the stream
// decodes to the pixels of all segments in turn, and the segments can be encoded at the same time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

struct LzwOptions {
  int MinCodeSize = 8;         // 2 to 11: roots 0 .. 2^size - 1, the clear code 2^size
  bool ClearWhenFull = true;   // false: the table fills to 4095, codes go on at 12 bits
  int LeadingClears = 1;       // clear codes written at each reset; 0: the table is never reset
  bool FirstClear = true;      // false: the data begin with a pixel code (a decoder takes the
                               // start as a clear)
  int ClearEvery = 0;          // > 0: a reset after every so many codes, wanted or not
  bool EndCode = true;         // end with the end-of-information code
};

// The string table, (prefix code, pixel) -> code, kept from one encode to the next: each encode
// clears only the entries it made. A wide table is direct for every code size: 4096 x 256 codes,
// pixel-major at 256 colours (on one huge page where the system gives one), with a block of
// 256 x 256 for the strings of two pixels after them, 2.125 MiB. A narrow one is direct for up to 16
// colours (4096 x 16 codes) and an open-addressed hash table for more (16 slots per code, each
// holding the key prefix << 8 | pixel above the code, 0 when empty; a key's first slot is a hash of
// its pixel plus its prefix), both forms in the same 256 KiB (a table is all 0 between encodes,
// whatever form made its entries). The wide form is the faster for many colours: a run on one CPU
// encodes LzwLanes segments at once with a wide table each; each of the frame pool's threads has a
// narrow one.
//
// Beside it, for up to 16 colours (the pictures with long runs of one colour), the codes of each
// colour's runs: RunCodes[c * LzwRunCodes + n - 1] is the code of colour c repeated n times, known
// for n up to RunLength[c], so that a long run is found with a scan of the pixels and one load
// instead of a lookup per pixel. With more colours runs are seldom long, and the look for them
// costs more than it saves.
constexpr int LzwNarrowShift = 4;
constexpr size_t LzwWideEntries = (size_t(4096) << 8) + 256 * 256;
constexpr size_t LzwHashSlots = size_t(4096) * 16;
constexpr size_t LzwNarrowEntries = LzwHashSlots * 2;   // of 16 bits: the slots are of 32
constexpr int LzwRunShift = 4;
constexpr int LzwRunCodes = 256;
struct LzwStorageFree {
  void operator()(uint16_t* storage) const;
};
struct LzwTable {
  bool Wide = false;
  std::unique_ptr<uint16_t[], LzwStorageFree> Direct;   // LzwWideEntries or LzwNarrowEntries; 0: no string
  std::unique_ptr<uint16_t[]> RunCodes;                 // LzwRunCodes << LzwRunShift
  uint16_t RunLength[1 << LzwRunShift] = {};
  uint32_t Made[4096] = {};   // the entries (or slots) made since the last reset
  int MadeCount = 0;
  bool MadeHashed = false;   // whether Made are slots
};

// Bytes whose storage a resize leaves as it was: a buffer that is written before it is read is not
// cleared first (a segment's buffer, sized for the worst case, is mostly never written at all).
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <typename U>
  UninitializedAllocator(const UninitializedAllocator<U>&) {}
  template <typename U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using UninitializedBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

// A code stream that need not end on a byte: BitCount bits in Bytes (the bits above them in the
// last byte are 0), and the width a decoder reads the code after them at. Bytes keeps its storage
// from one encode to the next.
struct LzwBits {
  UninitializedBytes Bytes;
  uint64_t BitCount = 0;
  int NextWidth = 0;
};

// Makes the table wide or narrow and allocates its storage now (a thread that may not allocate
// later gets it beforehand).
void LzwTablePrepare(LzwTable& table, bool wide);

// The pixels per segment of an image encoded in segments: enough work to hand to a thread, and
// few enough clear codes that the data grow little (0.1 % on a 1024 x 768 photograph, 2.5 % on a
// flat drawing, whose strings a fresh table has to learn again).
constexpr size_t LzwSegmentPixels = size_t(1) << 17;

// Appends the code stream of count pixels to out; each pixel's bits above the code size are
// dropped.
void LzwEncode(const uint8_t* pixels, size_t count, const LzwOptions& options, std::vector<uint8_t>& out);
// The codes of count pixels as they follow a clear code (no clear code in front, no end code),
// with the table's resets when it fills; out is replaced.
void LzwEncodeSegment(const uint8_t* pixels, size_t count, int minCodeSize, LzwTable& table, LzwBits& out);
// The most segments encoded at once on one thread.
constexpr size_t LzwLanes = 3;
// Encodes n segments (up to LzwLanes) as LzwEncodeSegment does, each with its own table: in the
// tables' direct forms (wide tables above 16 colours) a pixel of each in turn, so that the lookups
// of one overlap those of the others; otherwise one after the other.
void LzwEncodeSegments(const uint8_t* const* pixels, const size_t* counts, size_t n, int minCodeSize, LzwTable* tables,
                       LzwBits* outs);
// Appends one stream of the segments in order: a clear code before each, the end code after the
// last, each at the width the decoder is at.
void LzwJoinSegments(int minCodeSize, const LzwBits* segments, size_t count, std::vector<uint8_t>& out);

// Packs the codes as they are, each at the width a decoder reads it at: the width starts at
// minCodeSize + 1, returns there after a clear code and grows when the decoder's next free code
// reaches the current width's limit (one entry per code after the first).
std::vector<uint8_t> LzwPackCodes(int minCodeSize, const std::vector<int>& codes);
