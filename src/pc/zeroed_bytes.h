// Large byte blocks (video memory, XMS and EMS blocks) that start all zero without the process
// writing them: the storage comes from calloc, which hands out fresh zero pages for blocks this
// large, and the elements are not value-initialised a second time. A page is only made real when
// something is written to it.
#pragma once
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(size_t count) {
    void* block = std::calloc(count, sizeof(T));
    if (!block) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t) { std::free(block); }
  // Default-initialisation: the bytes stay the zeros calloc gave.
  template <class U>
  void construct(U* at) {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

// Made at its full size (ZeroedBytes(n) is n zero bytes) and never resized: a block that shrank
// and grew again would keep its old bytes in the regrown part.
using ZeroedBytes = std::vector<uint8_t, ZeroedAllocator<uint8_t>>;

// The same for video memory, which a mode set clears and a picture fills almost whole: a mapping
// of its own in 4 KiB pages, so that only what a mode reaches becomes real (a 2 MiB page would
// make the whole of it real for a picture of 768 KiB). MakeReal has the kernel make a mode's part
// real in one call before it is cleared, rather than in one page fault for each 4 KiB. Where the
// system has no such mappings, it is ZeroedBytes and MakeReal does nothing.
#if defined(MADV_POPULATE_WRITE) && !defined(__EMSCRIPTEN__)
template <class T>
struct VideoZeroedAllocator : ZeroedAllocator<T> {
  VideoZeroedAllocator() = default;
  template <class U>
  VideoZeroedAllocator(const VideoZeroedAllocator<U>&) {}
  template <class U>
  struct rebind {
    using other = VideoZeroedAllocator<U>;
  };
  T* allocate(size_t count) {
    void* mapped = mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(mapped);
  }
  void deallocate(T* block, size_t count) { munmap(block, count * sizeof(T)); }
  friend bool operator==(const VideoZeroedAllocator&, const VideoZeroedAllocator&) { return true; }
};

using VideoZeroedBytes = std::vector<uint8_t, VideoZeroedAllocator<uint8_t>>;

// Bytes [from, to) of block made real, in whole pages; a kernel that cannot leaves them to fault.
inline void MakeReal(VideoZeroedBytes& block, size_t from, size_t to) {
  constexpr size_t page = 4096;
  const size_t start = from & ~(page - 1), end = (std::min(to, block.size()) + page - 1) & ~(page - 1);
  if (end > start) madvise(block.data() + start, end - start, MADV_POPULATE_WRITE);
}
#else
using VideoZeroedBytes = ZeroedBytes;
inline void MakeReal(VideoZeroedBytes&, size_t, size_t) {}
#endif
