// LZW encoding: a string table indexed by (prefix code, pixel), and a code writer that follows the decoder's table to
// know each code's width.
#include "host/gif_lzw.h"

#include <memory>

namespace {

constexpr int MaxCodes = 4096;

// Codes packed least-significant bit first, each at the width the decoder will read it at.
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
    if (NextFree >= Top && Width < 12) {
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

// (prefix code, pixel) -> code, one entry for every pair: a lookup is one read. A reset clears
// only the entries made since the last one. Code 0 is a root, never a string's code, so 0 marks
// an empty entry.
struct StringTable {
  uint16_t Child[MaxCodes * 256] = {};
  uint32_t Made[MaxCodes];
  int MadeCount = 0;

  void Clear() {
    for (int i = 0; i < MadeCount; ++i) Child[Made[i]] = 0;
    MadeCount = 0;
  }
  int Find(uint32_t key) const { return Child[key] ? Child[key] : -1; }
  void Add(uint32_t key, int code) {
    Child[key] = uint16_t(code);
    Made[MadeCount++] = key;
  }
};

}   // namespace

void LzwEncode(const uint8_t* pixels, size_t count, const LzwOptions& options, std::vector<uint8_t>& out) {
  const int minCodeSize = options.MinCodeSize;
  CodeWriter w(out, minCodeSize);
  auto table = std::make_unique<StringTable>();
  const int clear = 1 << minCodeSize;
  const int firstFree = clear + 2;
  const int rootMask = clear - 1;
  int next = firstFree;
  int sinceClear = 0;
  auto reset = [&](bool write) {
    for (int i = 0; write && i < options.LeadingClears; ++i) w.Emit(clear);
    table->Clear();
    next = firstFree;
    sinceClear = 0;
  };
  reset(options.FirstClear);
  int current = -1;
  for (size_t at = 0; at < count; ++at) {
    const int p = pixels[at] & rootMask;
    if (current < 0) {
      current = p;
      continue;
    }
    const uint32_t key = uint32_t(current) << 8 | uint32_t(p);
    const int found = table->Find(key);
    if (found >= 0) {
      current = found;
      continue;
    }
    w.Emit(current);
    ++sinceClear;
    if (next < MaxCodes) table->Add(key, next++);
    current = p;
    // the table is reset once it holds 4096 entries: the decoder's next code would need 13 bits
    const bool full = next >= MaxCodes && options.ClearWhenFull;
    const bool due = options.ClearEvery > 0 && sinceClear >= options.ClearEvery;
    if ((full || due) && options.LeadingClears > 0) reset(true);
  }
  if (current >= 0) w.Emit(current);
  if (options.EndCode) w.Emit(clear + 1);
  w.Finish();
}

std::vector<uint8_t> LzwPackCodes(int minCodeSize, const std::vector<int>& codes) {
  std::vector<uint8_t> out;
  CodeWriter w(out, minCodeSize);
  for (int code : codes) w.Emit(code);
  w.Finish();
  return out;
}
