// Large byte blocks (video memory, XMS and EMS blocks) that start all zero without the process
// writing them: the storage comes from calloc, which hands out fresh zero pages for blocks this
// large, and the elements are not value-initialised a second time. A page is only made real when
// something is written to it.
#pragma once
#include <sys/mman.h>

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

// The same for video memory, which a mode set clears and a picture fills almost whole: past its
// first HugePageHeadBytes the block lies in 2 MiB pages where the kernel gives them, so that
// filling it costs one page fault rather than one for each 4 KiB. The head, all that a text mode
// touches, stays in 4 KiB pages: a run that shows only text never has the kernel clear a 2 MiB
// page. Where the kernel gives no such pages, the block is ordinary zero pages; where the system
// has none at all, it is ZeroedBytes.
#if defined(MADV_HUGEPAGE) && !defined(__EMSCRIPTEN__)
constexpr size_t HugePageBytes = size_t(2) << 20;
constexpr size_t HugePageHeadBytes = size_t(64) << 10;

template <class T>
struct HugeZeroedAllocator : ZeroedAllocator<T> {
  HugeZeroedAllocator() = default;
  template <class U>
  HugeZeroedAllocator(const HugeZeroedAllocator<U>&) {}
  template <class U>
  struct rebind {
    using other = HugeZeroedAllocator<U>;
  };
  // The head, then whole huge pages.
  static size_t Rounded(size_t count) {
    return HugePageHeadBytes + ((count * sizeof(T) + HugePageBytes - 1) & ~(HugePageBytes - 1));
  }
  // A mapping one huge page longer than needed, trimmed so that the part after the head starts on
  // a huge page boundary.
  T* allocate(size_t count) {
    const size_t bytes = Rounded(count);
    void* mapped = mmap(nullptr, bytes + HugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    const uintptr_t start = reinterpret_cast<uintptr_t>(mapped), end = start + bytes + HugePageBytes;
    const uintptr_t body = (start + HugePageHeadBytes + HugePageBytes - 1) & ~(HugePageBytes - 1);
    const uintptr_t block = body - HugePageHeadBytes;
    if (block > start) munmap(mapped, block - start);
    if (block + bytes < end) munmap(reinterpret_cast<void*>(block + bytes), end - (block + bytes));
    madvise(reinterpret_cast<void*>(body), bytes - HugePageHeadBytes, MADV_HUGEPAGE);
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) { munmap(block, Rounded(count)); }
  friend bool operator==(const HugeZeroedAllocator&, const HugeZeroedAllocator&) { return true; }
};

using HugeZeroedBytes = std::vector<uint8_t, HugeZeroedAllocator<uint8_t>>;
#else
using HugeZeroedBytes = ZeroedBytes;
#endif
