/*
 * Stores finished rasterisations as single files, a fixed header followed by raw pixels, and maps
 * them back into memory on request. Store and Load build the same path from the hash of the SVG
 * and the size asked for, so they must agree on both. Load believes an entry only after its
 * header, length and checksum fit, and deletes it otherwise. Each successful Store ends by pruning
 * the folder to the byte budget, which is atomic because it may be set while another thread
 * prunes.
 */
#include "engine/render/RasterCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"

namespace Vanto::RasterCache {
namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'V', 'R', 'S', 'T'};
// 2: the pixels carry a Checksum (1 had a Hash).
constexpr std::uint32_t kVersion = 2;
// Guards against giant allocations from a foreign file that happens to carry the magic.
constexpr std::uint32_t kMaxSide = 8192;

struct Header {
  char magic[4];
  std::uint32_t version;
  std::uint32_t width;
  std::uint32_t height;
  std::uint64_t source;  // Hash of the SVG bytes
  std::uint64_t pixels;  // Checksum of the pixels
};
// The header is copied to and from the file as raw bytes, so it must have no padding; the pixels
// start at byte 32.
static_assert(sizeof(Header) == 32);

std::atomic<std::uint64_t> budget{64ull << 20};

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
  h ^= v * 0x9E3779B97F4A7C15ull;
  h = (h << 27) | (h >> 37);
  return h * 0xFF51AFD7ED558CCDull + 0x632BE59BD9B4E019ull;
}

// The hash is padded to 16 hex digits: source 0xab at 64x32 gives "00000000000000ab-64x32.raster".
std::string EntryPath(const std::string& dir, std::uint64_t source, int w, int h) {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.raster", static_cast<unsigned long long>(source), w, h);
  return dir + "/" + name;
}

}  // namespace

void PruneFolder(const std::string& dir, const std::string& extension) {
  std::error_code ec;
  struct Entry {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::error_code fe;
    if (!e.is_regular_file(fe) || e.path().extension() != extension) continue;
    Entry entry{e.path(), e.last_write_time(fe), e.file_size(fe)};
    // A file whose size cannot be read, such as one deleted meanwhile, neither counts nor gets
    // removed.
    if (fe) continue;
    total += entry.size;
    entries.push_back(std::move(entry));
  }
  if (total <= budget.load()) return;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& e : entries) {
    if (total <= budget.load()) break;
    // Only a removal that worked lowers the total; otherwise the next newer file goes too. With a
    // budget of 64 MiB and three files of 30, the oldest goes, 60 remain and the loop stops.
    if (fs::remove(e.path, ec)) total -= e.size;
  }
}

