// The LZW decoder. Strings are written straight into the row, back to front in 8-byte chunks;
// the codes are read from sub-block payload gathered ahead into one padded buffer. A damaged
// stream (a code beyond the next free one) is decoded the plain way, by walking its prefix chain
// into PixelStack, until the next clear code rebuilds the table.
#include "gif/lzw.h"

#include <cstdint>
#include <cstring>

#include "gif/reader.h"
#include "store/row_sink.h"

LzwStateRecord LzwState;

void ResetLzw() { LzwState = LzwStateRecord{}; }

namespace {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The row under construction and where its pixels go when it is full.
struct RowWriter {
  uint8_t* Row;
  uint8_t* At;
  int32_t Missing;
  int16_t Length;
  RowSink Sink;
};

}  // namespace

// Moves the unread bytes to the front and gathers whole sub-blocks behind them until the buffer
// is nearly full or the data end: at a missing length byte, a zero length (the data cannot go on
// past it) or a sub-block read that delivers nothing. A short read still counts the whole
// length; the bytes it did not deliver are those BlockBuffer held.
static void GatherSubBlocks(LzwStateRecord& s) {
  const uint32_t used = s.BitPosition >> 3;
  std::memmove(s.Gathered, s.Gathered + used, s.GatheredBytes - used);
  s.GatheredBytes -= used;
  s.BitPosition -= used * 8;
  while (!s.DataEnded && s.GatheredBytes + 255 <= LzwGatherSize) {
    const int16_t length = ReadByte();
    if (length <= 0) {
      s.DataEnded = 1;
      break;
    }
    uint8_t* to = s.Gathered + s.GatheredBytes;
    const int32_t got = ReadBytes(to, static_cast<uint16_t>(length));
    if (got <= 0) {
      s.DataEnded = 1;
      break;
    }
    if (got < length) std::memcpy(to + got, s.BlockBuffer + got, static_cast<size_t>(length - got));
    std::memcpy(s.BlockBuffer, to, static_cast<size_t>(length));
    s.GatheredBytes += static_cast<uint32_t>(length);
  }
  std::memset(s.Gathered + s.GatheredBytes, 0, LzwGatherPad);
}

// True when `bits` more bits can be taken, gathering more sub-blocks if need be.
static bool BitsAvailable(LzwStateRecord& s, uint32_t bits) {
  if (s.BitPosition + bits <= s.GatheredBytes * 8) return true;
  if (!s.DataEnded) GatherSubBlocks(s);
  return s.BitPosition + bits <= s.GatheredBytes * 8;
}

void LzwReset(int16_t minimumCodeSize) {
  LzwStateRecord& s = LzwState;
  s.MinimumCodeSize = minimumCodeSize;
  s.CodeSize = static_cast<int16_t>(minimumCodeSize + 1);
  s.TopSlot = static_cast<int16_t>(1 << s.CodeSize);
  s.ClearCode = static_cast<int16_t>(1 << minimumCodeSize);
  s.EndCode = static_cast<int16_t>(s.ClearCode + 1);
  s.FirstFree = static_cast<int16_t>(s.ClearCode + 2);
  s.NextFree = s.FirstFree;
  s.GatheredBytes = 0;
  s.BitPosition = 0;
  s.DataEnded = 0;
  std::memset(s.Gathered, 0, LzwGatherPad);
  // Roots are strings of one pixel: their own low 8 bits.
  for (int code = 0; code < s.ClearCode; ++code) {
    const uint8_t pixel = static_cast<uint8_t>(code);
    s.LastPixels[code] = pixel;
    s.StringInfo[code] = 1u | static_cast<uint32_t>(pixel) << LzwFirstShift;
  }
  s.StringInfo[s.ClearCode] = s.StringInfo[s.EndCode] = LzwLengthBits;
}

int16_t NextCode() {
  LzwStateRecord& s = LzwState;
  if (!BitsAvailable(s, static_cast<uint32_t>(s.CodeSize))) return -1;
  const uint64_t word = Load64(s.Gathered + (s.BitPosition >> 3)) >> (s.BitPosition & 7);
  s.BitPosition += static_cast<uint32_t>(s.CodeSize);
  return static_cast<int16_t>(word & ((1u << s.CodeSize) - 1));
}

// Hands the full row to the sink and starts the next; the sink's negative value, else 0.
static inline int16_t RowFull(RowWriter& w) {
  const int16_t r = w.Sink(w.Row, w.Length);
  if (r < 0) return r;
  w.At = w.Row;
  w.Missing = w.Length;
  return 0;
}

