// The SDL_Renderer device: uploads, render targets, the recorded window frame, SDL's copies.
#include "engine/platform/sdl/SdlRenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "engine/platform/sdl/SdlSoftBlend.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

// What a RenderTexture's backendHandle points at. The owner lets TargetFor tell its own handle
// from one another device made; a texture belongs to the renderer that created it, so a foreign
// handle is replaced, not used.
struct TargetHandle {
  SDL_Texture* texture;
  const void* owner;
};

// Clamping comes before scaling, so a value out of range cannot wrap round in the Uint8: 1.5 gives
// 255, -0.2 gives 0, and 0.5 gives 127.5, rounded to 128.
Uint8 Byte(float v) { return Uint8(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

}  // namespace

// CreateOffscreen may have built the surface over the memory in pixels, so the block is kept as a
// member beside it and must keep its address when moved. SDL and Texture receive raw pointers to
// exposed_ and gone_ here, which the destructor has to take back.
SdlRenderDevice::SdlRenderDevice(SDL_Renderer* renderer, bool owns, SDL_Surface* surface, LargeBlock pixels)
    : renderer_(renderer), owns_(owns), surface_(surface), surfacePixels_(std::move(pixels)), text_(std::make_unique<SdlText>(renderer)) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer_, &info);
  // info starts zeroed, so a failed query leaves a null name and no flags: the device is then
  // called "SDL renderer" and takes the non-software paths.
  name_ = std::string("SDL ") + (info.name ? info.name : "renderer");
  software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  SDL_AddEventWatch(&SdlRenderDevice::WatchEvents, exposed_.get());
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  Texture::AddGoneListener(gone_.get());
}

int SdlRenderDevice::WatchEvents(void* exposed, SDL_Event* e) {
  // A window shown again, resized or whose renderer lost its textures must be drawn anew.
  if ((e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_EXPOSED || e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                      e->window.event == SDL_WINDOWEVENT_SHOWN || e->window.event == SDL_WINDOWEVENT_RESTORED)) ||
      e->type == SDL_RENDER_TARGETS_RESET || e->type == SDL_RENDER_DEVICE_RESET)
    *static_cast<bool*>(exposed) = true;
  // SDL ignores what a watch returns; the event stays in the queue for whoever polls it.
  return 0;
}

// The order matters. The watch and the listener go first because they point at this object's
// state, then text and uploads while the renderer still exists, then the renderer, and last the
// surface it draws into. Without owns_, renderer and surface are left to the caller.
SdlRenderDevice::~SdlRenderDevice() {
  SDL_DelEventWatch(&SdlRenderDevice::WatchEvents, exposed_.get());
  Texture::RemoveGoneListener(gone_.get());
  *alive_ = false;
  text_.reset();
  for (auto& [k, u] : textures_)
    if (u.texture) SDL_DestroyTexture(u.texture);
  if (owns_) {
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }
}

// Builds a software renderer over an RGBA32 surface. Sizes below 1 become 1, so a 0 x 0 screen
// still yields a device. Returns null after logging when SDL refuses.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::CreateOffscreen(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  // The frame's memory comes in huge pages where it can: each frame is written whole, and a
  // start would otherwise take a page fault for every 4 KiB of it.
  LargeBlock pixels(std::size_t(width) * std::size_t(height) * 4);
  // The surface borrows the block when there is one and its row length, width * 4, fits in an int;
  // otherwise SDL allocates the pixels itself.
  SDL_Surface* surface = !pixels.empty() && width <= INT_MAX / 4
                             ? SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32)
                             : SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  // SDL_PREALLOC marks a surface whose pixels the caller supplied. Without it the block is unused
  // and is given back at once; with it the block has to outlive the surface.
  if (surface && !(surface->flags & SDL_PREALLOC)) pixels = LargeBlock();
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r) {
    Debug::LogError(std::string("The offscreen renderer could not be created: ") + SDL_GetError());
    // No device has taken the surface yet, so it is freed here.
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  return std::make_unique<SdlRenderDevice>(r, true, surface, std::move(pixels));
}

// Swaps the render system's device for an offscreen one of the platform's screen size. On false,
// with no render system or no renderer, the device in place stays.
bool SdlRenderDevice::InstallOffscreen(App& app) {
  auto* rs = app.GetSystem<RenderSystem>();
  if (!rs) return false;
  const DeviceInfo& d = app.GetPlatform().Device();
  auto dev = CreateOffscreen(d.screenWidth, d.screenHeight);
  if (!dev) return false;
  rs->SetDevice(std::move(dev));
  return true;
}

