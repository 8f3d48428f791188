// The render device on SDL_Renderer: textures uploaded once per size and variant (grey and
// silhouette variants for the grey and outline programs are made from the pixels and cached),
// render textures as SDL target textures, text through SdlText. It draws into a window's
// renderer or, headless, into an offscreen surface with the software renderer.
#pragma once

#include <SDL.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

#include "engine/core/LargeBlock.h"
#include "engine/platform/sdl/SdlSoftBlend.h"
#include "engine/platform/sdl/SdlText.h"
#include "engine/render/RenderDevice.h"

namespace Vanto {

class App;

class SdlRenderDevice : public RenderDevice {
public:
  // Draws with `renderer`, owned when `owns` (and `surface` with it).
  // `pixels`, when given, is the memory of `surface`, freed after it.
  SdlRenderDevice(SDL_Renderer* renderer, bool owns, SDL_Surface* surface = nullptr, LargeBlock pixels = {});
  ~SdlRenderDevice() override;
  // A software renderer on an offscreen surface of that size; null (logged) on failure.
  static std::unique_ptr<SdlRenderDevice> CreateOffscreen(int width, int height);
  // Puts an offscreen device of the screen's size into the app's render system.
  static bool InstallOffscreen(App& app);

  std::string Name() const override { return name_; }
  void BeginFrame(int screenWidth, int screenHeight) override;
  void SetTarget(RenderTexture* target) override;
  void Clear(Color color) override;
  void Fill(Rect area, Color color) override;
  void Draw(const DrawQuad& quad) override;
  void DrawText(const TextDraw& text) override;
  Vector2 MeasureText(const std::string& text, const TextStyle& style, float maxWidth) override;
  void Blit(RenderTexture* src, RenderTexture* dst, const Material* material, int pass) override;
  std::optional<PixelImage> ReadPixels(RenderTexture* target) override;
  void EndFrame() override;

  // The renderer, for drawing with it directly (what the device recorded is drawn first).
  SDL_Renderer* Sdl();
  // Window frames that drew the same as the one before and were not drawn again.
  std::uint64_t FramesSkipped() const { return framesSkipped_; }
  SdlText& Text() { return *text_; }
  std::size_t CachedTextures() const { return textures_.size(); }

  // One step of a frame as it reaches the pixels: an SDL call with the state it is made in, or
  // one of the device's own blends onto the offscreen surface. A frame's steps drawn again in
  // order into the same renderer give the same pixels, with none of the engine's work.
  struct PlainStep {
    enum Kind : std::uint8_t { Target, Clear, Fill, Copy, Geometry, SurfaceCopyEx, SurfaceCopyNear, SurfaceFlat, SurfaceCoverage, Present };
    Kind kind = Clear;
    SDL_Texture* texture = nullptr;        // Target: the target (null: the screen); Copy: the source
    const std::uint8_t* pixels = nullptr;  // surface blends: RGBA pixels, or a text's coverage
    int pixelWidth = 0, pixelHeight = 0;
    const SoftBlend::BlockMap* blocks = nullptr;
    std::uint32_t texel = 0;  // SurfaceFlat: the source's one colour
    bool hasSource = true, hasDest = true;  // Copy: false for the whole texture, the whole target
    SDL_Rect source{};
    SDL_FRect dest{};
    SDL_Rect area{};  // Fill
    SDL_FPoint center{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    SDL_Color colour{255, 255, 255, 255};  // colour and alpha mod of a copy; the draw colour
    Color mod = Color::White();            // surface blends
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Vertex> vertices;  // Geometry
    std::vector<int> indices;
  };
  // Appends the steps of what is drawn from now on to `steps`; null stops.
  void CaptureSteps(std::vector<PlainStep>* steps) { capture_ = steps; }
  void Note(PlainStep step) {
    if (capture_) capture_->push_back(std::move(step));
  }
  bool Capturing() const { return capture_ != nullptr; }
  // The offscreen surface (null in a window).
  SDL_Surface* Surface() const { return surface_; }

private:
  // What a material changes in a quad's drawing.
  struct Look {
    bool grey = false, outline = false;
    Color outlineColour{};
    float outlineSpread = 0;
  };
  struct Command {
    enum Kind { Clear, Quad, Text, Fill } kind = Clear;
    DrawQuad quad;  // the clear colour in quad.color, a fill's area in quad.dest
    Look look;
    std::uint64_t textureId = 0;
    TextDraw text;
    bool operator==(const Command& o) const;
  };
  static Look LookOf(const Material* material);
  static int WatchEvents(void* exposed, SDL_Event* event);
  void DrawNow(const DrawQuad& quad, const Look& look);
  // A sprite made from a render texture: a copy of its SDL target texture (no grey or outline).
  void DrawRenderTextureNow(const DrawQuad& quad, RenderTexture& source);
  void DrawTextNow(const TextDraw& text);
  // Frees the uploads of textures that went away since the last frame.
  void DropGoneTextures();
  void ClearNow(Color color);
  void FillNow(Rect area, Color color);
  // Draws what was recorded and draws directly for the rest of the frame.
  void Play();
  void NoteCopy(SDL_Texture* texture, const SDL_Rect* src, const SDL_FRect* dst, double angle, SDL_FPoint center, SDL_RendererFlip flip,
                SDL_Color mod, SDL_BlendMode blend);

