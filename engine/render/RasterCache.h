// Rasterisations of SVG textures kept on disk between runs, so that a start does not pay for
// rasterising the same picture at the same size again. Entries are keyed by the SVG's bytes and
// the pixel size; each carries a checksum, and one that is short, foreign or damaged is removed
// and made again. The cache lives in the app's cache directory and holds at most a budget of
// bytes (oldest entries go first); without a cache directory nothing is kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace Vanto::RasterCache {

// The stored rasterisation of `svg` asked for at width x height, if a sound one is there.
std::optional<PixelImage> Load(const std::vector<std::uint8_t>& svg, int width, int height);
// Keeps the rasterisation of `svg` asked for at width x height (the image may differ from that
// size by rounding); failures only cost the next start its time.
void Store(const std::vector<std::uint8_t>& svg, int width, int height, const PixelImage& image);

// The folder of the entries ("<cache>/rasters"), empty when the app has no cache directory.
std::string Directory();
// The byte budget of the folder (64 MiB unless set).
void SetBudget(std::uint64_t bytes);

// Removes the oldest files with `extension` in `dir` while they hold more than the budget
// (for other disk caches of drawn things, such as text blocks).
void PruneFolder(const std::string& dir, const std::string& extension);

// A 64-bit hash of bytes (keys, sources).
std::uint64_t Hash(const std::uint8_t* bytes, std::size_t size);
// A 64-bit checksum of stored pixels, cheaper than Hash (one multiply a word, on a shorter chain),
// that sees any change within one 8-byte word for certain (others with the odds of a 64-bit
// hash).
std::uint64_t Checksum(const std::uint8_t* bytes, std::size_t size);

}  // namespace Vanto::RasterCache