// Finds or makes the cached raster of a texture in one variant, at the size PixelsForScale picks
// for the scale. DrawNow holds one entry while it asks for another, so adding to the map must not
// move entries; they last until DropGoneTextures erases them.
SdlRenderDevice::Uploaded* SdlRenderDevice::TextureFor(Texture& texture, Variant variant, float scale, float* actualScale,
                                                       const std::uint8_t** pixelsOut, int* pixelWidth, Uploaded** entry) {
  float actual = 1;
  const PixelImage& img = texture.PixelsForScale(scale, &actual);
  if (actualScale) *actualScale = actual;
  if (pixelWidth) *pixelWidth = img.width;
  // The raster's width is part of the key, so one texture drawn at two sizes that need different
  // rasters has an entry for each.
  auto key = std::make_tuple(texture.Id(), int(variant), img.width);
  auto it = textures_.find(key);
  if (it == textures_.end()) {
    Uploaded u;
    // Plain entries keep no copy and use the texture's own image; the other variants are edited,
    // so they work on a copy.
    if (variant != Plain) {
      u.pixels.assign(img.rgba.begin(), img.rgba.end());
      for (std::size_t i = 0; i + 3 < u.pixels.size(); i += 4) {
        if (variant == Grey) {
          // Luminance with alpha left alone: pure red (255, 0, 0) gives 76.245, so 76 in all three
          // channels.
          auto l = Uint8(std::lround(0.299f * u.pixels[i] + 0.587f * u.pixels[i + 1] + 0.114f * u.pixels[i + 2]));
          u.pixels[i] = u.pixels[i + 1] = u.pixels[i + 2] = l;
        } else {
          // White with the picture's own alpha: a colour modulation then turns the silhouette into
          // exactly the outline's colour.
          u.pixels[i] = u.pixels[i + 1] = u.pixels[i + 2] = 255;
        }
      }
    }
    u.width = img.width;
    u.height = img.height;
    u.path = texture.Path();
    // Offscreen, most copies are done here from the pixels; the device texture (a second copy
    // of them) is made when a draw first needs SDL.
    if (!Offscreen()) DeviceTexture(u, variant == Plain ? img.rgba.data() : u.pixels.data());
    if (software_) {
      // The block map goes with the entry to the surface copies, and FlatOnSurface reads it to
      // find one-coloured areas.
      SoftBlend::Classify(variant == Plain ? img.rgba.data() : u.pixels.data(), img.width, img.height, u.blocks);
    } else {
      u.pixels = {};  // only the software path reads pixels back
    }
    it = textures_.emplace(key, std::move(u)).first;
  }
  if (entry) *entry = &it->second;
  // Null for a grey or silhouette raster whose copy was dropped above. DeviceTexture accepts that,
  // because it looks for an existing texture before it needs pixels.
  if (pixelsOut) *pixelsOut = variant == Plain ? img.rgba.data() : it->second.pixels.empty() ? nullptr : it->second.pixels.data();
  return &it->second;
}

// Makes the SDL texture at most once per entry. A failure is remembered in uploadFailed, so it is
// logged once and not tried again on each draw; the result is then null.
SDL_Texture* SdlRenderDevice::DeviceTexture(Uploaded& u, const std::uint8_t* pixels) {
  if (u.texture || u.uploadFailed || !pixels) return u.texture;
  u.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, u.width, u.height);
  if (!u.texture) {
    u.uploadFailed = true;
    Debug::LogError("Texture \"" + u.path + "\" could not be uploaded: " + SDL_GetError());
    return nullptr;
  }
  SDL_UpdateTexture(u.texture, nullptr, pixels, u.width * 4);
  SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
  return u.texture;
}

// Draws a turned or flipped picture straight into the surface's memory. False means nothing was
// drawn and the caller must go on to its next way, ending with SDL's own copy.
bool SdlRenderDevice::CopyExOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                                      SDL_FPoint center, float angle, bool flipX, bool flipY, Color mod) {
  // Only onto the offscreen surface itself, unclipped and unscaled.
  if (!pixels || !SurfaceDirect()) return false;
  const SoftBlend::BlockMap* blocks = entry ? &entry->blocks : nullptr;
  if (!SoftBlend::CopyEx(surface_, renderer_, pixels, pixelWidth, blocks, src, dst, center, angle, flipX, flipY, mod)) return false;
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::SurfaceCopyEx;
    // The step keeps pointers to the raster and its block map, not copies, so it can be replayed
    // only while the texture and its entry live.
    step.pixels = pixels;
    step.pixelWidth = pixelWidth;
    step.blocks = blocks;
    step.source = src;
    step.dest = dst;
    step.center = center;
    step.angle = angle;
    step.flip = SDL_RendererFlip((flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0));
    step.mod = mod;
    Note(std::move(step));
  }
  return true;
}

