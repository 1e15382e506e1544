// Large byte blocks (video memory, XMS and EMS blocks) that start all zero without the process
// writing them: the storage comes from calloc, which hands out fresh zero pages for blocks this
// large, and the elements are not value-initialised a second time. A page is only made real when
// something is written to it.
#pragma once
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
