// Fresh memory for big buffers that are written whole soon after they are made (a frame
// surface, a decoded track). From a megabyte up, on Linux, such memory is mapped 2 MiB-aligned
// and offered to the kernel as huge pages, so first touching it costs one page fault per 2 MiB
// instead of one per 4 KiB (a fresh page costs microseconds, a frame is 500 of them); smaller
// buffers, and other systems, use the ordinary heap.
#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace Vanto {

namespace LargeMemory {
// Whether buffers of this many bytes are mapped.
bool Mapped(std::size_t bytes);
// Zeroed, mapped memory; null when it cannot be had. Only for sizes that are Mapped.
void* Map(std::size_t bytes);
// Gives back what Map(bytes) gave.
void Unmap(void* data, std::size_t bytes);
}  // namespace LargeMemory

// A zeroed block of a fixed size, owned.
class LargeBlock {
public:
  LargeBlock() = default;
  // An empty block (no data) when the memory cannot be had.
  explicit LargeBlock(std::size_t bytes);
  ~LargeBlock();
  LargeBlock(LargeBlock&& other) noexcept;
  LargeBlock& operator=(LargeBlock&& other) noexcept;
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;

  void* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return data_ == nullptr; }
  // Whether the block is mapped for huge pages (the kernel may still use small ones).
  bool HugePages() const { return mapped_; }

private:
  void Release();

  void* data_ = nullptr;
  std::size_t size_ = 0;
  bool mapped_ = false;
};

// An allocator for containers that may grow big (std::vector<float, LargeAllocator<float>>).
template <class T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <class U>
  LargeAllocator(const LargeAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    const std::size_t bytes = n * sizeof(T);
    if (!LargeMemory::Mapped(bytes)) return static_cast<T*>(::operator new(bytes));
    void* p = LargeMemory::Map(bytes);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (LargeMemory::Mapped(bytes)) LargeMemory::Unmap(p, bytes);
    else ::operator delete(p);
  }
  template <class U>
  bool operator==(const LargeAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Vanto