// The upright counterpart of CopyExOnSurface, with the same meaning of false. It takes no angle,
// centre or flip, so the caller must have ruled those out.
bool SdlRenderDevice::CopyNearOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                                        Color mod) {
  if (!pixels || !SurfaceDirect()) return false;
  const SoftBlend::BlockMap* blocks = entry ? &entry->blocks : nullptr;
  if (!SoftBlend::CopyNear(surface_, renderer_, pixels, pixelWidth, blocks, src, dst, mod)) return false;
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::SurfaceCopyNear;
    step.pixels = pixels;
    step.pixelWidth = pixelWidth;
    step.blocks = blocks;
    step.source = src;
    step.dest = dst;
    step.mod = mod;
    Note(std::move(step));
  }
  return true;
}

// Succeeds only when the block map shows the source rectangle to be a single texel value.
// Stretching such a picture needs no sampling, so that one value is blended over the whole
// destination.
bool SdlRenderDevice::FlatOnSurface(const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst, Color mod) {
  std::uint32_t texel = 0;
  if (!entry || !SurfaceDirect() || !SoftBlend::FlatSource(entry->blocks, src, &texel)) return false;
  SoftBlend::FlatCopy(surface_, renderer_, texel, dst, mod);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::SurfaceFlat;
    step.texel = texel;
    step.source = src;
    step.dest = dst;
    step.mod = mod;
    Note(std::move(step));
  }
  return true;
}

// Blends a text block's coverage in colour c without making a texture. A block without coverage
// returns false, and DrawTextNow then uses a tinted texture.
bool SdlRenderDevice::CoverageOnSurface(const SdlText::Block& b, const SDL_FRect& dst, SDL_Color c) {
  if (!SurfaceDirect() || b.coverage.empty()) return false;
  SoftBlend::Coverage(surface_, renderer_, b.coverage.data(), b.width, b.height, dst, c);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::SurfaceCoverage;
    step.pixels = b.coverage.data();
    step.pixelWidth = b.width;
    step.pixelHeight = b.height;
    step.dest = dst;
    step.colour = c;
    Note(std::move(step));
  }
  return true;
}

// True when a destination rectangle's coordinates are the surface's own pixels: no render texture
// is the target, scale is 1, there is no clip, and the viewport covers the whole surface.
// Otherwise writing to its memory would ignore state that SDL's copies honour.
bool SdlRenderDevice::SurfaceDirect() const {
  if (!software_ || !surface_ || current_ || surface_->format->format != SDL_PIXELFORMAT_RGBA32) return false;
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer_, &sx, &sy);
  SDL_Rect vp{};
  SDL_RenderGetViewport(renderer_, &vp);
  return sx == 1 && sy == 1 && !SDL_RenderIsClipEnabled(renderer_) && vp.x == 0 && vp.y == 0 && vp.w == surface_->w && vp.h == surface_->h;
}

// Chooses the format of tinted text textures so that their colour channels lie where the target's
// do.
std::uint32_t SdlRenderDevice::BlendFormat() const {
  // Render textures and the offscreen surface are RGBA32; a window's surface is usually
  // XRGB8888, whose colour masks ARGB8888 shares.
  if (current_ || surface_) return SDL_PIXELFORMAT_RGBA32;
  SDL_Window* window = SDL_RenderGetWindow(renderer_);
  std::uint32_t f = window ? SDL_GetWindowPixelFormat(window) : std::uint32_t(SDL_PIXELFORMAT_UNKNOWN);
  // The window format lacks alpha, which the text needs for blending, so the layout with the same
  // colour positions plus alpha is returned. With no window the format is unknown and falls
  // through to RGBA32.
  if (f == SDL_PIXELFORMAT_RGB888 || f == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_ARGB8888;
  if (f == SDL_PIXELFORMAT_BGR888 || f == SDL_PIXELFORMAT_ABGR8888) return SDL_PIXELFORMAT_ABGR8888;
  return SDL_PIXELFORMAT_RGBA32;
}

// Returns the SDL texture behind a render texture, made on first use. Null in gives null out,
// which SDL takes as the default target; null for a real render texture means creation failed.
SDL_Texture* SdlRenderDevice::TargetFor(RenderTexture* rt) {
  if (!rt) return nullptr;
  auto* h = static_cast<TargetHandle*>(rt->backendHandle.get());
  if (h && h->owner == this) return h->texture;
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, rt->Width(), rt->Height());
  if (!t) {
    Debug::LogError(std::string("A render texture could not be created: ") + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  // A new target starts clear: it may be shown before any camera drew into it.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  // Cleared only if the switch worked; otherwise the clear would wipe whatever target was still
  // bound.
  if (SDL_SetRenderTarget(renderer_, t) == 0) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
  }
  // This can run in the middle of drawing, when a render texture is first used as a source, so the
  // target that was bound comes back.
  SDL_SetRenderTarget(renderer_, previous);
  // The render texture may outlive this device. The deleter holds a weak reference, so it can see
  // that the device is gone without keeping anything of it alive; the handle itself is deleted
  // either way.
  std::weak_ptr<bool> alive = alive_;
  rt->backendHandle = std::shared_ptr<void>(new TargetHandle{t, this}, [alive](void* p) {
    auto* handle = static_cast<TargetHandle*>(p);
    // After the device is gone its renderer has destroyed the texture already.
    if (auto a = alive.lock(); a && *a) SDL_DestroyTexture(handle->texture);
    delete handle;
  });
  return t;
}

// Binds a target in SDL without touching current_. Blit and ReadPixels rely on that: they switch
// for a moment and return with ApplyTarget(current_).
void SdlRenderDevice::ApplyTarget(RenderTexture* rt) {
  SDL_Texture* t = rt ? TargetFor(rt) : nullptr;
  SDL_SetRenderTarget(renderer_, t);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::Target;
    step.texture = t;
    Note(std::move(step));
  }
}

