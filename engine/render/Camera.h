// An orthographic camera: what part of the world is seen, and the mapping between screen
// pixels (origin bottom-left) and world units. Rendering into the window or a texture is done
// by the render system; this class holds the view and its maths.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace Vanto {

class RenderTexture;

struct Ray {
  Vector3 origin;
  Vector3 direction;
};

class Camera : public Component {
public:
  // The first enabled camera on an active object tagged "MainCamera", or null.
  static Camera* Main();
  // Enabled cameras on active objects, by ascending depth (creation order on ties).
  static std::vector<Camera*> AllCameras();
  // The same into `out` (cleared first), whose memory is kept from frame to frame.
  static void AllCameras(std::vector<Camera*>& out);

  bool Orthographic() const { return m_Orthographic; }
  void Orthographic(bool on) { m_Orthographic = on; }
  // Half the visible height in world units.
  float OrthographicSize() const { return m_OrthographicSize; }
  void OrthographicSize(float size) { m_OrthographicSize = size; }
  float NearClipPlane() const { return m_NearClipPlane; }
  void NearClipPlane(float d) { m_NearClipPlane = d; }
  float FarClipPlane() const { return m_FarClipPlane; }
  void FarClipPlane(float d) { m_FarClipPlane = d; }
  float Depth() const { return m_Depth; }
  void Depth(float d) { m_Depth = d; }
  Color BackgroundColor() const { return m_BackgroundColor; }
  void BackgroundColor(Color c) { m_BackgroundColor = c; }
  bool ClearsBackground() const { return m_ClearFlags; }
  void ClearsBackground(bool on) { m_ClearFlags = on; }
  int CullingMask() const { return m_CullingMask; }
  void CullingMask(int mask) { m_CullingMask = mask; }
  // Normalised viewport within the target (0..1).
  Rect ViewportRect() const { return m_ViewportRect; }
  void ViewportRect(Rect r) { m_ViewportRect = r; }

  // The render target; null renders to the screen. One set here replaces the content's
  // m_TargetTexture (a render texture resource by path).
  const std::shared_ptr<RenderTexture>& TargetTexture() const {
    return targetTexture_ || !m_TargetTexture ? targetTexture_ : m_TargetTexture.Shared();
  }
  void TargetTexture(std::shared_ptr<RenderTexture> texture);
  // The target's size in pixels (the screen's without a target texture).
  int TargetWidth() const;
  int TargetHeight() const;
  // The viewport in pixels of the target.
  Rect PixelRect() const;
  float Aspect() const;

  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  // Renders this camera into its target now, even when it is disabled (a snapshot into its
  // target texture). Without a render system the request waits for one.
  void Render();
  bool RenderRequested() const { return renderRequested_; }
  void ClearRenderRequest() { renderRequested_ = false; }

  void Fields(FieldVisitor& v) override;

  bool m_Orthographic = true;
  float m_OrthographicSize = 5;
  float m_NearClipPlane = 0.3f;
  float m_FarClipPlane = 1000;
  float m_Depth = 0;
  Color m_BackgroundColor{0.19f, 0.3f, 0.47f, 1};
  bool m_ClearFlags = true;
  int m_CullingMask = -1;
  Rect m_ViewportRect{0, 0, 1, 1};
  AssetRef<RenderTexture> m_TargetTexture;

private:
  std::shared_ptr<RenderTexture> targetTexture_;
  int targetW_ = 0, targetH_ = 0;
  bool renderRequested_ = false;

public:
  // Set by the render system when a target texture is assigned (its pixel size).
  void SetTargetSize(int w, int h) {
    targetW_ = w;
    targetH_ = h;
  }
};

}  // namespace Vanto
