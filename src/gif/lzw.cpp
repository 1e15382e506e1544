// The LZW decoder. Every entry of the string table is kept in two forms:
// - the plain form, Prefix and Suffix: the code of the string without its last pixel, and that
//   pixel. A damaged stream (a code beyond the next free one) is decoded this way, walking the
//   prefix chain into PixelStack, until the next clear code rebuilds the table.
// - the writer's form: LastPixels, the string's last 1 to 8 pixels (its length modulo 8, or 8)
//   in the low bytes; StringInfo, its length and first pixel; ChunkPrefix, the code of the
//   string without those last pixels, and above it the code of the string without its last two
//   chunks (the run loop keeps it only for strings of more than one chunk, the only ones whose
//   walk reads it). A string is written from it straight into the row, back to front in 8-byte
//   chunks. Clear and end code have a length no row holds, so the test for a
//   string that ends inside the row also finds them.
// A new entry is the old string and one pixel more: the pixel goes into the old string's last
// chunk, or starts a chunk of its own when that one is full. The codes are read from sub-block
// payload gathered ahead into one padded buffer: the file's bytes are read straight into it and
// the sub-blocks' length bytes squeezed out in place.
#include "gif/lzw.h"

#include <cstdint>
#include <cstring>

#include "base/results.h"
#include "gif/reader.h"

static inline uint32_t FirstPixel(uint32_t info) { return info >> LzwFirstShift; }
// A table code, a count of codes or a string's length in the decode loop: the machine's word (64
// bits natively, 32 in the page's module), so that indexing the table needs no conversion.
using Index = size_t;
// In the page's module the run loop reads the table at LzwState's own address, a constant, and has
// the string writer inlined: V8 gives the loop fewer registers than a native compiler does, and a
// base register or a call in the loop sends the loop's values to memory. Natively both make the
// loop slower, so there it takes the record by reference and leaves the writer to the compiler.
// The module also places a new entry's pixel by a multiply (see PixelAt).
#ifdef __wasm__
constexpr bool TableAtFixedAddress = true;
constexpr bool PlaceByMultiply = true;
#define LZW_WRITER_INLINE [[gnu::always_inline]]
#else
constexpr bool TableAtFixedAddress = false;
constexpr bool PlaceByMultiply = false;
#define LZW_WRITER_INLINE
#endif
// The length bits of a string of 8 pixels or more.
constexpr uint32_t LzwLongBits = LzwLengthBits & ~7u;
static void StartLzwPicture(int16_t minimumCodeSize);

LzwStateRecord LzwState;

// A record no picture has started on is still as the program began, all zero: zeroing it again
// would only make its pages resident.
void ResetLzwState() {
  if (LzwState.Started) LzwState = LzwStateRecord{};
}

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// One LzwDecode call: where its bytes come from, the row under construction, where its pixels go
// when it is full, and the old code.
struct DecodeCall {
  ByteSource Source;
  uint8_t* Row;
  uint8_t* At;
  int32_t Missing;
  int16_t Length;
  RowSink Sink;
  int32_t Old;
};

// How a step of the careful path leaves the code loop.
enum CodeStep : int16_t {
  CodesStopped = -1,   // the sink stopped the decode
  CodesGoOn = 0,       // the next code follows
  CodesEnded = 1,      // the end code came
  CodesRanOut = 2,     // a read failed or a prefix chain was too long: the decode gives GifResult::Ok
};

}   // namespace

// BlockBuffer takes the pending parts of sub-blocks, in the order they came.
static void FlushPending(LzwStateRecord& s) {
  for (uint16_t i = 0; i < s.PendingCount; ++i) {
    const LzwSegment& g = s.Pending[i];
    std::memcpy(s.BlockBuffer + g.From, s.Gathered + g.At, g.Count);
  }
  s.PendingCount = 0;
}