void SdlRenderDevice::DropGoneTextures() {
  std::vector<std::uint64_t> ids;
  {
    // The lock covers only the swap, so the SDL textures are destroyed without holding up whoever
    // reports gone textures.
    std::lock_guard lock(gone_->mutex);
    ids.swap(gone_->ids);
  }
  // Entries are keyed (id, variant, width): a texture's entries are one run of the map.
  for (std::uint64_t id : ids) {
    // INT_MIN sorts before every variant and width. For id 7 the range runs from the first
    // possible key of 7 up to the first possible key of 8, so it holds all entries of 7 and
    // nothing else.
    auto from = textures_.lower_bound({id, INT_MIN, INT_MIN});
    auto to = textures_.lower_bound({id + 1, INT_MIN, INT_MIN});
    for (auto it = from; it != to; ++it)
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    textures_.erase(from, to);
  }
}

// Gone textures are dropped before anything is recorded or drawn, so no entry is erased between
// its lookup and its use in a frame.
void SdlRenderDevice::BeginFrame(int, int) {
  DropGoneTextures();
  current_ = nullptr;
  ApplyTarget(nullptr);
  // A window's frame is recorded first: one that draws exactly what the last did is not drawn
  // or presented again, so a still screen costs next to nothing. Offscreen frames always draw.
  recording_ = !surface_;
  drawsRenderTexture_ = false;
  commands_.clear();
}

// Draws what was recorded, in order, and ends recording: the rest of the frame goes straight to
// SDL. Further calls in the same frame return at once.
void SdlRenderDevice::Play() {
  if (!recording_) return;
  recording_ = false;
  // A frame played midway may go on with draws that are in no list, so it must not serve for
  // comparison. EndFrame fills shown_ again when the frame was recorded to its end.
  shown_.clear();
  for (const Command& c : commands_) {
    if (c.kind == Command::Clear) ClearNow(c.quad.color);
    else if (c.kind == Command::Fill) FillNow(c.quad.dest, c.quad.color);
    else if (c.kind == Command::Quad) DrawNow(c.quad, c.look);
    else DrawTextNow(c.text);
  }
  commands_.clear();
}

