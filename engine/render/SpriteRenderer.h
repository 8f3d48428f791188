// What cameras draw: renderers with a sorting layer and order, the sprite renderer, the
// sorting layers, and the scene's render settings (ambient colour). Cameras draw renderers by
// sorting layer value, then sorting order, then from far to near along the view, then in
// creation order. The ambient colour tints renderers of every layer but the UI layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"

namespace Vanto {

class Camera;
class RenderSystem;

class SortingLayer {
public:
  // "Default" (id 0, value 0) and "KDUILayer" (id 1, value 1).
  static int NameToID(std::string_view name);           // -1 when unknown
  static std::string IDToName(int id);                  // "" when unknown
  static int GetLayerValueFromName(std::string_view name);  // 0 when unknown
  static int GetLayerValueFromID(int id);
  static bool IsValid(int id);
  static constexpr const char* kUILayer = "KDUILayer";
};

// The base of what cameras draw.
class Renderer : public Component {
public:
  const std::string& sortingLayerName() const { return m_SortingLayerName; }
  void sortingLayerName(std::string name);
  int sortingLayerID() const { return SortingLayer::NameToID(m_SortingLayerName) < 0 ? 0 : SortingLayer::NameToID(m_SortingLayerName); }
  void sortingLayerID(int id) { sortingLayerName(SortingLayer::IDToName(id)); }
  int sortingOrder() const { return m_SortingOrder; }
  void sortingOrder(int order) { m_SortingOrder = order; }

  // The shared material (null: the default sprite program).
  const std::shared_ptr<Material>& sharedMaterial() const { return m_Material; }
  void sharedMaterial(std::shared_ptr<Material> m) {
    m_Material = std::move(m);
    ownMaterial_ = false;
  }
  // This renderer's own material, copied from the shared one on first use.
  std::shared_ptr<Material> material();
  void material(std::shared_ptr<Material> m) {
    m_Material = std::move(m);
    ownMaterial_ = true;
  }

  // World-space bounds.
  virtual Bounds GetBounds() const = 0;
  // Draws into the camera's target through the render system.
  virtual void Draw(RenderSystem& rs, const Camera& cam, Color tint) = 0;
  // Whether the ambient colour applies (not on the UI layer).
  bool UsesAmbient() const { return m_SortingLayerName != SortingLayer::kUILayer; }

  void Fields(FieldVisitor& v) override;

  std::string m_SortingLayerName = "Default";
  int m_SortingOrder = 0;
  std::shared_ptr<Material> m_Material;

private:
  bool ownMaterial_ = false;
};

class SpriteRenderer : public Renderer {
public:
  const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
  void sprite(std::shared_ptr<Sprite> s) { m_Sprite = std::move(s); }
  Color color() const { return m_Color; }
  void color(Color c) { m_Color = c; }
  bool flipX() const { return m_FlipX; }
  void flipX(bool on) { m_FlipX = on; }
  bool flipY() const { return m_FlipY; }
  void flipY(bool on) { m_FlipY = on; }

  Bounds GetBounds() const override;
  void Draw(RenderSystem& rs, const Camera& cam, Color tint) override;
  void Fields(FieldVisitor& v) override;

  std::shared_ptr<Sprite> m_Sprite;
  Color m_Color = Color::White();
  bool m_FlipX = false;
  bool m_FlipY = false;
};

// The scene's render settings. A scene may carry one RenderSettings component to set its
// ambient colour; a scene without one is lit white.
class RenderSettings : public Component {
public:
  static Color AmbientLight();
  static void AmbientLight(Color c);

  void OnEnable() override { AmbientLight(m_AmbientLight); }
  void Fields(FieldVisitor& v) override;

  Color m_AmbientLight = Color::White();
};

}  // namespace Vanto