  enum Variant { Plain, Grey, Silhouette };
  struct Uploaded {
    SDL_Texture* texture = nullptr;  // made when first needed (see DeviceTexture)
    bool uploadFailed = false;
    int width = 0, height = 0;
    std::string path;
    std::vector<std::uint8_t> pixels;  // the variant's pixels (plain ones live in the Texture)
    SoftBlend::BlockMap blocks;  // software renderer only
  };
  // The picture's entry; `pixels` (RGBA, `pixelWidth` wide) are its CPU copy.
  Uploaded* TextureFor(Texture& texture, Variant variant, float scale, float* actualScale, const std::uint8_t** pixels = nullptr,
                       int* pixelWidth = nullptr, Uploaded** entry = nullptr);
  // The entry's device texture, made from `pixels` on first use; null when it cannot be made.
  SDL_Texture* DeviceTexture(Uploaded& entry, const std::uint8_t* pixels);
  bool Offscreen() const { return software_ && surface_; }
  // A rotated or flipped copy onto the offscreen surface, done here in one pass (the software
  // renderer makes, clears, filters and blends two temporary surfaces for it); false when it
  // does not apply and SDL should draw.
  bool CopyExOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                       SDL_FPoint center, float angle, bool flipX, bool flipY, Color mod);
  // A copy within a pixel of 1:1 onto the offscreen surface, by nearest pixels; false when it
  // does not apply.
  bool CopyNearOnSurface(const std::uint8_t* pixels, int pixelWidth, const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst,
                         Color mod);
  // A stretched copy of a source of one colour onto the offscreen surface; false when it does not
  // apply.
  bool FlatOnSurface(const Uploaded* entry, const SDL_Rect& src, const SDL_FRect& dst, Color mod);
  // A text block's coverage in one colour straight onto the offscreen surface; false when it
  // does not apply.
  bool CoverageOnSurface(const SdlText::Block& block, const SDL_FRect& dst, SDL_Color color);
  // Whether draws may write the offscreen surface's pixels themselves: the surface is the
  // target, RGBA, without render scale, clip or viewport.
  bool SurfaceDirect() const;
  SDL_Texture* TargetFor(RenderTexture* rt);
  // The texture format that blends fastest onto the current target on the software renderer.
  std::uint32_t BlendFormat() const;
  void ApplyTarget(RenderTexture* rt);

  SDL_Renderer* renderer_;
  bool owns_;
  SDL_Surface* surface_;
  LargeBlock surfacePixels_;
  std::string name_;
  std::unique_ptr<SdlText> text_;
  std::map<std::tuple<std::uint64_t, int, int>, Uploaded> textures_;
  bool software_ = false;
  RenderTexture* current_ = nullptr;
  bool recording_ = false;
  std::vector<Command> commands_, shown_;  // this frame's, and those of the frame on screen
  int shownWidth_ = 0, shownHeight_ = 0;
  std::unique_ptr<bool> exposed_ = std::make_unique<bool>(true);
  std::uint64_t framesSkipped_ = 0;
  bool drawsRenderTexture_ = false;  // this frame shows a render texture: never skipped
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<PlainStep>* capture_ = nullptr;
  // Ids of textures freed since the last frame (a texture may be freed on another thread).
  struct Gone : Texture::GoneListener {
    std::mutex mutex;
    std::vector<std::uint64_t> ids;
    void TextureGone(std::uint64_t id) override {
      std::lock_guard lock(mutex);
      ids.push_back(id);
    }
  };
  std::unique_ptr<Gone> gone_ = std::make_unique<Gone>();
};

}  // namespace Vanto