// Writes the string of code (length bytes) back to front so that it starts at start; the stores
// may reach 7 bytes past its end.
static inline void WriteString(const LzwStateRecord& s, uint32_t code, uint32_t length, uint8_t* start) {
  uint8_t* at = start + ((length - 1) & ~7u);
  Store64(at, s.LastPixels[code]);
  while (at > start) {
    code = s.ChunkPrefix[code];
    at -= 8;
    Store64(at, s.LastPixels[code]);
  }
}

// Copies pixels into the row, handing over each row that fills; the sink's stop, else 0.
static int16_t PutPixels(RowWriter& w, const uint8_t* pixels, uint32_t count) {
  while (count > 0) {
    const uint32_t n = count < static_cast<uint32_t>(w.Missing) ? count : static_cast<uint32_t>(w.Missing);
    std::memcpy(w.At, pixels, n);
    w.At += n;
    w.Missing -= static_cast<int32_t>(n);
    pixels += n;
    count -= n;
    if (w.Missing == 0) {
      const int16_t r = RowFull(w);
      if (r < 0) return r;
    }
  }
  return 0;
}

static inline void GrowWidth(LzwStateRecord& s) {
  if (s.NextFree >= s.TopSlot && s.CodeSize < 12) {
    s.TopSlot = static_cast<int16_t>(s.TopSlot << 1);
    ++s.CodeSize;
  }
}

// One code of a damaged table, the plain way: walk the prefix chain into PixelStack (at most
// 4096 pixels: a chain through stale entries may be longer or never reach a root), add the
// entry, then pop the pixels out. 1 when the chain is too long, the sink's stop, else 0.
static int16_t PlainCode(LzwStateRecord& s, RowWriter& w, int32_t c, int32_t& old, int32_t& first) {
  int32_t code = c;
  int32_t depth = 0;
  if (code >= s.NextFree) {
    s.PixelStack[LzwTableSize - ++depth] = static_cast<uint8_t>(first);
    code = old;
  }
  while (code >= s.FirstFree) {
    if (depth == LzwTableSize) return 1;
    s.PixelStack[LzwTableSize - ++depth] = s.Suffix[code];
    code = s.Prefix[code];
  }
  if (depth == LzwTableSize) return 1;
  s.PixelStack[LzwTableSize - ++depth] = static_cast<uint8_t>(code);
  if (s.NextFree < s.TopSlot) {
    first = code;
    s.Suffix[s.NextFree] = static_cast<uint8_t>(first);
    s.Prefix[s.NextFree] = static_cast<uint16_t>(old);
    ++s.NextFree;
    old = c;
  }
  GrowWidth(s);
  return PutPixels(w, s.PixelStack + LzwTableSize - depth, static_cast<uint32_t>(depth));
}

// A clear code (or the start of the data) and the codes after it: the table and width start
// again, clear codes in a row act as one, and the first other code is one pixel (0 when it is
// not below NextFree). 0 to go on, 1 at the end code, 2 when the data ran out, or the sink's stop.
static int16_t ClearTable(LzwStateRecord& s, RowWriter& w, int32_t& old) {
  s.CodeSize = static_cast<int16_t>(s.MinimumCodeSize + 1);
  s.NextFree = s.FirstFree;
  s.TopSlot = static_cast<int16_t>(1 << s.CodeSize);
  int32_t c;
  do {
    c = NextCode();
  } while (c == s.ClearCode);
  if (c == s.EndCode) return 1;
  if (c < 0) return 2;
  if (c >= s.NextFree) c = 0;
  old = c;
  const uint8_t pixel = static_cast<uint8_t>(c);
  return PutPixels(w, &pixel, 1);
}

// From a code beyond NextFree on, the table may hold chains through stale entries: codes are
// decoded the plain way until a clear code rebuilds the table. Results as ClearTable's.
static int16_t DamagedCodes(LzwStateRecord& s, RowWriter& w, int32_t c, int32_t& old) {
  int32_t first = static_cast<int32_t>(s.StringInfo[old] >> LzwFirstShift);
  for (;;) {
    const int16_t r = PlainCode(s, w, c, old, first);
    if (r == 1) return 2;
    if (r < 0) return r;
    c = NextCode();
    if (c == s.EndCode) return 1;
    if (c < 0) return 2;
    if (c == s.ClearCode) return ClearTable(s, w, old);
  }
}