// Notes that BlockBuffer is to take count bytes of the current sub-block, from its byte `from`
// on, now at Gathered[at]. A whole sub-block of 255 bytes covers everything before it.
static void AddPending(LzwStateRecord& s, uint32_t at, uint32_t from, uint32_t count) {
  if (from == 0 && count == 255) s.PendingCount = 0;
  else if (s.PendingCount == LzwPendingSegments) FlushPending(s);
  s.Pending[s.PendingCount++] = {uint16_t(at), uint8_t(from), uint16_t(count)};
}

// Squeezes the length bytes out of the n bytes just read to Gathered[GatheredBytes], leaving the
// payload there in order. A zero length ends the data: nothing past it is taken.
static void SqueezeSubBlocks(LzwStateRecord& s, uint32_t n) {
  const uint8_t* from = s.Gathered + s.GatheredBytes;
  const uint8_t* const end = from + n;
  uint32_t to = s.GatheredBytes;
  while (from < end) {
    if (s.BlockLeft == 0) {
      if (*from == 0) {
        s.DataEnded = 1;
        break;
      }
      s.BlockLength = s.BlockLeft = *from++;
      continue;
    }
    const uint32_t rest = uint32_t(end - from);
    const uint32_t take = s.BlockLeft < rest ? s.BlockLeft : rest;
    std::memmove(s.Gathered + to, from, take);
    AddPending(s, to, uint32_t(s.BlockLength - s.BlockLeft), take);
    to += take;
    from += take;
    s.BlockLeft = uint16_t(s.BlockLeft - take);
  }
  s.GatheredBytes = to;
}

// The file ended (or a read failed) inside the data: a sub-block that delivered some of its bytes
// still counts its whole length, the bytes it did not deliver being those BlockBuffer held; one
// that delivered none, or a missing length byte, ends the data before it.
static void EndOfData(LzwStateRecord& s) {
  s.DataEnded = 1;
  const uint32_t delivered = uint32_t(s.BlockLength - s.BlockLeft);
  if (s.BlockLeft == 0 || delivered == 0) return;
  FlushPending(s);
  std::memcpy(s.Gathered + s.GatheredBytes, s.BlockBuffer + delivered, s.BlockLeft);
  s.GatheredBytes += s.BlockLeft;
  s.BlockLeft = 0;
}

// Moves the unread bytes to the front and reads the source straight in behind them until the
// buffer is nearly full or the data end. Each read leaves room for the rest of a sub-block that
// the end of the data cuts short.
static void GatherSubBlocks(LzwStateRecord& s, ByteSource source) {
  const uint32_t used = s.BitPosition >> 3;
  if (used != 0 && used < s.GatheredBytes) std::memmove(s.Gathered, s.Gathered + used, s.GatheredBytes - used);
  s.GatheredBytes -= used;
  s.BitPosition -= used * 8;
  while (!s.DataEnded && s.GatheredBytes + LzwGatherRoom <= LzwGatherSize) {
    const uint32_t room = LzwGatherSize - s.GatheredBytes - 255;
    const int32_t got = source(s.Gathered + s.GatheredBytes, uint16_t(room));
    if (got > 0) SqueezeSubBlocks(s, uint32_t(got));
    if (got < int32_t(room) && !s.DataEnded) EndOfData(s);
  }
  FlushPending(s);
  std::memset(s.Gathered + s.GatheredBytes, 0, LzwGatherPad);
}

// True when `bits` more bits can be taken, gathering more sub-blocks if need be.
static bool BitsAvailable(LzwStateRecord& s, ByteSource source, uint32_t bits) {
  if (s.BitPosition + bits <= s.GatheredBytes * 8) return true;
  if (!s.DataEnded) GatherSubBlocks(s, source);
  return s.BitPosition + bits <= s.GatheredBytes * 8;
}

