// SVG textures: their size read from the document without rasterising, and the disk cache of
// their rasterisations (used when sound, made again when damaged, kept within its budget).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/core/Files.h"
#include "engine/render/RasterCache.h"
#include "engine/render/Sprite.h"
#include "tests/engine/render/RenderTestSupport.h"

using namespace Vanto;
using VantoTest::At;
using VantoTest::Rgb;

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(SvgSize, DeclaredSizeIsReadWithoutRasterising) {
  struct Case {
    const char* svg;
    std::optional<std::pair<int, int>> size;
  };
  const Case cases[] = {
      {R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="1136"><rect/></svg>)", {{640, 1136}}},
      {R"(<?xml version="1.0"?><!-- art --><!DOCTYPE svg><svg width='20px' height = "10px"/>)", {{20, 10}}},
      {R"(<svg viewBox="0 0 120,200"><rect/></svg>)", {{120, 200}}},
      {R"(<svg width="50" viewBox="0 0 120 200"></svg>)", {{50, 200}}},
      {R"(<svg width="64" height="64" viewBox="0 0 32 32"></svg>)", {{64, 64}}},
      // Left to the rasteriser: other units, fractions, no size at all, not an SVG document.
      {R"(<svg width="10mm" height="10mm"></svg>)", std::nullopt},
      {R"(<svg width="100%" height="100%" viewBox="0 0 10 10"></svg>)", std::nullopt},
      {R"(<svg width="10.5" height="10"></svg>)", std::nullopt},
      {R"(<svg><rect width="5" height="5"/></svg>)", std::nullopt},
      {R"(<svgx width="5" height="5"/>)", std::nullopt},
      {R"(<html><svg width="5" height="5"/></html>)", std::nullopt},
      {R"(<svg width="5" height="5)", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Texture::SvgDeclaredSize(Bytes(c.svg)), c.size) << c.svg;
}

// The size read must be the size the rasteriser gives, for every picture of the game.
TEST(SvgSize, GameArtDeclaresTheSizeItRasterisesAt) {
  VantoTest::TestAppOptions options;
  options.useGameContent = true;
  VantoTest::TestApp app(options);
  int checked = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app.app().GetPlatform().ContentRoot())) {
    if (entry.path().extension() != ".svg") continue;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(Files::ReadWhole(entry.path().string(), bytes), 0);
    auto declared = Texture::SvgDeclaredSize(bytes);
    ASSERT_TRUE(declared) << entry.path();
    std::string error;
    auto raster = GetImageCodec().decodeSvg(bytes, 0, 0, error);
    ASSERT_TRUE(raster) << entry.path() << ": " << error;
    EXPECT_EQ(*declared, std::make_pair(raster->width, raster->height)) << entry.path();
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

class RasterCacheFiles : public ::testing::Test {
protected:
  static constexpr const char* kDot =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"><rect width="20" height="20" fill="#ffffff"/></svg>)";

  // A new app on the shared cache directory draws the white square at its own size and
  // returns the colour at its centre.
  Rgb DrawDot() {
    VantoTest::PixelApp p(200, 200, cache.Str());
    p.t.content().Write("Sprites/Dot.svg", kDot);
    p.AddCamera(1);
    p.AddSprite("Sprites/Dot", {0, 0, 0});
    return At(p.Frame(), 100, 100);
  }
  std::filesystem::path Entry() const {
    for (const auto& e : std::filesystem::directory_iterator(cache.Path() / "rasters"))
      if (e.path().extension() == ".raster") return e.path();
    return {};
  }
  // Stores a red picture under the white square's key, so a draw shows whether it came from
  // the cache.
  void PlantRedEntry() {
    VantoTest::TestApp app([&] {
      VantoTest::TestAppOptions o;
      o.cacheDir = cache.Str();
      return o;
    }());
    PixelImage red(20, 20);
    for (std::size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
    RasterCache::Store(Bytes(kDot), 20, 20, red);
  }

  VantoTest::TempDir cache;
};

TEST_F(RasterCacheFiles, ASoundEntryIsDrawnInsteadOfRasterising) {
  EXPECT_EQ(DrawDot(), (Rgb{255, 255, 255}));
  ASSERT_FALSE(Entry().empty()) << "the first draw keeps its raster";
  PlantRedEntry();
  EXPECT_EQ(DrawDot(), (Rgb{255, 0, 0})) << "a later start reads the cache";
}

// A loaded entry's pixels are a view of the mapped file; writing to them copies them first.
TEST_F(RasterCacheFiles, LoadedPixelsAreAViewThatCopiesOnWrite) {
  VantoTest::TestAppOptions o;
  o.cacheDir = cache.Str();
  VantoTest::TestApp app(o);
  PixelImage red(20, 20);
  for (std::size_t i = 0; i < red.rgba.size(); i += 4) red.rgba[i] = red.rgba[i + 3] = 255;
  RasterCache::Store(Bytes(kDot), 20, 20, red);
  auto loaded = RasterCache::Load(Bytes(kDot), 20, 20);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->rgba.IsView());
  EXPECT_EQ(std::vector<std::uint8_t>(loaded->rgba.begin(), loaded->rgba.end()),
            std::vector<std::uint8_t>(std::as_const(red).rgba.begin(), std::as_const(red).rgba.end()));
  PixelImage changed = *loaded;
  changed.rgba[0] = 7;
  EXPECT_FALSE(changed.rgba.IsView());
  EXPECT_EQ(std::as_const(*loaded).rgba[0], 255) << "the view is untouched";
  const auto again = RasterCache::Load(Bytes(kDot), 20, 20);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->rgba[0], 255) << "and so is the file";
}

