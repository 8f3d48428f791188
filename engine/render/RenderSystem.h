// The render system: step 7 of the frame. It draws every enabled camera by depth into its
// target (the screen or a render texture), runs the camera's image steps on the result, then
// the overlays (the UI canvases), takes a requested screenshot and shows the frame. The
// drawing itself is done by a RenderDevice: the null device records calls; the SDL platform
// installs its SDL_Renderer device.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Math.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Texture.h"

namespace Vanto {

class Camera;
class Renderer;
class Material;
class Sprite;
class Transform;

// Something drawn after the cameras, in ascending OverlayOrder (the UI canvases).
class RenderOverlay {
public:
  virtual ~RenderOverlay() = default;
  virtual int OverlayOrder() const { return 0; }
  virtual void DrawOverlay(class RenderSystem& rs) = 0;
};

class RenderSystem : public EngineSystem {
public:
  explicit RenderSystem(App& app);
  ~RenderSystem() override;
  // The render system of the running app, or null.
  static RenderSystem* Current();

  int Order() const override { return 100; }
  void Render() override;
  void SceneLoaded() override;

  RenderDevice& Device() { return *device_; }
  void SetDevice(std::unique_ptr<RenderDevice> device);
  // The device when it is the null one (logic tests read its calls).
  NullRenderDevice* Recorder() { return dynamic_cast<NullRenderDevice*>(device_.get()); }

  // Renders one camera into its target now (also outside the frame's rendering).
  void RenderCamera(Camera& cam);

  // Drawing into the current target, for renderers and the UI. Screen space: pixels of the
  // target, origin bottom-left.
  int TargetWidth() const { return targetW_; }
  int TargetHeight() const { return targetH_; }
  void DrawSprite(const Sprite& sprite, const Camera& cam, const Transform& transform, Color color, bool flipX,
                  bool flipY, const Material* material);
  // A sprite stretched over a screen rectangle (UI images).
  void DrawSpriteRect(const Sprite& sprite, Rect screenRect, Color color, const Material* material, float angle = 0);
  // A text inside a screen rectangle, cached by the device while it does not change.
  void DrawText(const std::string& text, const TextStyle& style, Rect screenRect, Color color);
  Vector2 MeasureText(const std::string& text, const TextStyle& style, float maxWidth = 0);

  void AddOverlay(RenderOverlay* overlay);
  void RemoveOverlay(RenderOverlay* overlay);

  // Writes the screen as PNG at the end of this frame's rendering.
  void RequestScreenshot(std::string file) { screenshotFile_ = std::move(file); }
  // Whether the last requested screenshot was written.
  bool ScreenshotWritten() const { return screenshotWritten_; }
  // The pixels of a target (null: the screen) as last drawn; none on the null device.
  std::optional<PixelImage> ReadPixels(RenderTexture* target = nullptr);
  static bool WritePng(const PixelImage& image, const std::string& file);

  RenderTexture* GetTemporary(int width, int height);
  void ReleaseTemporary(RenderTexture* texture);

  Color Ambient() const { return ambient_; }
  void Ambient(Color c) { ambient_ = c; }

  // A play area smaller than the screen (a portrait game in a wide window): after every camera
  // and overlay the screen around it is set to the bar colour, so nothing drawn past its edges
  // shows. Screen pixels, origin bottom-left; none (the default) draws the whole screen.
  void PlayArea(std::optional<Rect> area, Color bars);
  const std::optional<Rect>& PlayArea() const { return playArea_; }
  Color BarColor() const { return barColor_; }

  // How many cameras were drawn in the last frame.
  int CamerasDrawn() const { return camerasDrawn_; }

private:
  void SetTarget(RenderTexture* target);
  void DrawBars();

  // Farther from the camera first; the camera looks along +z.
  struct DrawEntry {
    Renderer* renderer;
    int layerValue;
    int order;
    float z;
    std::size_t index;
  };

  App& app_;
  std::unique_ptr<RenderDevice> device_;
  std::vector<RenderOverlay*> overlays_;
  std::vector<std::unique_ptr<RenderTexture>> freeTemps_, usedTemps_;
  RenderTexture* target_ = nullptr;
  int targetW_ = 0, targetH_ = 0;
  std::string screenshotFile_;
  bool screenshotWritten_ = false;
  Color ambient_ = Color::White();
  int camerasDrawn_ = 0;
  int cameraDepth_ = 0;
  // Kept from frame to frame, so a frame's lists take no memory from the heap: the cameras, the
  // overlays, and the draws of each depth of cameras drawn from inside others.
  std::vector<Camera*> cameras_;
  std::vector<RenderOverlay*> overlaysDrawn_;
  std::vector<DrawEntry> drawLists_[5];
  std::optional<Rect> playArea_;
  Color barColor_ = Color::Black();
};

class Graphics {
public:
  // Copies src to dst (null: the screen) through a material pass (null material: a plain copy).
  static void Blit(RenderTexture* src, RenderTexture* dst, const Material* material = nullptr, int pass = -1);
};

}  // namespace Vanto
