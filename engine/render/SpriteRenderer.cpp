/*
 * Supplies what a sprite in the scene needs to be drawn: the fixed table of sorting layers, each
 * renderer's choice of layer and material, and the sprite's world bounds and draw call. Drawing
 * multiplies the renderer's colour by the tint handed in and passes the rest on to the render
 * system. The ambient colour is kept by the running render system, or in a variable here while
 * there is none.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace Vanto {
namespace {

RegisterComponent<SpriteRenderer> registerSpriteRenderer("SpriteRenderer");
RegisterComponent<RenderSettings> registerRenderSettings("RenderSettings");

struct LayerDef {
  const char* name;
  int id;
  int value;
};
constexpr LayerDef kLayers[] = {{"Default", 0, 0}, {"KDUILayer", 1, 1}};

Color g_ambientWithoutApp = Color::White();

}  // namespace

int SortingLayer::NameToID(std::string_view name) {
  for (auto& l : kLayers)
    if (name == l.name) return l.id;
  return -1;
}

std::string SortingLayer::IDToName(int id) {
  for (auto& l : kLayers)
    if (id == l.id) return l.name;
  return "";
}

int SortingLayer::GetLayerValueFromName(std::string_view name) {
  for (auto& l : kLayers)
    if (name == l.name) return l.value;
  return 0;
}

// An unknown id becomes an empty name, which matches no layer and so gives value 0, the same as
// "Default".
int SortingLayer::GetLayerValueFromID(int id) { return GetLayerValueFromName(IDToName(id)); }
bool SortingLayer::IsValid(int id) { return !IDToName(id).empty(); }

void Renderer::sortingLayerName(std::string name) {
  if (SortingLayer::NameToID(name) < 0) {
    Debug::LogWarning("Unknown sorting layer \"" + name + "\"; using \"Default\".");
    name = "Default";
  }
  m_SortingLayerName = std::move(name);
}

// Gives this renderer its own copy on the first call, starting from the default sprite shader when
// no material is set. Later calls return that same copy, until sharedMaterial sets another and
// clears the flag.
std::shared_ptr<Material> Renderer::material() {
  if (!ownMaterial_) {
    m_Material = std::make_shared<Material>(m_Material ? *m_Material : Material(Shader::Find("Sprites/Default")));
    ownMaterial_ = true;
  }
  return m_Material;
}

void Renderer::Fields(FieldVisitor& v) {
  v("m_SortingLayerName", m_SortingLayerName);
  v("m_SortingOrder", m_SortingOrder);
  v("m_Material", m_Material);
  // Reading fills the field directly, past the setter's check, so an unknown name is sent through
  // the setter to be logged and replaced.
  if (v.Reading() && SortingLayer::NameToID(m_SortingLayerName) < 0) sortingLayerName(m_SortingLayerName);
}

// A negative scale mirrors the centre's offset but must not make the size negative, or Min would
// lie above Max. With scale x -2, an offset of 0.5 becomes -1 and a width of 1 becomes 2. Without
// a sprite the bounds are a point at the position.
Bounds SpriteRenderer::GetBounds() const {
  if (!m_Sprite) return {GetTransform()->Position(), {}};
  Bounds b = m_Sprite->GetBounds();
  Vector3 s = GetTransform()->LossyScale();
  Vector3 p = GetTransform()->Position();
  return {{p.x + b.center.x * s.x, p.y + b.center.y * s.y, p.z}, {b.size.x * std::fabs(s.x), b.size.y * std::fabs(s.y), 0}};
}

void SpriteRenderer::Draw(RenderSystem& rs, const Camera& cam, Color tint) {
  if (!m_Sprite) return;
  rs.DrawSprite(*m_Sprite, cam, *GetTransform(), m_Color * tint, m_FlipX, m_FlipY, m_Material.get());
}

void SpriteRenderer::Fields(FieldVisitor& v) {
  v("m_Sprite", m_Sprite);
  v("m_Color", m_Color);
  v("m_FlipX", m_FlipX);
  v("m_FlipY", m_FlipY);
  Renderer::Fields(v);
}

Color RenderSettings::AmbientLight() {
  RenderSystem* rs = RenderSystem::Current();
  return rs ? rs->Ambient() : g_ambientWithoutApp;
}

void RenderSettings::AmbientLight(Color c) {
  if (RenderSystem* rs = RenderSystem::Current()) rs->Ambient(c);
  else g_ambientWithoutApp = c;
}

void RenderSettings::Fields(FieldVisitor& v) { v("m_AmbientLight", m_AmbientLight); }

}  // namespace Vanto
