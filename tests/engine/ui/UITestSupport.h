// Small builders for UI tests: a canvas with a scaler at the reference resolution, and
// rectangles placed by anchors, pivot, position and size.
#pragma once

#include "engine/core/Stagebit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace VantoTest {

inline Vanto::Canvas* MakeCanvas(float match = 0, Vanto::Camera* camera = nullptr) {
  using namespace Vanto;
  RectTransform* root = RectTransform::CreateUIObject("Canvas");
  auto* scaler = root->GetStagebit()->AddComponent<CanvasScaler>();
  scaler->UiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->ReferenceResolution({640, 1136});
  scaler->MatchWidthOrHeight(match);
  auto* canvas = root->GetStagebit()->AddComponent<Canvas>();
  if (camera) {
    canvas->SetRenderMode(RenderMode::ScreenSpaceCamera);
    canvas->WorldCamera(camera);
  }
  canvas->UpdateRect();
  return canvas;
}

inline Vanto::RectTransform* MakeRect(Vanto::Transform* parent, const char* name, Vanto::Vector2 anchorMin, Vanto::Vector2 anchorMax,
                                      Vanto::Vector2 pivot, Vanto::Vector2 position, Vanto::Vector2 size) {
  Vanto::RectTransform* rt = Vanto::RectTransform::CreateUIObject(name, parent);
  rt->SetLayout(anchorMin, anchorMax, pivot, position, size);
  return rt;
}

// A rectangle's corners in its canvas's space (lower-left x, y, upper-right x, y).
inline Vanto::Vector4 InCanvas(const Vanto::RectTransform* rt, const Vanto::Canvas* canvas) {
  Vanto::Vector3 c[4];
  rt->GetWorldCorners(c);
  Vanto::Vector3 lo = canvas->GetTransform()->InverseTransformPoint(c[0]);
  Vanto::Vector3 hi = canvas->GetTransform()->InverseTransformPoint(c[2]);
  return {lo.x, lo.y, hi.x, hi.y};
}

}  // namespace VantoTest