// Sets LzwState up for one picture's image data at minimumCodeSize: the code widths, the roots of
// the table and an empty code reader.
static void StartLzwPicture(int16_t minimumCodeSize) {
  LzwStateRecord& s = LzwState;
  s.Started = 1;
  s.MinimumCodeSize = minimumCodeSize;
  s.CodeSize = int16_t(minimumCodeSize + 1);
  s.TopSlot = int16_t(1 << s.CodeSize);
  s.ClearCode = int16_t(1 << minimumCodeSize);
  s.EndCode = int16_t(s.ClearCode + 1);
  s.FirstFree = int16_t(s.ClearCode + 2);
  s.NextFree = s.FirstFree;
  s.GatheredBytes = 0;
  s.BitPosition = 0;
  s.DataEnded = 0;
  s.BlockLength = s.BlockLeft = 0;
  s.PendingCount = 0;
  std::memset(s.Gathered, 0, LzwGatherPad);
  // Roots are strings of one pixel: their own low 8 bits.
  for (int code = s.RootsKept; code < s.ClearCode; ++code) {
    const uint8_t pixel = uint8_t(code);
    s.LastPixels[code] = pixel;
    s.StringInfo[code] = 1u | uint32_t(pixel) << LzwFirstShift;
  }
  s.RootsKept = s.ClearCode;
  s.StringInfo[s.ClearCode] = s.StringInfo[s.EndCode] = LzwLengthBits;
}

// The next code at CodeSize bits, or -1 when the data run out.
static int16_t NextCode(LzwStateRecord& s, ByteSource source) {
  if (!BitsAvailable(s, source, uint32_t(s.CodeSize))) return -1;
  const uint64_t word = Load64(s.Gathered + (s.BitPosition >> 3)) >> (s.BitPosition & 7);
  s.BitPosition += uint32_t(s.CodeSize);
  return int16_t(word & ((1u << s.CodeSize) - 1));
}

// Hands the full row to the sink and starts the next; CodesStopped when the sink stops, else
// CodesGoOn.
static inline int16_t RowFull(DecodeCall& d) {
  if (d.Sink(d.Row, d.Length) != RowResult::Taken) return CodesStopped;
  d.At = d.Row;
  d.Missing = d.Length;
  return CodesGoOn;
}

// Writes the string of code (length bytes) back to front so that it starts at start; the stores
// may reach 7 bytes past its end. One load of ChunkPrefix gives the codes of the next two chunks
// down, so the walk waits for one load every 16 pixels.
LZW_WRITER_INLINE static inline void WriteString(const LzwStateRecord& s, uint32_t code, uint32_t length,
                                                 uint8_t* start) {
  uint32_t rest = (length - 1) >> 3;   // chunks before the last
  uint8_t* at = start + 8 * rest;
  Store64(at, s.LastPixels[code]);
  for (; rest >= 2; rest -= 2) {
    const uint32_t pair = s.ChunkPrefix[code];
    at -= 16;
    Store64(at + 8, s.LastPixels[pair & LzwChunkCode]);
    code = pair >> 16;
    Store64(at, s.LastPixels[code]);
  }
  if (rest) Store64(at - 8, s.LastPixels[s.ChunkPrefix[code] & LzwChunkCode]);
}

// Copies pixels into the row, handing over each row that fills; CodesStopped, else CodesGoOn.
static int16_t PutPixels(DecodeCall& d, const uint8_t* pixels, uint32_t count) {
  while (count > 0) {
    const uint32_t n = count < uint32_t(d.Missing) ? count : uint32_t(d.Missing);
    std::memcpy(d.At, pixels, n);
    d.At += n;
    d.Missing -= int32_t(n);
    pixels += n;
    count -= n;
    if (d.Missing == 0) {
      const int16_t r = RowFull(d);
      if (r < 0) return r;
    }
  }
  return CodesGoOn;
}

static inline void GrowWidth(LzwStateRecord& s) {
  if (s.NextFree >= s.TopSlot && s.CodeSize < 12) {
    s.TopSlot = int16_t(s.TopSlot << 1);
    ++s.CodeSize;
  }
}

