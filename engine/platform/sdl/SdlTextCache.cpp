// The disk cache of rendered text blocks (<cache>/texts) and the key they are stored under.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Debug.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"
#include "engine/platform/sdl/SdlText.h"
#include "engine/platform/sdl/SdlTextParts.h"
#include "engine/render/RasterCache.h"

namespace Vanto {
namespace TextParts {
namespace {

// Rendered text blocks kept on disk ("<cache>/texts"), so that a start whose texts, fonts and
// sizes are unchanged opens no font at all. An entry holds its whole key (compared in full) and
// a hash of its coverage; one that does not match is removed and made again.
constexpr char kTextMagic[4] = {'V', 'T', 'X', 'T'};
constexpr std::uint32_t kTextVersion = 1;
constexpr std::uint32_t kTextMaxSide = 8192;

struct TextHeader {
  char magic[4];
  std::uint32_t version;
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t keySize;
  std::uint32_t reserved;
  std::uint64_t coverage;  // hash of the coverage bytes
};
static_assert(sizeof(TextHeader) == 32);

std::string TextCacheDir() {
  std::string cache = Application::TemporaryCachePath();
  return cache.empty() ? cache : cache + "/texts";
}

std::string TextEntryPath(const std::string& dir, const std::string& key) {
  char name[40];
  std::snprintf(name, sizeof name, "%016llx.text",
                static_cast<unsigned long long>(RasterCache::Hash(reinterpret_cast<const std::uint8_t*>(key.data()), key.size())));
  return dir + "/" + name;
}

}  // namespace

bool LoadTextBlock(const std::string& key, int& width, int& height, std::vector<std::uint8_t>* coverage) {
  const std::string dir = TextCacheDir();
  if (dir.empty()) return false;
  const std::string path = TextEntryPath(dir, key);
  std::vector<std::uint8_t> bytes;
  if (Files::ReadWhole(path, bytes) != 0) return false;
  TextHeader h{};
  bool sound = bytes.size() >= sizeof h;
  if (sound) {
    std::memcpy(&h, bytes.data(), sizeof h);
    const std::size_t pixels = std::size_t(h.width) * std::size_t(h.height);
    sound = std::memcmp(h.magic, kTextMagic, 4) == 0 && h.version == kTextVersion && h.width > 0 && h.height > 0 &&
            h.width <= kTextMaxSide && h.height <= kTextMaxSide && bytes.size() == sizeof h + h.keySize + pixels &&
            h.keySize == key.size() && std::memcmp(bytes.data() + sizeof h, key.data(), key.size()) == 0 &&
            h.coverage == RasterCache::Hash(bytes.data() + sizeof h + h.keySize, pixels);
  }
  if (!sound) {
    // Another key with the same hash is not damage: only a file that is not sound is removed.
    if (bytes.size() >= sizeof h && h.keySize == key.size() && bytes.size() >= sizeof h + h.keySize &&
        std::memcmp(bytes.data() + sizeof h, key.data(), key.size()) != 0)
      return false;
    Debug::LogWarning("Text cache: the entry " + path + " is damaged; it is removed and made again.");
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  width = int(h.width);
  height = int(h.height);
  if (coverage) coverage->assign(bytes.begin() + long(sizeof h + h.keySize), bytes.end());
  return true;
}

void StoreTextBlock(const std::string& key, int width, int height, const std::vector<std::uint8_t>& coverage) {
  const std::string dir = TextCacheDir();
  if (dir.empty() || width <= 0 || height <= 0 || coverage.size() != std::size_t(width) * std::size_t(height)) return;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  TextHeader h{};
  std::memcpy(h.magic, kTextMagic, 4);
  h.version = kTextVersion;
  h.width = std::uint32_t(width);
  h.height = std::uint32_t(height);
  h.keySize = std::uint32_t(key.size());
  h.coverage = RasterCache::Hash(coverage.data(), coverage.size());
  std::vector<std::uint8_t> bytes(sizeof h + key.size() + coverage.size());
  std::memcpy(bytes.data(), &h, sizeof h);
  std::memcpy(bytes.data() + sizeof h, key.data(), key.size());
  std::memcpy(bytes.data() + sizeof h + key.size(), coverage.data(), coverage.size());
  if (Files::ReplaceUnsynced(TextEntryPath(dir, key), bytes.data(), bytes.size()) == 0) RasterCache::PruneFolder(dir, ".text");
}

}  // namespace TextParts

using namespace TextParts;

std::string SdlText::DiskKey(const std::string& text, const TextStyle& style, int maxWidth) {
  std::string fonts;
  {
    std::lock_guard lock(FontListMutex());
    FontList();
    fonts = BaseFontStamp();
  }
  std::uint32_t spacing = 0;
  std::memcpy(&spacing, &style.lineSpacing, sizeof spacing);
  std::uint64_t font = 0;
  if (style.font) font = RasterCache::Hash(style.font->Bytes().data(), style.font->Bytes().size()) | 1;
  char head[160];
  std::snprintf(head, sizeof head, "size=%d wrap=%d align=%d spacing=%08x font=%016llx\n", std::clamp(style.size, 1, 512),
                style.wrap ? maxWidth : 0, int(style.alignment) % 3, spacing, static_cast<unsigned long long>(font));
  return std::string(head) + fonts + "\n" + text;
}

}  // namespace Vanto