TEST_F(RasterCacheFiles, ADamagedEntryIsRemovedAndMadeAgain) {
  struct Damage {
    const char* name;
    void (*apply)(const std::filesystem::path&);
  };
  const Damage damages[] = {
      {"truncated", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, std::filesystem::file_size(p) - 7); }},
      {"a pixel byte flipped",
       [](const std::filesystem::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(100);
         f.put('\x5a');
       }},
      {"another format version",
       [](const std::filesystem::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4);
         f.put('\x09');
       }},
      {"empty", [](const std::filesystem::path& p) { std::filesystem::resize_file(p, 0); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    PlantRedEntry();
    std::filesystem::path entry = Entry();
    ASSERT_FALSE(entry.empty());
    d.apply(entry);
    Debug::ClearCaptured();
    EXPECT_EQ(DrawDot(), (Rgb{255, 255, 255})) << "rasterised again";
    EXPECT_TRUE(Debug::Contains("is damaged", LogLevel::Warning));
    // The entry made again is sound: the next start draws from it without a warning.
    EXPECT_EQ(DrawDot(), (Rgb{255, 255, 255}));
    EXPECT_FALSE(Debug::Contains("is damaged", LogLevel::Warning));
  }
  // An entry of an earlier format is not damage: it is made again without a warning.
  PlantRedEntry();
  {
    std::fstream f(Entry(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4);
    f.put('\x01');
  }
  Debug::ClearCaptured();
  EXPECT_EQ(DrawDot(), (Rgb{255, 255, 255}));
  EXPECT_FALSE(Debug::Contains("is damaged", LogLevel::Warning));
}

TEST_F(RasterCacheFiles, TheOldestEntriesGoWhenTheBudgetIsExceeded) {
  VantoTest::TestAppOptions o;
  o.cacheDir = cache.Str();
  VantoTest::TestApp app(o);
  const std::uint64_t entryBytes = 32 + 64 * 64 * 4;
  RasterCache::SetBudget(2 * entryBytes);
  for (int i = 0; i < 3; ++i) {
    RasterCache::Store(Bytes(std::string(kDot) + std::to_string(i)), 64, 64, PixelImage(64, 64));
    // Distinct times, oldest first.
    for (const auto& e : std::filesystem::directory_iterator(cache.Path() / "rasters"))
      std::filesystem::last_write_time(e.path(), std::filesystem::last_write_time(e.path()) - std::chrono::seconds(10));
  }
  RasterCache::SetBudget(64ull << 20);
  EXPECT_FALSE(RasterCache::Load(Bytes(std::string(kDot) + "0"), 64, 64)) << "the oldest is gone";
  EXPECT_TRUE(RasterCache::Load(Bytes(std::string(kDot) + "1"), 64, 64));
  EXPECT_TRUE(RasterCache::Load(Bytes(std::string(kDot) + "2"), 64, 64));
}

TEST(RasterCache, WithoutACacheDirectoryNothingIsWritten) {
  VantoTest::TestApp app;
  RasterCache::Store(Bytes("<svg width='2' height='2'/>"), 2, 2, PixelImage(2, 2));
  EXPECT_EQ(RasterCache::Directory(), "");
  EXPECT_FALSE(RasterCache::Load(Bytes("<svg width='2' height='2'/>"), 2, 2));
}

}  // namespace