// One code of a damaged table, the plain way: walk the prefix chain into PixelStack (at most
// 4096 pixels: a chain through stale entries may be longer or never reach a root), add the
// entry, then pop the pixels out. CodesRanOut when the chain is too long, CodesStopped, else
// CodesGoOn.
static int16_t PlainCode(LzwStateRecord& s, DecodeCall& d, int32_t c, int32_t& first) {
  int32_t code = c;
  int32_t depth = 0;
  if (code >= s.NextFree) {
    s.PixelStack[LzwTableSize - ++depth] = uint8_t(first);
    code = d.Old;
  }
  while (code >= s.FirstFree) {
    if (depth == LzwTableSize) return CodesRanOut;
    s.PixelStack[LzwTableSize - ++depth] = s.Suffix[code];
    code = s.Prefix[code];
  }
  if (depth == LzwTableSize) return CodesRanOut;
  s.PixelStack[LzwTableSize - ++depth] = uint8_t(code);
  if (s.NextFree < s.TopSlot) {
    first = code;
    s.Suffix[s.NextFree] = uint8_t(first);
    s.Prefix[s.NextFree] = uint16_t(d.Old);
    ++s.NextFree;
    d.Old = c;
  }
  GrowWidth(s);
  return PutPixels(d, s.PixelStack + LzwTableSize - depth, uint32_t(depth));
}

// A clear code (or the start of the data) and the codes after it: the table and width start
// again, clear codes in a row act as one, and the first other code is one pixel (0 when it is
// not below NextFree). A CodeStep.
static int16_t ClearTable(LzwStateRecord& s, DecodeCall& d) {
  s.CodeSize = int16_t(s.MinimumCodeSize + 1);
  s.NextFree = s.FirstFree;
  s.TopSlot = int16_t(1 << s.CodeSize);
  int32_t c;
  do {
    c = NextCode(s, d.Source);
  } while (c == s.ClearCode);
  if (c == s.EndCode) return CodesEnded;
  if (c < 0) return CodesRanOut;
  if (c >= s.NextFree) c = 0;
  d.Old = c;
  *d.At++ = uint8_t(c);
  if (--d.Missing == 0) return RowFull(d);
  return CodesGoOn;
}

// From a code beyond NextFree on, the table may hold chains through stale entries: codes are
// decoded the plain way until a clear code rebuilds the table. Results as ClearTable's.
static int16_t DamagedCodes(LzwStateRecord& s, DecodeCall& d, int32_t c) {
  int32_t first = int32_t(FirstPixel(s.StringInfo[d.Old]));
  for (;;) {
    const int16_t r = PlainCode(s, d, c, first);
    if (r != CodesGoOn) return r;
    c = NextCode(s, d.Source);
    if (c == s.EndCode) return CodesEnded;
    if (c < 0) return CodesRanOut;
    if (c == s.ClearCode) return ClearTable(s, d);
  }
}

// A code that the code loop leaves to the record, with its string's length: the end code, a
// clear code, or a string already in the table that fills the row or, written to Spill first,
// runs on into the next. Results as ClearTable's.
static int16_t CodeBeyondRow(LzwStateRecord& s, DecodeCall& d, uint32_t c, uint32_t length) {
  if (c == uint32_t(s.EndCode)) return CodesEnded;
  if (c == uint32_t(s.ClearCode)) return ClearTable(s, d);
  if (length == uint32_t(d.Missing)) {
    WriteString(s, c, length, d.At);
    return RowFull(d);
  }
  WriteString(s, c, length, s.Spill);
  return PutPixels(d, s.Spill, length);
}

// The decode's result once a step ends the code loop: at the end code a partly filled row goes
// to the sink with the pixels it holds, and the sink's value is the result; data that ran out
// give GifResult::Ok and drop such a row; a sink's stop comes back as GifResult::Stop.
static GifResult DecodeResult(DecodeCall& d, int16_t step) {
  if (step == CodesStopped) return GifResult::Stop;
  if (step != CodesEnded || d.Missing == d.Length) return GifResult::Ok;
  return DecodeAnswer(d.Sink(d.Row, int16_t(d.Length - d.Missing)));
}

