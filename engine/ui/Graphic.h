// Graphics: the UI elements that have something to draw. A graphic builds a triangle list in
// its RectTransform's space and a material to draw it with; components beside it may adjust
// both (mesh and material modifiers) each time it rebuilds. Rebuilds are deferred to the UI
// system's pass before drawing, so many changes in a frame cost one rebuild.
#pragma once

#include <memory>
#include <vector>

#include "engine/ui/UIBehaviour.h"
#include "engine/ui/UITypes.h"

namespace Vanto {

class Camera;
class Material;
class RenderSystem;
class Sprite;

// Where a graphic lands on the screen: local rectangle coordinates to screen pixels (origin
// bottom-left). UI cameras are orthographic, so the map is affine.
struct UIScreenMap {
  Vector2 origin, stepX, stepY;  // screen point of local (0, 0) and the steps of one local unit
  Vector2 operator()(Vector3 p) const { return origin + stepX * p.x + stepY * p.y; }
  // Screen pixels per local unit (along y, the text size's axis).
  float Scale() const { return stepY.Magnitude(); }
};

// What the UI pass hands each graphic: the map and the clip rectangle of the masks above it.
struct UIDrawContext {
  UIScreenMap map;
  bool clipped = false;
  Rect clip{};  // screen pixels, origin bottom-left
};

// Implemented by a component beside a graphic: called with the material the graphic would
// draw with, returns the one to draw with (the same one, adjusted, or another).
class MaterialModifier {
public:
  virtual ~MaterialModifier() = default;
  virtual std::shared_ptr<Material> GetModifiedMaterial(std::shared_ptr<Material> baseMaterial) = 0;
};

// Implemented by a component beside a graphic: adjusts the triangle list (three vertices per
// triangle) before it is drawn.
class MeshModifier {
public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(std::vector<UIVertex>& triangles) = 0;
};

class Graphic : public UIBehaviour {
public:
  Vanto::Color GetColor() const { return m_Color; }
  void SetColor(Vanto::Color c);
  bool RaycastTarget() const { return m_RaycastTarget; }
  void RaycastTarget(bool on) { m_RaycastTarget = on; }

  // The material set on the graphic (null: the default UI drawing).
  const std::shared_ptr<Material>& GetMaterial() const { return material_; }
  void SetMaterial(std::shared_ptr<Material> m);
  // The material after the modifiers, as of the last rebuild.
  const std::shared_ptr<Material>& MaterialForRendering() const { return materialForRendering_; }
  // The triangle list after the modifiers, as of the last rebuild.
  const std::vector<UIVertex>& Triangles() const { return triangles_; }

  void SetVerticesDirty();
  void SetMaterialDirty();
  void SetAllDirty();
  // Rebuilds what is dirty now (the UI system calls it before drawing).
  void RebuildGraphic();

  // Draws the triangle list as of the last rebuild. Each pair of triangles that forms a
  // rectangle becomes one textured quad of the device (moved, rotated or mirrored as its
  // vertices say); other triangles are not drawn, the device having no free geometry.
  virtual void DrawGraphic(RenderSystem& rs, const UIDrawContext& ctx);
  // The screen map of this graphic's rectangle through its root canvas's camera.
  UIScreenMap ScreenMap() const;
  // The same through a given camera (null: UI world space is screen space).
  UIScreenMap ScreenMap(const Camera* cam) const;

  // True when the screen point lies on this graphic and it takes raycasts.
  bool Raycast(Vector2 screen) const;
  // Draw order within the root canvas: depth-first, siblings in order (larger is on top).
  int Depth() const { return depth_; }
  void Depth(int d) { depth_ = d; }

  void Fields(FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnRectChanged() override { SetVerticesDirty(); }

  Vanto::Color m_Color = Vanto::Color::White();
  bool m_RaycastTarget = true;

protected:
  // Fills the graphic's own triangles (before modifiers). The default is its rectangle.
  virtual void PopulateMesh(std::vector<UIVertex>& out);
  void AddQuad(std::vector<UIVertex>& out, Vanto::Rect r, Vanto::Color c, Vanto::Rect uv = {0, 0, 1, 1}) const;
  // The picture the triangles' uv coordinates refer to (null: plain white).
  virtual const Sprite* MainSprite() const { return nullptr; }

  std::shared_ptr<Material> material_;

private:
  std::shared_ptr<Material> materialForRendering_;
  std::vector<UIVertex> triangles_;
  bool verticesDirty_ = true;
  bool materialDirty_ = true;
  int depth_ = 0;
};

}  // namespace Vanto