// Equal means drawing the same thing, so only the fields its kind uses are compared. Floats are
// compared exactly: the smallest change costs a redraw, but none is missed.
bool SdlRenderDevice::Command::operator==(const Command& o) const {
  auto same = [](const Rect& a, const Rect& b) { return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height; };
  auto sameColour = [](Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  if (kind != o.kind || !sameColour(quad.color, o.quad.color)) return false;
  if (kind == Clear) return true;
  if (kind == Fill) return same(quad.dest, o.quad.dest);
  if (kind == Quad)
    return textureId == o.textureId && same(quad.source, o.quad.source) && same(quad.dest, o.quad.dest) &&
           quad.center.x == o.quad.center.x && quad.center.y == o.quad.center.y && quad.angle == o.quad.angle &&
           quad.flipX == o.quad.flipX && quad.flipY == o.quad.flipY && look.grey == o.look.grey &&
           look.outline == o.look.outline && sameColour(look.outlineColour, o.look.outlineColour) &&
           look.outlineSpread == o.look.outlineSpread;
  // Fonts are compared by id, with 0 standing for no font.
  const TextStyle &a = text.style, &b = o.text.style;
  return text.text == o.text.text && same(text.box, o.text.box) && sameColour(text.color, o.text.color) &&
         (a.font ? a.font->Id() : 0) == (b.font ? b.font->Id() : 0) && a.size == b.size && a.alignment == b.alignment &&
         a.wrap == b.wrap && a.lineSpacing == b.lineSpacing;
}

// While recording, BeginFrame has already bound the window, so a null target needs no SDL call.
void SdlRenderDevice::SetTarget(RenderTexture* target) {
  // Render textures keep their pixels from frame to frame: drawing into one is never skipped.
  if (target) Play();
  current_ = target;
  if (!recording_) ApplyTarget(target);
}

void SdlRenderDevice::Clear(Color c) {
  if (!recording_) return ClearNow(c);
  Command cmd;
  cmd.kind = Command::Clear;
  cmd.quad.color = c;
  commands_.push_back(std::move(cmd));
}

void SdlRenderDevice::Fill(Rect area, Color c) {
  // Empty and negative areas are dropped before recording, so they cannot make two frames differ.
  if (area.width <= 0 || area.height <= 0) return;
  if (!recording_) return FillNow(area, c);
  Command cmd;
  cmd.kind = Command::Fill;
  cmd.quad.dest = area;
  cmd.quad.color = c;
  commands_.push_back(std::move(cmd));
}

void SdlRenderDevice::FillNow(Rect area, Color c) {
  // Whole pixels, so two fills that meet leave no seam.
  int x0 = int(std::lround(area.x)), y0 = int(std::lround(area.y));
  // The edges are rounded, not the size. A fill from 10.4 to 20.7 covers 10 to 21, and a neighbour
  // starting at 20.7 starts at 21. A sliver from 0.6 to 0.9 rounds to no width and is skipped.
  SDL_Rect r{x0, y0, int(std::lround(area.x + area.width)) - x0, int(std::lround(area.y + area.height)) - y0};
  if (r.w <= 0 || r.h <= 0) return;
  // A fill replaces pixels, alpha included. Blending is set back afterwards because the
  // constructor chose it as the renderer's standing mode.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderFillRect(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::Fill;
    step.area = r;
    step.colour = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    Note(std::move(step));
  }
}

void SdlRenderDevice::ClearNow(Color c) {
  SDL_SetRenderDrawColor(renderer_, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a));
  SDL_RenderClear(renderer_);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::Clear;
    step.colour = {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    Note(std::move(step));
  }
}

// Copies what the draw needs out of the material, so a recorded command keeps its look if the
// material changes before Play, and two frames can be compared by value. No material gives the
// default look.
SdlRenderDevice::Look SdlRenderDevice::LookOf(const Material* m) {
  Look l;
  if (!m) return l;
  l.grey = m->DrawsGrey();
  l.outline = m->DrawsOutline();
  if (l.outline) {
    l.outlineColour = m->GetColor("_OutLineColor", Color::Black());
    l.outlineSpread = m->GetFloat("_OutLineSpread", 0.007f);
  }
  return l;
}

void SdlRenderDevice::Draw(const DrawQuad& q) {
  // The size checks also protect DrawNow, which divides by the source's width.
  if (!q.texture || q.source.width <= 0 || q.source.height <= 0) return;
  if (!recording_) return DrawNow(q, LookOf(q.material));
  Command c;
  c.kind = Command::Quad;
  c.quad = q;
  // The look now holds what matters, so no material pointer is kept. The texture pointer is, and
  // must stay valid until Play.
  c.quad.material = nullptr;
  c.look = LookOf(q.material);
  c.textureId = q.texture->Id();
  // What a render texture shows may change while its draw stays the same.
  if (q.texture->RenderSource()) drawsRenderTexture_ = true;
  commands_.push_back(std::move(c));
}