// The code loop's state while it runs on locals.
struct LoopLocals {
  Index Old;
  Index NextFree;
  Index Mask;   // TopSlot - 1
  uint32_t CodeSize;
  uint32_t BitPosition;
  int32_t FastLimit;   // up to this bit position a code of any width is there in full
  uint8_t* At;
  uint8_t* RowEnd;
};

static inline LoopLocals LoadLocals(const LzwStateRecord& s, const DecodeCall& d) {
  return {Index(d.Old),
          Index(s.NextFree),
          Index(s.TopSlot) - 1,
          uint32_t(s.CodeSize),
          s.BitPosition,
          int32_t(s.GatheredBytes * 8) - 12,
          d.At,
          d.At + d.Missing};
}

static inline void SaveLocals(const LoopLocals& v, LzwStateRecord& s, DecodeCall& d) {
  d.Old = int32_t(v.Old);
  s.NextFree = int16_t(v.NextFree);
  s.TopSlot = int16_t(v.Mask + 1);
  s.CodeSize = int16_t(v.CodeSize);
  s.BitPosition = v.BitPosition;
  d.At = v.At;
  d.Missing = int32_t(v.RowEnd - v.At);
}

// Adding entry e, the string of old and one pixel more, is one step in two halves. BeginEntry
// writes the words that do not depend on the pixel before the code is looked at, so that a code
// that is e itself finds its own length and first pixel (the old string's) like any other; it
// returns how many pixels old's last chunk holds (0: the chunk is full). FinishEntry waits until
// the code is taken: a code that is not leaves e to be written again, or, before a clear or end
// code, as an entry only the plain walk may meet, and that walk reads Prefix and Suffix alone.
static inline uint32_t BeginEntry(LzwStateRecord& s, Index e, Index old) {
  const uint32_t oldInfo = s.StringInfo[old];
  const uint32_t filled = oldInfo & 7;
  const uint32_t oldChunks = s.ChunkPrefix[old];
  s.StringInfo[e] = oldInfo + 1;
  s.ChunkPrefix[e] = filled ? oldChunks : uint32_t(old) | oldChunks << 16;
  return filled;
}

// The second half, once the code is taken: the last chunk with the pixel, and the plain form.
static inline void FinishEntry(LzwStateRecord& s, Index e, Index old, uint32_t filled, uint32_t pixel) {
  const uint64_t kept = filled ? s.LastPixels[old] : 0;
  s.LastPixels[e] = kept | uint64_t(pixel) << (8 * filled);
  s.Prefix[e] = uint16_t(old);
  s.Suffix[e] = uint8_t(pixel);
}

// The pixel moved to byte `place` of a word. The page's module multiplies by a table's power of
// 256: a shift by a variable amount ties up the one register x86 shifts by, which V8 then frees by
// moving values about. Natively the shift stays.
// clang-format off
alignas(64) static constexpr uint64_t BytePlaces[8] = {1, 1ull << 8, 1ull << 16, 1ull << 24,
                                                     1ull << 32, 1ull << 40, 1ull << 48, 1ull << 56};
// clang-format on
static inline uint64_t PixelAt(uint32_t pixel, uint32_t place) {
  if constexpr (PlaceByMultiply) return uint64_t(pixel) * BytePlaces[place];
  return uint64_t(pixel) << (8 * place);
}