// A run of at most `run` codes at width Width (a constant, so the code mask and the step are
// too): each in the table, with a string that ends inside the row. Stops before the first code
// that is not; the caller takes that one the careful way.
template <uint32_t Width>
static inline void RunCodes(LzwStateRecord& s, uint64_t run, uint64_t& nextFreeRef, uint64_t& oldRef,
                            uint32_t& bitPositionRef, uint8_t*& atRef, uint8_t* rowEnd) {
  constexpr uint64_t mask = (uint64_t{1} << Width) - 1;
  uint64_t nextFree = nextFreeRef, old = oldRef;
  uint32_t bitPosition = bitPositionRef;
  uint8_t* at = atRef;
  const uint64_t stop = nextFree + run;
  const uint8_t* gathered = s.Gathered;
  do {
    const uint64_t c = (Load64(gathered + (bitPosition >> 3)) >> (bitPosition & 7)) & mask;
    // The writer's words of the new entry do not depend on this code and go in first: a code
    // that is the entry being made then finds its own length and first pixel (the old string's)
    // like any other. A run that stops here leaves them as the careful path writes them again,
    // or, before a clear or end code, in an entry only the plain walk may meet, which reads
    // Prefix and Suffix alone; those two wait until the code is known to be taken.
    const uint32_t oldInfo = s.StringInfo[old];
    const uint32_t filled = oldInfo & 7;
    s.StringInfo[nextFree] = oldInfo + 1;
    s.ChunkPrefix[nextFree] = static_cast<uint16_t>(filled ? s.ChunkPrefix[old] : old);
    if (c > nextFree) break;
    const uint32_t info = s.StringInfo[c];
    const uint32_t length = info & LzwLengthBits;
    if (reinterpret_cast<uintptr_t>(at) + length >= reinterpret_cast<uintptr_t>(rowEnd)) break;
    bitPosition += Width;
    const uint32_t pixel = info >> LzwFirstShift;
    const uint64_t kept = filled ? s.LastPixels[old] : 0;
    s.LastPixels[nextFree] = kept | static_cast<uint64_t>(pixel) << (8 * filled);
    s.Prefix[nextFree] = static_cast<uint16_t>(old);
    s.Suffix[nextFree] = static_cast<uint8_t>(pixel);
    ++nextFree;
    old = c;
    // Most strings are one chunk long.
    if (length <= 8) [[likely]]
      Store64(at, s.LastPixels[c]);
    else
      WriteString(s, static_cast<uint32_t>(c), length, at);
    at += length;
  } while (nextFree != stop);
  nextFreeRef = nextFree;
  oldRef = old;
  bitPositionRef = bitPosition;
  atRef = at;
}

// Picks the run loop of the current width, from Width up to 12 bits.
template <uint32_t Width>
static inline void RunAtWidth(LzwStateRecord& s, uint32_t codeSize, uint64_t run, uint64_t& nextFree,
                              uint64_t& old, uint32_t& bitPosition, uint8_t*& at, uint8_t* rowEnd) {
  if constexpr (Width < 12) {
    if (codeSize != Width) {
      RunAtWidth<Width + 1>(s, codeSize, run, nextFree, old, bitPosition, at, rowEnd);
      return;
    }
  }
  RunCodes<Width>(s, run, nextFree, old, bitPosition, at, rowEnd);
}