void SdlRenderDevice::DrawRenderTextureNow(const DrawQuad& q, RenderTexture& rt) {
  // A target is never its own source.
  if (&rt == current_) return;
  SDL_Texture* tex = TargetFor(&rt);
  if (!tex) return;
  SDL_Rect src{int(std::lround(q.source.x)), int(std::lround(q.source.y)), std::max(1, int(std::lround(q.source.width))),
               std::max(1, int(std::lround(q.source.height)))};
  SDL_FRect dst{q.dest.x, q.dest.y, q.dest.width, q.dest.height};
  SDL_FPoint center{q.center.x, q.center.y};
  auto flip = SDL_RendererFlip((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
  // Modulation is state of the texture, not of the copy, so it is set back to white below; a later
  // user of this target would otherwise inherit the tint.
  SDL_SetTextureColorMod(tex, Byte(q.color.r), Byte(q.color.g), Byte(q.color.b));
  SDL_SetTextureAlphaMod(tex, Byte(q.color.a));
  SDL_RenderCopyExF(renderer_, tex, &src, &dst, double(q.angle), &center, flip);
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  NoteCopy(tex, &src, &dst, double(q.angle), center, flip, {Byte(q.color.r), Byte(q.color.g), Byte(q.color.b), Byte(q.color.a)},
           SDL_BLENDMODE_BLEND);
}

// Draws one quad: picks the raster, maps the source to its pixels, fits the destination to it,
// then draws the outline, if there is one, under the picture.
void SdlRenderDevice::DrawNow(const DrawQuad& q, const Look& look) {
  if (RenderTexture* rt = q.texture->RenderSource()) return DrawRenderTextureNow(q, *rt);
  // Drawn pixels per source unit: a source 100 wide drawn 150 wide asks for a raster at 1.5. Only
  // the width decides.
  float scale = q.dest.width / q.source.width;
  bool grey = look.grey;
  float actual = 1;
  const std::uint8_t* pixels = nullptr;
  int pixelWidth = 0;
  Uploaded* entry = TextureFor(*q.texture, grey ? Grey : Plain, scale, &actual, &pixels, &pixelWidth);
  if (entry->uploadFailed) return;
  // The source is given in the picture's own units and the raster is actual times that size: at 2,
  // x 10 and width 20 become 20 and 40. At least one pixel is kept.
  SDL_Rect src{int(std::lround(q.source.x * actual)), int(std::lround(q.source.y * actual)),
               std::max(1, int(std::lround(q.source.width * actual))), std::max(1, int(std::lround(q.source.height * actual)))};
  SDL_FRect dst{q.dest.x, q.dest.y, q.dest.width, q.dest.height};
  SDL_FPoint center{q.center.x, q.center.y};
  // The raster's size is rounded on its own (a picture 440 high at 0.8458 may be 371 rows, its
  // rectangle 372): never read past its edge. As SDL clips a source rectangle, the part cut
  // off is cut from the drawn rectangle too (on the other side when flipped).
  if (entry->width > 0 && entry->height > 0 && (src.x + src.w > entry->width || src.y + src.h > entry->height)) {
    src.x = std::min(src.x, entry->width - 1);
    src.y = std::min(src.y, entry->height - 1);
    // The start was clamped to the last column and row first, so w and h are at least 1.
    const int w = std::min(src.w, entry->width - src.x), h = std::min(src.h, entry->height - src.y);
    // The same share is cut from the destination. With 372 source rows, 371 available and 372
    // drawn, cutH is 1 and 371 are drawn.
    const float cutW = dst.w * float(src.w - w) / float(src.w), cutH = dst.h * float(src.h - h) / float(src.h);
    // When the start of the rectangle moves, the centre, which is relative to it, moves back by as
    // much, so the point of rotation stays put on screen.
    if (q.flipX) dst.x += cutW, center.x -= cutW;
    if (q.flipY) dst.y += cutH, center.y -= cutH;
    dst.w -= cutW;
    dst.h -= cutH;
    src.w = w;
    src.h = h;
  }
  // A size within half a pixel of the raster's is drawn at the raster's size, about the same
  // centre: the software renderer truncates sizes (269.99998 becomes 269) and then copies
  // through a filtered stretch with temporary surfaces instead of a plain blend.
  if (std::fabs(dst.w - float(src.w)) < 0.5f && std::fabs(dst.h - float(src.h)) < 0.5f) {
    // The shift keeps dst.x + center.x unchanged. Drawn 100.4 wide about 50.2 with a raster of
    // 100, x grows by 0.2 and the centre becomes 50. The division is sound: src.w is at least 1,
    // so dst.w is above 0.5 here.
    float kx = float(src.w) / dst.w, ky = float(src.h) / dst.h;
    dst.x += center.x - center.x * kx;
    dst.y += center.y - center.y * ky;
    center.x *= kx;
    center.y *= ky;
    dst.w = float(src.w);
    dst.h = float(src.h);
  }
  auto flip = SDL_RendererFlip((q.flipX ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY ? SDL_FLIP_VERTICAL : 0));
  // Whole turns count as upright, so an angle of 360 or -720 still gets the cheaper copies.
  bool transformed = flip != SDL_FLIP_NONE || std::fmod(q.angle, 360.0f) != 0;
  // Tries the direct surface copies first and SDL last; each attempt that fails has drawn nothing.
  // pixelWidth serves the silhouette too, since the same texture at the same scale gives the same
  // raster.
  auto copy = [&](Uploaded* from, const std::uint8_t* pixels, const SDL_FRect& to, Color mod) {
    if (transformed && CopyExOnSurface(pixels, pixelWidth, from, src, to, center, q.angle, q.flipX, q.flipY, mod)) return;
    // 1:1, or a raster within a pixel of the drawn size (an SVG rasterised for this size keeps
    // its aspect, the layout may not): nearest pixels, instead of a filtered stretch.
    if (!transformed && CopyNearOnSurface(pixels, pixelWidth, from, src, to, mod)) return;
    // A stretched picture of one colour (a panel's middle, a shade over the screen).
    if (!transformed && FlatOnSurface(from, src, to, mod)) return;
    SDL_Texture* tex = DeviceTexture(*from, pixels);
    if (!tex) return;
    SDL_SetTextureColorMod(tex, Byte(mod.r), Byte(mod.g), Byte(mod.b));
    SDL_SetTextureAlphaMod(tex, Byte(mod.a));
    SDL_RenderCopyExF(renderer_, tex, &src, &to, double(q.angle), &center, flip);
    NoteCopy(tex, &src, &to, double(q.angle), center, flip, {Byte(mod.r), Byte(mod.g), Byte(mod.b), Byte(mod.a)}, SDL_BLENDMODE_BLEND);
  };
  // The outline is eight shifted silhouettes drawn before the picture, which then covers their
  // middle.
  if (look.outline) {
    float actualS = 1;
    const std::uint8_t* silhouette = nullptr;
    if (Uploaded* s = TextureFor(*q.texture, Silhouette, scale, &actualS, &silhouette); !s->uploadFailed) {
      Color oc = look.outlineColour;
      // The outline fades together with the sprite.
      oc.a *= q.color.a;
      // The spread is a share of the drawn width: 0.007 of 200 pixels is 1.4. Below one pixel it
      // is raised to 1 so the outline does not vanish on small sprites.
      float spread = std::max(1.0f, look.outlineSpread * q.dest.width);
      // The diagonals use 0.7071 so that all eight copies lie at the same distance.
      static const float dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0.7071f, 0.7071f}, {-0.7071f, 0.7071f}, {0.7071f, -0.7071f}, {-0.7071f, -0.7071f}};
      for (auto& d : dirs) copy(s, silhouette, {dst.x + d[0] * spread, dst.y + d[1] * spread, dst.w, dst.h}, oc);
    }
  }
  // Grey applies to the tinted picture: a tint must not colour a greyed sprite again. The
  // grey raster holds the texture's luminance; the tint adds its own luminance (exact for the
  // white sprites that UI tints, close for coloured ones).
  Color mod = q.color;
  if (grey) {
    // A pure red tint becomes 0.299 in all three channels: it darkens the grey picture without
    // colouring it.
    float l = 0.299f * mod.r + 0.587f * mod.g + 0.114f * mod.b;
    mod = {l, l, l, mod.a};
  }
  copy(entry, pixels, dst, mod);
}

