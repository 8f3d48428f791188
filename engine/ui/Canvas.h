// The canvas: the root of a UI tree. It sizes its RectTransform to the screen (divided by the
// scale factor that a CanvasScaler beside it computes) and, in screen-space-camera mode,
// places the tree in front of its world camera so that one UI unit covers scaleFactor screen
// pixels; without a camera the UI's world space is the screen's pixel space. Root canvases are
// drawn after the cameras, ordered by sorting layer and sorting order; inside a canvas the
// children are drawn in sibling order, a later sibling above an earlier one.
#pragma once

#include <string>

#include "engine/core/Fields.h"
#include "engine/ui/UIBehaviour.h"

namespace Vanto {

class Camera;
class Graphic;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
template <>
struct EnumNames<RenderMode> {
  static inline const std::vector<std::pair<std::string, RenderMode>> values{
      {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
      {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
      {"WorldSpace", RenderMode::WorldSpace}};
};

class Canvas : public UIBehaviour {
public:
  // The renderer's sorting orders are 16-bit.
  static constexpr int kMaxSortingOrder = 32767;
  static constexpr int kMinSortingOrder = -32768;

  RenderMode GetRenderMode() const { return m_RenderMode; }
  void SetRenderMode(RenderMode m);
  Camera* WorldCamera() const;
  void WorldCamera(Camera* cam);
  // The camera that maps screen points to this canvas: the world camera in camera mode.
  Camera* EventCamera() const;
  const std::string& SortingLayerName() const { return m_SortingLayerName; }
  void SortingLayerName(std::string name) { m_SortingLayerName = std::move(name); }
  int SortingOrder() const { return m_SortingOrder; }
  // Clamped into the renderer's range.
  void SortingOrder(int order);
  float PlaneDistance() const { return m_PlaneDistance; }
  void PlaneDistance(float d);
  float ScaleFactor() const { return scaleFactor_; }
  // Used when no CanvasScaler sits beside the canvas.
  void ScaleFactor(float s);
  bool IsRootCanvas() const;

  // Resizes and places the canvas rectangle for the current screen and camera.
  void UpdateRect();
  // The enabled graphics of this canvas's tree in drawing order (first drawn first).
  std::vector<Graphic*> GraphicsInDrawOrder() const;
  // The same into `out`, with `stack` for the walk (both cleared first, their memory kept).
  void GraphicsInDrawOrder(std::vector<Graphic*>& out, std::vector<Transform*>& stack) const;

  // Settles every canvas's layout and graphics now.
  static void ForceUpdateCanvases();

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> m_Camera;
  float m_PlaneDistance = 100;
  std::string m_SortingLayerName = "Default";
  int m_SortingOrder = 0;

private:
  float scaleFactor_ = 1;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
template <>
struct EnumNames<ScaleMode> {
  static inline const std::vector<std::pair<std::string, ScaleMode>> values{
      {"ConstantPixelSize", ScaleMode::ConstantPixelSize}, {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}};
};
template <>
struct EnumNames<ScreenMatchMode> {
  static inline const std::vector<std::pair<std::string, ScreenMatchMode>> values{
      {"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
      {"Expand", ScreenMatchMode::Expand},
      {"Shrink", ScreenMatchMode::Shrink}};
};

// Chooses the scale factor of the canvas on its object. With scale-with-screen-size and
// match-width-or-height the factor moves (on a log scale) from width/referenceWidth at match 0
// to height/referenceHeight at match 1.
class CanvasScaler : public UIBehaviour {
public:
  ScaleMode UiScaleMode() const { return m_UiScaleMode; }
  void UiScaleMode(ScaleMode m) { m_UiScaleMode = m; }
  ScreenMatchMode MatchMode() const { return m_ScreenMatchMode; }
  void MatchMode(ScreenMatchMode m) { m_ScreenMatchMode = m; }
  Vector2 ReferenceResolution() const { return m_ReferenceResolution; }
  void ReferenceResolution(Vector2 r) { m_ReferenceResolution = r; }
  float MatchWidthOrHeight() const { return m_MatchWidthOrHeight; }
  void MatchWidthOrHeight(float m) { m_MatchWidthOrHeight = Mathf::Clamp01(m); }
  float ConstantScaleFactor() const { return m_ScaleFactor; }
  void ConstantScaleFactor(float s) { m_ScaleFactor = s; }

  // The factor for a screen of the given pixel size.
  float ScaleFactorFor(float screenWidth, float screenHeight) const;

  void Fields(FieldVisitor& v) override;

  ScaleMode m_UiScaleMode = ScaleMode::ConstantPixelSize;
  Vector2 m_ReferenceResolution{640, 1136};
  ScreenMatchMode m_ScreenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float m_MatchWidthOrHeight = 0;
  float m_ScaleFactor = 1;
};

}  // namespace Vanto