// The code loop from LzwReset on, for minimum code size Min; see LzwDecode for the results.
// The common case (a code in the table, a table that is not damaged, a string that ends before
// the row does) runs on locals; everything else goes through the record.
template <uint32_t Min>
static int16_t DecodeCodes(LzwStateRecord& s, RowWriter& w) {
  constexpr uint32_t clear = 1u << Min;
  constexpr uint32_t end = clear + 1;
  uint64_t old = 0;
  uint64_t nextFree = 0, mask = 0;
  uint32_t codeSize = 0;
  uint32_t bitPosition = 0;
  int32_t fastLimit = 0;
  uint8_t* at = nullptr;
  uint8_t* rowEnd = nullptr;
  auto save = [&] {
    s.NextFree = static_cast<int16_t>(nextFree);
    s.TopSlot = static_cast<int16_t>(mask + 1);
    s.CodeSize = static_cast<int16_t>(codeSize);
    s.BitPosition = bitPosition;
    w.At = at;
    w.Missing = static_cast<int32_t>(rowEnd - at);
  };
  auto load = [&] {
    nextFree = static_cast<uint64_t>(s.NextFree);
    codeSize = static_cast<uint32_t>(s.CodeSize);
    mask = static_cast<uint64_t>(s.TopSlot) - 1;
    bitPosition = s.BitPosition;
    // Up to fastLimit a code of any width is there without checking its own width.
    fastLimit = static_cast<int32_t>(s.GatheredBytes * 8) - 12;
    at = w.At;
    rowEnd = w.At + w.Missing;
  };
  // The data begin as after a clear code, whether or not they start with one: the first code is
  // output as it is and adds no entry. (A made-up old code would shift every later entry by one.)
  {
    int32_t o = 0;
    const int16_t r = ClearTable(s, w, o);
    if (r == 2 || r == 1) return 0;
    if (r < 0) return r;
    old = static_cast<uint64_t>(o);
  }
  load();
  for (;;) {
    // A run of codes that are in the table and whose strings end inside the row, as long as
    // every code is there in full and no entry makes the width grow or fills the table: none of
    // these need their own test. The code that ends the run is taken again below.
    const int32_t bitRoom = (fastLimit - static_cast<int32_t>(bitPosition)) >> 4;
    uint64_t run = nextFree < mask ? mask - nextFree : 0;
    if (bitRoom < static_cast<int64_t>(run)) run = bitRoom > 0 ? static_cast<uint64_t>(bitRoom) : 0;
    if (run != 0) RunAtWidth<Min + 1>(s, codeSize, run, nextFree, old, bitPosition, at, rowEnd);
    if (static_cast<int32_t>(bitPosition) > fastLimit) [[unlikely]] {
      save();
      if (!BitsAvailable(s, codeSize)) return 0;
      load();
    }
    const uint64_t c = (Load64(s.Gathered + (bitPosition >> 3)) >> (bitPosition & 7)) & mask;
    bitPosition += codeSize;
    if (c > nextFree) [[unlikely]] {
      save();
      int32_t o = static_cast<int32_t>(old);
      const int16_t r = DamagedCodes(s, w, static_cast<int32_t>(c), o);
      old = static_cast<uint64_t>(o);
      if (r == 2) return 0;
      if (r < 0) return r;
      load();
      if (r == 1) break;
      continue;
    }
    // The new entry is the old string and the first pixel of this one (of the old one when this
    // code is the entry being made).
    const uint32_t info = s.StringInfo[c];
    const uint32_t oldInfo = s.StringInfo[old];
    const bool known = c < nextFree;
    const uint32_t pixel = (known ? info : oldInfo) >> LzwFirstShift;
    const uint32_t filled = oldInfo & 7;
    const uint32_t newInfo = oldInfo + 1;
    const uint32_t length = (known ? info : newInfo) & LzwLengthBits;
    auto addEntry = [&] {
      if (nextFree >= LzwTableSize) [[unlikely]] return;
      const uint64_t kept = filled ? s.LastPixels[old] : 0;
      s.LastPixels[nextFree] = kept | static_cast<uint64_t>(pixel) << (8 * filled);
      s.StringInfo[nextFree] = newInfo;
      s.ChunkPrefix[nextFree] = static_cast<uint16_t>(filled ? s.ChunkPrefix[old] : old);
      s.Prefix[nextFree] = static_cast<uint16_t>(old);
      s.Suffix[nextFree] = static_cast<uint8_t>(pixel);
      // The width grows right after the entry that uses up the current one, up to 12 bits.
      if (nextFree == mask) [[unlikely]] {
        codeSize += codeSize < 12;
        mask = (uint64_t{1} << codeSize) - 1;
      }
      ++nextFree;
      old = c;
    };
    if (reinterpret_cast<uintptr_t>(at) + length < reinterpret_cast<uintptr_t>(rowEnd)) [[likely]] {
      addEntry();
      WriteString(s, c, length, at);
      at += length;
      continue;
    }
    // Clear and end code have a length no row holds.
    if (c == end) break;
    save();
    int16_t r;
    if (c == clear) {
      int32_t o = static_cast<int32_t>(old);
      r = ClearTable(s, w, o);
      old = static_cast<uint64_t>(o);
      if (r == 2) return 0;
      if (r == 1) {
        load();
        break;
      }
    } else {
      addEntry();
      save();
      if (at + length == rowEnd) {
        WriteString(s, c, length, at);
        r = RowFull(w);
      } else {
        WriteString(s, c, length, s.Spill);
        r = PutPixels(w, s.Spill, length);
      }
    }
    if (r < 0) return r;
    load();
  }
  // End code: a partly filled row goes to the sink with the pixels it holds.
  save();
  if (w.Missing < w.Length) return w.Sink(w.Row, static_cast<int16_t>(w.Length - w.Missing));
  return 0;
}

using CodeLoop = int16_t (*)(LzwStateRecord&, RowWriter&);
static constexpr CodeLoop CodeLoops[10] = {nullptr,         nullptr,         DecodeCodes<2>, DecodeCodes<3>,
                                           DecodeCodes<4>,  DecodeCodes<5>,  DecodeCodes<6>, DecodeCodes<7>,
                                           DecodeCodes<8>,  DecodeCodes<9>};

int16_t LzwDecode(int16_t rowLength, uint8_t* row) {
  const int16_t size = ReadByte();
  if (size < 0) return -1;
  if (size < 2 || size > 9) return LzwBadCodeSize;
  // The reader refuses such widths before it decodes; a row of them would not fit RowBuffer.
  if (rowLength < 1 || rowLength > RowBufferSize) return 0;
  LzwReset(size);
  RowWriter w{row, row, rowLength, rowLength, LzwState.Sink ? LzwState.Sink : StoreRow};
  return CodeLoops[size](LzwState, w);
}
