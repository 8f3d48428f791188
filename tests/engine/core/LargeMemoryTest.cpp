// Memory for big buffers (huge-page mappings from a megabyte up) and reads of part of a file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/Files.h"
#include "engine/core/LargeBlock.h"
#include "tests/support/TestApp.h"

using namespace Vanto;

namespace {

bool AllZero(const void* p, std::size_t n) {
  const auto* b = static_cast<const std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

// Sizes around the mapping threshold and the huge page: a frame of 540 x 960, a track of just
// over 2 MiB, several huge pages and a tail.
TEST(LargeBlock, IsZeroedWritableWholeAndAlignedWhenMapped) {
  for (std::size_t size : {std::size_t(1), std::size_t(4096), (std::size_t(1) << 20) - 1, std::size_t(1) << 20, std::size_t(2073600),
                           std::size_t(2116800), (std::size_t(5) << 20) + 12345}) {
    LargeBlock block(size);
    ASSERT_FALSE(block.empty()) << size;
    EXPECT_EQ(block.size(), size);
    EXPECT_TRUE(AllZero(block.data(), size)) << size;
    std::memset(block.data(), 0xab, size);  // every byte is ours
    EXPECT_EQ(static_cast<std::uint8_t*>(block.data())[size - 1], 0xab);
    EXPECT_EQ(block.HugePages(), LargeMemory::Mapped(size)) << size;
    if (block.HugePages()) {
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.data()) % (std::uintptr_t(2) << 20), 0u) << size;
    }
  }
  EXPECT_TRUE(LargeBlock(0).empty());
}

TEST(LargeBlock, MovesOwnership) {
  LargeBlock a(std::size_t(3) << 20);
  void* data = a.data();
  LargeBlock b(std::move(a));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.data(), data);
  LargeBlock c(64);
  c = std::move(b);  // gives back its own block
  EXPECT_EQ(c.data(), data);
  EXPECT_EQ(c.size(), std::size_t(3) << 20);
}

// A vector grown from a few floats past the threshold frees each of its buffers the way it was
// allocated (the sanitizer build catches a mismatch).
TEST(LargeAllocator, BacksAGrowingVector) {
  std::vector<float, LargeAllocator<float>> v;
  for (int i = 0; i < 600000; ++i) v.push_back(float(i));
  EXPECT_EQ(v[599999], 599999.0f);
  v.shrink_to_fit();
  std::vector<float, LargeAllocator<float>> copy(v);
  EXPECT_EQ(copy, v);
  EXPECT_THROW(LargeAllocator<float>().allocate(SIZE_MAX / 2), std::bad_array_new_length);
}

TEST(Files, ReadWholeFromAnOffset) {
  VantoTest::TempDir dir;
  dir.Write("f.bin", "0123456789");
  const std::string path = dir.Str() + "/f.bin";
  struct Case {
    std::size_t offset, maxBytes;
    const char* expected;
  };
  const Case cases[] = {{0, SIZE_MAX, "0123456789"}, {3, 4, "3456"}, {8, SIZE_MAX, "89"}, {10, SIZE_MAX, ""}, {11, 5, ""}, {0, 0, ""}};
  for (const Case& c : cases) {
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_EQ(Files::ReadWhole(path, out, c.maxBytes, c.offset), 0) << c.offset;
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected) << c.offset << " " << c.maxBytes;
  }
  std::vector<std::uint8_t> out;
  EXPECT_EQ(Files::ReadWhole(dir.Str() + "/missing.bin", out, SIZE_MAX, 4), ENOENT);
}

}  // namespace
