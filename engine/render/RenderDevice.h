// The drawing backend the render system talks to. Coordinates are pixels of the current
// target with the origin top-left (the backend's own convention); the render system converts
// from the engine's bottom-left screen space. The SDL backend lives in engine/platform/sdl;
// the null device here records what would have been drawn, for logic tests.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Vanto {

class Material;
class Font;

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

struct TextStyle {
  std::shared_ptr<Font> font;  // null: the system fonts (DejaVu Sans, CJK fallback)
  int size = 24;               // pixels
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = true;            // wrap at the box width
  float lineSpacing = 1;
};

struct DrawQuad {
  Texture* texture = nullptr;
  Rect source{};            // texture pixels, top-left origin
  Rect dest{};              // target pixels, top-left origin, before rotation
  Vector2 center{};         // rotation centre inside dest
  float angle = 0;          // degrees, clockwise on screen
  bool flipX = false, flipY = false;
  Color color = Color::White();
  const Material* material = nullptr;
};

struct TextDraw {
  std::string text;
  TextStyle style;
  Rect box{};               // target pixels, top-left origin
  Color color = Color::Black();
};

class RenderDevice {
public:
  virtual ~RenderDevice() = default;
  virtual std::string Name() const = 0;
  // Whether the device shows pixels (false: the null device).
  virtual bool HasPixels() const { return true; }

  virtual void BeginFrame(int screenWidth, int screenHeight) = 0;
  // Null: the screen.
  virtual void SetTarget(RenderTexture* target) = 0;
  virtual void Clear(Color color) = 0;
  // Sets a rectangle of the current target to the colour (no blending).
  virtual void Fill(Rect area, Color color) = 0;
  virtual void Draw(const DrawQuad& quad) = 0;
  virtual void DrawText(const TextDraw& text) = 0;
  // The size in pixels a text takes (maxWidth <= 0: no wrapping).
  virtual Vector2 MeasureText(const std::string& text, const TextStyle& style, float maxWidth) = 0;
  // Copies src to dst (null: the screen) through the material (null: plain copy).
  virtual void Blit(RenderTexture* src, RenderTexture* dst, const Material* material, int pass) = 0;
  // The pixels of a target (null: the screen), top row first.
  virtual std::optional<PixelImage> ReadPixels(RenderTexture* target) = 0;
  // Shows the frame.
  virtual void EndFrame() = 0;
};

// Records draw calls instead of drawing.
class NullRenderDevice : public RenderDevice {
public:
  struct Call {
    enum Kind { Clear, Quad, Text, Blit, Fill } kind;
    std::uint64_t target = 0;  // render texture id, 0 = screen
    std::string what;          // texture asset path, text, or shader name
    Rect dest{};
    Color color{};
    bool grey = false, outline = false;
  };

  std::string Name() const override { return "Null"; }
  bool HasPixels() const override { return false; }
  void BeginFrame(int, int) override {
    calls.clear();
    ++frames;
  }
  void SetTarget(RenderTexture* t) override { target_ = t ? t->Id() : 0; }
  void Clear(Color c) override { calls.push_back({Call::Clear, target_, "", {}, c}); }
  void Fill(Rect area, Color c) override { calls.push_back({Call::Fill, target_, "", area, c}); }
  void Draw(const DrawQuad& q) override;
  void DrawText(const TextDraw& t) override { calls.push_back({Call::Text, target_, t.text, t.box, t.color}); }
  Vector2 MeasureText(const std::string& text, const TextStyle& style, float maxWidth) override;
  void Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) override;
  std::optional<PixelImage> ReadPixels(RenderTexture*) override { return std::nullopt; }
  void EndFrame() override {}

  std::vector<Call> calls;  // of the last frame
  int frames = 0;

private:
  std::uint64_t target_ = 0;
};

}  // namespace Vanto