std::uint64_t Hash(const std::uint8_t* bytes, std::size_t size) {
  // Four independent lanes over 32-byte strides keep the multiplier busy.
  std::uint64_t lanes[4] = {0x243F6A8885A308D3ull ^ size, 0x13198A2E03707344ull, 0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    std::uint64_t v[4];
    std::memcpy(v, bytes + i, 32);
    for (int k = 0; k < 4; ++k) lanes[k] = Mix(lanes[k], v[k]);
  }
  std::uint64_t h = Mix(Mix(Mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
  for (; i + 8 <= size; i += 8) {
    std::uint64_t v;
    std::memcpy(&v, bytes + i, 8);
    h = Mix(h, v);
  }
  // The last 0 to 7 bytes are padded with zeros; mixing in the size tells them from real zeros. An
  // input of 45 bytes takes one stride of 32, one word of 8 and a tail of 5.
  std::uint64_t tail = 0;
  if (size > i) std::memcpy(&tail, bytes + i, size - i);
  return Mix(Mix(h, tail), size);
}

std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t size) {
  // Each step (h ^ w) * K is one-to-one in h for an odd K, so a change in one word reaches the
  // lane's end state, and the closing Mix is one-to-one in each lane.
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  std::uint64_t lanes[4] = {size, 0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32) {
    std::uint64_t v[4];
    std::memcpy(v, bytes + i, 32);
    for (int k = 0; k < 4; ++k) lanes[k] = (lanes[k] ^ v[k]) * kOdd;
  }
  // Up to 31 remaining bytes are spread over the four lanes, padded with zeros. The size seeds the
  // first lane, so that padding is not mistaken for data.
  std::uint64_t tail[4] = {};
  if (size > i) std::memcpy(tail, bytes + i, size - i);
  for (int k = 0; k < 4; ++k) lanes[k] = (lanes[k] ^ tail[k]) * kOdd;
  return Mix(Mix(Mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
}

std::string Directory() {
  std::string cache = Application::TemporaryCachePath();
  return cache.empty() ? std::string() : cache + "/rasters";
}

void SetBudget(std::uint64_t bytes) { budget = bytes; }

std::optional<PixelImage> Load(const std::vector<std::uint8_t>& svg, int width, int height) {
  const std::string dir = Directory();
  if (dir.empty() || width <= 0 || height <= 0) return std::nullopt;
  const std::uint64_t source = Hash(svg.data(), svg.size());
  const std::string path = EntryPath(dir, source, width, height);
  // The entry is mapped, not copied: its pixels come from the file cache without fresh memory
  // (a full-screen entry is megabytes). The picture may be a pixel off the size asked for (the
  // rasteriser keeps the aspect).
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  const bool statted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  const std::size_t size = statted ? std::size_t(st.st_size) : 0;
  void* map = size >= sizeof(Header) ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  std::optional<PixelImage> image;
  bool older = false;  // written by an earlier version: replaced without a word
  if (map != MAP_FAILED) {
    // Owns the mapping, which outlives the closed descriptor. A sound entry hands it on to the
    // image's pixel buffer; a rejected one is unmapped at the end of this block, before the file
    // is removed.
    std::shared_ptr<const void> keep(map, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
    Header h{};
    std::memcpy(&h, map, sizeof h);
    const auto* pixels = static_cast<const std::uint8_t*>(map) + sizeof h;
    const std::size_t rest = size - sizeof h;
    older = std::memcmp(h.magic, kMagic, 4) == 0 && h.version < kVersion;
    // The order matters: the length must match the sides before the checksum runs, and the
    // checksum comes last because it reads every pixel. The cap on the sides holds the product to
    // 8192 * 8192 * 4 bytes, 256 MiB.
    if (std::memcmp(h.magic, kMagic, 4) == 0 && h.version == kVersion && h.width > 0 && h.height > 0 && h.width <= kMaxSide &&
        h.height <= kMaxSide && rest == std::size_t(h.width) * std::size_t(h.height) * 4 && h.source == source &&
        h.pixels == Checksum(pixels, rest)) {
      image.emplace();
      image->width = int(h.width);
      image->height = int(h.height);
      image->rgba = PixelBuffer::View(std::move(keep), pixels, rest);
    }
  }
  if (!image) {
    if (!older) Debug::LogWarning("Raster cache: the entry " + path + " is damaged; it is removed and made again.");
    std::error_code ec;
    fs::remove(path, ec);
  }
  return image;
}

void Store(const std::vector<std::uint8_t>& svg, int width, int height, const PixelImage& image) {
  const std::string dir = Directory();
  // The same limit as in Load; a larger picture would be written only to be rejected on the next
  // read.
  if (dir.empty() || image.Empty() || image.width > int(kMaxSide) || image.height > int(kMaxSide)) return;
  std::error_code ec;
  fs::create_directories(dir, ec);
  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.version = kVersion;
  h.width = std::uint32_t(image.width);
  h.height = std::uint32_t(image.height);
  h.source = Hash(svg.data(), svg.size());
  h.pixels = Checksum(image.rgba.data(), image.rgba.size());
  std::vector<std::uint8_t> bytes(sizeof h + image.rgba.size());
  std::memcpy(bytes.data(), &h, sizeof h);
  std::memcpy(bytes.data() + sizeof h, image.rgba.data(), image.rgba.size());
  // Named by the size asked for, not by the image's own: a picture asked for at 100x50 that came
  // out 100x49 must be found again under 100x50.
  const std::string path = EntryPath(dir, h.source, width, height);
  if (int err = Files::ReplaceUnsynced(path, bytes.data(), bytes.size()); err != 0) {
    Debug::Log("Raster cache: " + path + " could not be written: " + std::error_code(err, std::generic_category()).message());
    return;
  }
  // The new entry counts too: if it alone exceeds the budget, it is removed as well.
  PruneFolder(dir, ".raster");
}

}  // namespace Vanto::RasterCache