void SdlRenderDevice::DrawText(const TextDraw& t) {
  if (!recording_) return DrawTextNow(t);
  Command c;
  c.kind = Command::Text;
  c.text = t;
  commands_.push_back(std::move(c));
}

void SdlRenderDevice::DrawTextNow(const TextDraw& t) {
  // A width of 0 stands for no wrapping here and in MeasureText, so both must follow the same rule
  // for measured and drawn text to agree.
  int maxWidth = t.style.wrap ? int(std::floor(t.box.width)) : 0;
  const SdlText::Block* b = text_->Get(t.text, t.style, maxWidth);
  if (!b) return;
  // Alignment counts row by row through a 3 x 3 grid: 5 gives h 2 and v 1, right and middle. Half
  // of h is the share of free space placed before the text, so a block 40 wide in a box of 100
  // shifts by 60.
  int h = int(t.style.alignment) % 3, v = int(t.style.alignment) / 3;
  SDL_FRect dst{t.box.x + (t.box.width - float(b->width)) * float(h) / 2, t.box.y + (t.box.height - float(b->height)) * float(v) / 2,
                float(b->width), float(b->height)};
  // On whole pixels the text is copied 1:1 and is not blurred by filtering.
  dst.x = std::round(dst.x);
  dst.y = std::round(dst.y);
  if (software_) {
    SDL_Color c{Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), Byte(t.color.a)};
    if (CoverageOnSurface(*b, dst, c)) return;
    // The colour is already in this texture, so it is copied with a white modulation. If it cannot
    // be made, the text is left out.
    if (SDL_Texture* tinted = text_->Tinted(*b, c, BlendFormat())) {
      SDL_RenderCopyF(renderer_, tinted, nullptr, &dst);
      NoteCopy(tinted, nullptr, &dst, 0, {}, SDL_FLIP_NONE, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
    }
    return;
  }
  // The block's texture is shared by draws in different colours; each draw sets its own modulation
  // first, so nothing is reset afterwards.
  SDL_SetTextureColorMod(b->texture, Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
  SDL_SetTextureAlphaMod(b->texture, Byte(t.color.a));
  SDL_RenderCopyF(renderer_, b->texture, nullptr, &dst);
  NoteCopy(b->texture, nullptr, &dst, 0, {}, SDL_FLIP_NONE, {Byte(t.color.r), Byte(t.color.g), Byte(t.color.b), Byte(t.color.a)},
           SDL_BLENDMODE_BLEND);
}

Vector2 SdlRenderDevice::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) {
  return text_->Measure(text, style, style.wrap ? int(maxWidth) : 0);
}

