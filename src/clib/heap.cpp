// The heap: one block of memory cut into chunks, each led by its size and whether it is in use
// (the size's low bit, sizes being multiples of the alignment) and the chunk before it: 8 bytes
// on DOS, so that a file list of short names fits the data segment.
// malloc takes the first free chunk that is large enough and splits off the rest; free marks
// the chunk free and merges it with free neighbours on both sides, so that the freed blocks of a
// replaced play list become one again.
#include "clib/clib.h"

namespace clib {
namespace {

struct Chunk {
  size_t Size;       // bytes after this header
  Chunk* Previous;   // the chunk before in memory, null for the first
  bool Used() const { return Size & 1; }
  size_t Bytes() const { return Size & ~size_t(1); }
};

constexpr size_t Align = sizeof(void*) > 4 ? sizeof(void*) * 2 : 4;
constexpr size_t HeaderSize = (sizeof(Chunk) + Align - 1) / Align * Align;

struct HeapRecord {
  unsigned char* Start = nullptr;
  unsigned char* End = nullptr;
};
HeapRecord Heap;

Chunk* After(Chunk* chunk) {
  unsigned char* next = reinterpret_cast<unsigned char*>(chunk) + HeaderSize + chunk->Bytes();
  return next < Heap.End ? reinterpret_cast<Chunk*>(next) : nullptr;
}

void* Data(Chunk* chunk) { return reinterpret_cast<unsigned char*>(chunk) + HeaderSize; }

// Cuts what chunk does not need off into a free chunk of its own, when that leaves room for one.
void Split(Chunk* chunk, size_t size) {
  if (chunk->Bytes() < size + HeaderSize + Align) return;
  auto* rest = reinterpret_cast<Chunk*>(static_cast<unsigned char*>(Data(chunk)) + size);
  rest->Size = chunk->Bytes() - size - HeaderSize;
  rest->Previous = chunk;
  chunk->Size = size | (chunk->Size & 1);
  if (Chunk* next = After(rest)) next->Previous = rest;
}

// Joins chunk and the free chunk after it.
void MergeNext(Chunk* chunk) {
  Chunk* next = After(chunk);
  if (!next || next->Used()) return;
  chunk->Size += HeaderSize + next->Bytes();
  if (Chunk* beyond = After(chunk)) beyond->Previous = chunk;
}

}   // namespace

void HeapInit(void* start, size_t size) {
  auto* first = static_cast<unsigned char*>(start);
  size_t skip = (Align - reinterpret_cast<size_t>(first) % Align) % Align;
  Heap = HeapRecord{};
  if (size < skip + HeaderSize + Align) return;
  Heap.Start = first + skip;
  Heap.End = Heap.Start + (size - skip) / Align * Align;
  auto* chunk = reinterpret_cast<Chunk*>(Heap.Start);
  chunk->Size = size_t(Heap.End - Heap.Start) - HeaderSize;
  chunk->Previous = nullptr;
}

void* malloc(size_t size) {
  if (!Heap.Start || size > size_t(Heap.End - Heap.Start)) return nullptr;
  size = size == 0 ? Align : (size + Align - 1) / Align * Align;
  for (auto* chunk = reinterpret_cast<Chunk*>(Heap.Start); chunk; chunk = After(chunk)) {
    if (chunk->Used() || chunk->Bytes() < size) continue;
    Split(chunk, size);
    chunk->Size |= 1;
    return Data(chunk);
  }
  return nullptr;
}

void free(void* block) {
  if (!block) return;
  auto* chunk = reinterpret_cast<Chunk*>(static_cast<unsigned char*>(block) - HeaderSize);
  chunk->Size &= ~size_t(1);
  MergeNext(chunk);
  if (chunk->Previous && !chunk->Previous->Used()) MergeNext(chunk->Previous);
}

size_t HeapLargestFree() {
  size_t largest = 0;
  if (!Heap.Start) return 0;
  for (auto* chunk = reinterpret_cast<Chunk*>(Heap.Start); chunk; chunk = After(chunk)) {
    if (!chunk->Used() && chunk->Bytes() > largest) largest = chunk->Bytes();
  }
  return largest;
}

}   // namespace clib
