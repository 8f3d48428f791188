// The software renderer's pixel kernels: per-block classes of a picture's texels, and copies
// that blend straight into the memory of an RGBA32 surface. No renderer state: the device
// decides when a kernel applies.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace Vanto::SoftBlend {

// kOpaque: every texel opaque, colours vary.
enum BlockKind : std::uint8_t { kMixed, kTransparent, kFlat, kOpaque };

// Per 8 x 8 texels (with the next row and column), whether all are transparent, all one
// colour, or mixed, so a filtered copy reads no texels for most.
struct BlockMap {
  int blocksWide = 0;
  std::vector<std::uint8_t> kind;
  std::vector<std::uint32_t> colour;
  // Per row of blocks, the runs of blocks a nearest copy treats alike, left to right: each the
  // end of the run (in blocks) << 2 | its CopyClass. Row `by`'s are runs[rowRuns[by]] up to
  // runs[rowRuns[by + 1]]; a row of a picture is walked by its runs, not by its blocks.
  std::vector<std::uint32_t> runs;
  std::vector<std::uint32_t> rowRuns;
};
// How a nearest copy draws a block's texels.
enum CopyClass : std::uint8_t { kSkip, kCopyWhole, kBlend };

// The classes of RGBA pixels `width` x `height`.
void Classify(const std::uint8_t* rgba, int width, int height, BlockMap& out);

// Each kernel first flushes `flushFirst` (the renderer whose queued draws lie under this one)
// when it is about to write. `pixels` are RGBA, `pixelWidth` wide; `blocks` may be null.

// A rotated or flipped copy, 1:1 and filtered, with the sampling rule and whole-pixel
// placement of SDL's own rotated copy; false when it does not apply (not 1:1).
bool CopyEx(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
            const SDL_Rect& src, const SDL_FRect& dst, SDL_FPoint center, float angle, bool flipX, bool flipY, Color mod);
// A copy within a pixel of 1:1, by nearest pixels (a tinted 1:1 copy with SDL's own modulated
// arithmetic); false when it does not apply.
bool CopyNear(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* pixels, int pixelWidth, const BlockMap* blocks,
              const SDL_Rect& src, const SDL_FRect& dst, Color mod);
// Whether the texels of `src` are one colour (`texel`, RGBA), by the block classes.
bool FlatSource(const BlockMap& blocks, const SDL_Rect& src, std::uint32_t* texel);
// An unrotated copy of a source of one colour, stretched: the pixels SDL's stretched copy gives
// (every pixel of the whole-pixel target rectangle the colour, modulated and blended as SDL's
// blit does), without its temporary surfaces and filtering.
void FlatCopy(SDL_Surface* surface, SDL_Renderer* flushFirst, std::uint32_t texel, const SDL_FRect& dst, Color mod);
// Coverage (`width` x `height` alpha bytes) in one colour, blended as SDL blends the tinted
// copy of it.
void Coverage(SDL_Surface* surface, SDL_Renderer* flushFirst, const std::uint8_t* coverage, int width, int height, const SDL_FRect& dst,
              SDL_Color color);

}  // namespace Vanto::SoftBlend