void SdlRenderDevice::Blit(RenderTexture* src, RenderTexture* dst, const Material*, int) {
  // Recorded draws come before the copy in the frame's order, so they must reach the window first.
  Play();
  // The effect programs are not built yet: every pass copies.
  SDL_Texture* s = TargetFor(src);
  if (!s) return;
  ApplyTarget(dst);
  // Blending is off so that the source's alpha is copied too instead of mixing with the old
  // content. It is restored because TargetFor set it once, at creation, and later draws count on
  // it.
  SDL_SetTextureBlendMode(s, SDL_BLENDMODE_NONE);
  SDL_SetTextureColorMod(s, 255, 255, 255);
  SDL_SetTextureAlphaMod(s, 255);
  SDL_RenderCopy(renderer_, s, nullptr, nullptr);
  SDL_SetTextureBlendMode(s, SDL_BLENDMODE_BLEND);
  NoteCopy(s, nullptr, nullptr, 0, {}, SDL_FLIP_NONE, {255, 255, 255, 255}, SDL_BLENDMODE_NONE);
  ApplyTarget(current_);
}

// Plays the recorded commands first so the picture includes them. A render texture not drawn into
// yet is created here and reads as clear; null reads the default target at the renderer's output
// size.
std::optional<PixelImage> SdlRenderDevice::ReadPixels(RenderTexture* target) {
  Play();
  if (target && !TargetFor(target)) return std::nullopt;
  ApplyTarget(target);
  int w = 0, h = 0;
  if (target) {
    w = target->Width();
    h = target->Height();
  } else {
    SDL_GetRendererOutputSize(renderer_, &w, &h);
  }
  PixelImage img(w, h);
  int rc = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4);
  // The target is restored before the result is checked, so a failed read does not leave the wrong
  // one bound.
  ApplyTarget(current_);
  if (rc != 0) {
    Debug::LogError(std::string("Reading pixels failed: ") + SDL_GetError());
    return std::nullopt;
  }
  return img;
}

// Ends the frame by presenting it, or by skipping it when the recording equals the last one shown.
void SdlRenderDevice::EndFrame() {
  if (recording_) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Equal commands are not enough: the window must not have been exposed or reset, its size must
    // be unchanged, and no render texture may be involved, as its content can differ behind the
    // same draw.
    bool same = !*exposed_ && !drawsRenderTexture_ && w == shownWidth_ && h == shownHeight_ && commands_ == shown_;
    *exposed_ = false;
    shownWidth_ = w;
    shownHeight_ = h;
    if (same) {
      commands_.clear();
      recording_ = false;
      ++framesSkipped_;
      // The text cache is told of the frame's end on both paths, also when nothing was drawn.
      text_->EndFrame();
      return;
    }
    // Copied before Play, which empties both commands_ and shown_.
    std::vector<Command> frame = commands_;
    Play();
    shown_ = std::move(frame);
  } else {
    // Part of this frame may have been drawn without being recorded, so the next one has nothing
    // to be compared with and is drawn.
    shown_.clear();
  }
  ApplyTarget(nullptr);
  SDL_RenderPresent(renderer_);
  if (capture_) {
    PlainStep step;
    step.kind = PlainStep::Present;
    Note(std::move(step));
  }
  text_->EndFrame();
}

// Records one SDL copy while capturing. A null rectangle means the whole texture or target to SDL,
// so its absence is kept as a flag instead of an empty rectangle.
void SdlRenderDevice::NoteCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle, SDL_FPoint center,
                               SDL_RendererFlip flip, SDL_Color mod, SDL_BlendMode blend) {
  if (!capture_) return;
  PlainStep step;
  step.kind = PlainStep::Copy;
  step.texture = texture;
  step.hasSource = src != nullptr;
  if (src) step.source = *src;
  step.hasDest = dst != nullptr;
  if (dst) step.dest = *dst;
  step.angle = angle;
  step.center = center;
  step.flip = flip;
  step.colour = mod;
  step.blend = blend;
  Note(std::move(step));
}

// Calling this in a recorded frame ends the recording, so EndFrame presents that frame even if it
// looks like the last.
SDL_Renderer* SdlRenderDevice::Sdl() {
  // Whoever draws with the renderer directly needs what was recorded drawn first.
  Play();
  return renderer_;
}

}  // namespace Vanto