// A run of at most `run` codes at width Width (a constant, so the code mask and the step are
// too): each in the table, with a string that ends inside the row. Stops before the first code
// that is not; the caller takes that one the careful way. Out of line, so that the loop has the
// registers to itself: inside the code loop it would reload its pointers from the stack. The old
// code's table words stay in registers from one code to the next: the code's own, read after the
// new entry was written, so that a code that is the new entry finds it.
template <uint32_t Width>
[[gnu::noinline]] static void RunCodes(LzwStateRecord& state, LoopLocals& v, Index run) {
  LzwStateRecord& s = TableAtFixedAddress ? LzwState : state;
  constexpr uint64_t mask = (uint64_t{1} << Width) - 1;
  Index e = v.NextFree, old = v.Old;
  uint32_t oldInfo = s.StringInfo[old];
  uint64_t oldLast = s.LastPixels[old];
  // Code e starts at bit bitBase + e * Width (modulo 2^32): one value for the position.
  const uint32_t bitBase = v.BitPosition - uint32_t(e) * Width;
  uint8_t* at = v.At;
  const uintptr_t rowEnd = reinterpret_cast<uintptr_t>(v.RowEnd);
  // One code: false, with nothing of it taken, when the careful path must take it.
  // Always inlined (in the GNU spelling both compilers take on a lambda): a call would keep the
  // loop's state in memory.
  auto step = [&](Index c) __attribute__((always_inline)) {
    const uint32_t filled = oldInfo & 7;
    s.StringInfo[e] = oldInfo + 1;
    if (c > e) return false;
    const uint32_t info = s.StringInfo[c];
    const Index length = uint16_t(info);
    if (reinterpret_cast<uintptr_t>(at) + length >= rowEnd) return false;
    // Only a string of more than one chunk reads its ChunkPrefix.
    if (oldInfo & LzwLongBits) [[unlikely]] {
      const uint32_t oldChunks = s.ChunkPrefix[old];
      s.ChunkPrefix[e] = filled ? oldChunks : uint32_t(old) | oldChunks << 16;
      if (!filled) oldLast = 0;
    }
    const uint32_t pixel = FirstPixel(info);
    s.LastPixels[e] = oldLast | PixelAt(pixel, filled);
    s.Prefix[e] = uint16_t(old);
    s.Suffix[e] = uint8_t(pixel);
    ++e;
    const uint64_t last = s.LastPixels[c];
    // Most strings are one chunk long.
    if (length <= 8) [[likely]]
      Store64(at, last);
    else WriteString(s, uint32_t(c), uint32_t(length), at);
    at += length;
    old = c;
    oldInfo = info;
    oldLast = last;
    return true;
  };
  // Four codes from one load: at most 7 + 4 * 12 bits. Each code taken adds one entry, so the
  // bit position follows from the entries added.
  const Index stop = e + run;
  while (e + 4 <= stop) {
    const uint32_t bits = bitBase + uint32_t(e) * Width;
    const uint64_t word = Load64(s.Gathered + (bits >> 3)) >> (bits & 7);
    if (!step(Index(word & mask)) || !step(Index((word >> Width) & mask)) || !step(Index((word >> 2 * Width) & mask)) ||
        !step(Index((word >> 3 * Width) & mask)))
      break;
  }
  for (;;) {
    const uint32_t bits = bitBase + uint32_t(e) * Width;
    if (e == stop || !step(Index((Load64(s.Gathered + (bits >> 3)) >> (bits & 7)) & mask))) break;
  }
  v.NextFree = e;
  v.Old = old;
  v.BitPosition = bitBase + uint32_t(e) * Width;
  v.At = at;
}

// Picks the run loop of the current width, from Width up to 12 bits.
template <uint32_t Width>
static inline void RunAtWidth(LzwStateRecord& s, LoopLocals& v, Index run) {
  if constexpr (Width < 12) {
    if (v.CodeSize != Width) {
      RunAtWidth<Width + 1>(s, v, run);
      return;
    }
  }
  RunCodes<Width>(s, v, run);
}

// How many codes can run without their own tests: each there in full, and no entry that makes
// the width grow or fills the table.
static inline Index RunLength(const LoopLocals& v) {
  const int32_t bitRoom = (v.FastLimit - int32_t(v.BitPosition)) >> 4;
  Index run = v.NextFree < v.Mask ? v.Mask - v.NextFree : 0;
  if (bitRoom < int64_t(run)) run = bitRoom > 0 ? Index(bitRoom) : 0;
  return run;
}

