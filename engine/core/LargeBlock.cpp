#include "engine/core/LargeBlock.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace Vanto {
namespace {

#if defined(__linux__) && defined(MADV_HUGEPAGE)
constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kPage = 4096;
// Below this a huge page would waste more than half of itself.
constexpr std::size_t kMapFrom = std::size_t(1) << 20;

// The length mapped for `bytes`: whole huge pages, and the rest in small pages unless it nearly
// fills one more huge page (a 540 x 960 frame is 23 KiB short of 2 MiB).
std::size_t MapLength(std::size_t bytes) {
  const std::size_t whole = bytes / kHugePage * kHugePage, rest = bytes - whole;
  if (rest > kHugePage - kHugePage / 8) return whole + kHugePage;
  return whole + (rest + kPage - 1) / kPage * kPage;
}
#endif

}  // namespace

namespace LargeMemory {

bool Mapped(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  return bytes >= kMapFrom && bytes <= SIZE_MAX / 2;
#else
  (void)bytes;
  return false;
#endif
}

void* Map(std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (!Mapped(bytes)) return nullptr;
  const std::size_t length = MapLength(bytes);
  // A huge page more than needed, trimmed to an aligned range.
  void* raw = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kHugePage - 1) & ~std::uintptr_t(kHugePage - 1);
  const std::uintptr_t end = start + length + kHugePage;
  if (aligned > start) ::munmap(raw, aligned - start);
  if (end > aligned + length) ::munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
  // Advice only: without huge pages the memory still works, in small pages.
  ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
#else
  (void)bytes;
  return nullptr;
#endif
}

void Unmap(void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (data) ::munmap(data, MapLength(bytes));
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace LargeMemory

LargeBlock::LargeBlock(std::size_t bytes) {
  if (bytes == 0) return;
  if (LargeMemory::Mapped(bytes) && (data_ = LargeMemory::Map(bytes)) != nullptr) mapped_ = true;
  else data_ = std::calloc(1, bytes);
  if (data_) size_ = bytes;
}

LargeBlock::~LargeBlock() { Release(); }

LargeBlock::LargeBlock(LargeBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)), mapped_(std::exchange(other.mapped_, false)) {}

LargeBlock& LargeBlock::operator=(LargeBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void LargeBlock::Release() {
  if (!data_) return;
  if (mapped_) LargeMemory::Unmap(data_, size_);
  else std::free(data_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace Vanto