// Takes code c after the old one: the entry BeginEntry started (none when the table is full),
// the width one bit more after the entry that uses up the current one (up to 12 bits), and c as
// the old code.
static inline void TakeCode(LzwStateRecord& s, LoopLocals& v, Index c, uint32_t filled, uint32_t pixel) {
  if (v.NextFree >= LzwTableSize) [[unlikely]]
    return;
  FinishEntry(s, v.NextFree, v.Old, filled, pixel);
  if (v.NextFree == v.Mask) [[unlikely]] {
    v.CodeSize += v.CodeSize < 12;
    v.Mask = (Index{1} << v.CodeSize) - 1;
  }
  ++v.NextFree;
  v.Old = c;
}

// The code loop from StartLzwPicture on, for minimum code size Min; see LzwDecode for the
// results. Runs of codes go through RunCodes; the code that ends a run is taken here, on the
// locals while it is in the table with a string that ends inside the row, else on the record.
template <uint32_t Min>
static GifResult DecodeCodes(LzwStateRecord& s, DecodeCall& d) {
  constexpr uint32_t clear = 1u << Min;
  constexpr uint32_t end = clear + 1;
  // The data begin as after a clear code, whether or not they start with one: the first code is
  // output as it is and adds no entry. (A made-up old code would shift every later entry by one.)
  int16_t step = ClearTable(s, d);
  if (step != CodesGoOn) return DecodeResult(d, step);
  LoopLocals v = LoadLocals(s, d);
  for (;;) {
    const Index run = RunLength(v);
    if (run != 0) RunAtWidth<Min + 1>(s, v, run);
    if (int32_t(v.BitPosition) > v.FastLimit) [[unlikely]] {
      SaveLocals(v, s, d);
      if (!BitsAvailable(s, d.Source, v.CodeSize)) return GifResult::Ok;
      v = LoadLocals(s, d);
    }
    const Index c = Index(Load64(s.Gathered + (v.BitPosition >> 3)) >> (v.BitPosition & 7)) & v.Mask;
    v.BitPosition += v.CodeSize;
    if (c > v.NextFree) [[unlikely]] {
      SaveLocals(v, s, d);
      step = DamagedCodes(s, d, int32_t(c));
    } else {
      const uint32_t filled = v.NextFree < LzwTableSize ? BeginEntry(s, v.NextFree, v.Old) : 0;
      const uint32_t info = s.StringInfo[c];
      const uint32_t length = info & LzwLengthBits;
      if (reinterpret_cast<uintptr_t>(v.At) + length < reinterpret_cast<uintptr_t>(v.RowEnd)) [[likely]] {
        TakeCode(s, v, c, filled, FirstPixel(info));
        WriteString(s, uint32_t(c), length, v.At);
        v.At += length;
        continue;
      }
      // Clear and end code add no entry; any other string here fills the row or runs on past it.
      if (c != clear && c != end) TakeCode(s, v, c, filled, FirstPixel(info));
      SaveLocals(v, s, d);
      step = CodeBeyondRow(s, d, uint32_t(c), length);
    }
    if (step != CodesGoOn) return DecodeResult(d, step);
    v = LoadLocals(s, d);
  }
}

using CodeLoop = GifResult (*)(LzwStateRecord&, DecodeCall&);
static constexpr CodeLoop CodeLoops[10] = {nullptr,        nullptr,        DecodeCodes<2>, DecodeCodes<3>,
                                           DecodeCodes<4>, DecodeCodes<5>, DecodeCodes<6>, DecodeCodes<7>,
                                           DecodeCodes<8>, DecodeCodes<9>};

GifResult LzwDecode(ByteSource source, RowSink sink, int16_t rowLength, uint8_t* row) {
  uint8_t size = 0;
  if (source(&size, 1) < 1) return GifResult::Stop;
  if (size < 2 || size > 9) return GifResult::BadCodeSize;
  // The reader refuses such widths before it decodes; a row of them would not fit RowBuffer.
  if (rowLength < 1 || rowLength > RowBufferSize) return GifResult::Ok;
  StartLzwPicture(size);
  DecodeCall d{source, row, row, rowLength, rowLength, sink, 0};
  return CodeLoops[size](LzwState, d);
}
