/*
 * Draws a frame: cameras first, then overlays in their order, then the bars around the play area,
 * and last an optional screenshot before the device shows the result. Each camera collects the
 * visible renderers, sorts them and lets them draw themselves, which brings them back here through
 * the sprite and text methods. Those convert from bottom-left to top-left coordinates with the
 * height of the current target, so target changes must go through SetTarget. Image steps pass a
 * camera's picture along through pooled temporary textures, which this system owns.
 */
#include "engine/render/RenderSystem.h"

#include "engine/render/EffectCanvas.h"
#include "engine/render/EffectPrograms.h"
#include "engine/render/EffectTextureOffset.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

namespace Vanto {
namespace {

// The constructor of this static object runs before main and hands over the factory, so no other
// code has to name RenderSystem to have it created.
struct Registration {
  Registration() {
    RegisterSystemFactory([](App& app) -> std::unique_ptr<EngineSystem> { return std::make_unique<RenderSystem>(app); });
  }
} registration;

}  // namespace

RenderSystem::RenderSystem(App& app) : app_(app), device_(std::make_unique<NullRenderDevice>()) {}

RenderSystem::~RenderSystem() {
  // Render textures go before the device that drew them.
  freeTemps_.clear();
  usedTemps_.clear();
  device_.reset();
}

RenderSystem* RenderSystem::Current() {
  App* app = App::Current();
  return app ? app->GetSystem<RenderSystem>() : nullptr;
}

// The pooled textures go first, while the device that drew them still exists. Null falls back to
// the recording device, so device_ can be used without a check.
void RenderSystem::SetDevice(std::unique_ptr<RenderDevice> device) {
  freeTemps_.clear();
  usedTemps_.clear();
  device_ = device ? std::move(device) : std::make_unique<NullRenderDevice>();
}

void RenderSystem::SceneLoaded() {
  // A scene is lit white unless it carries render settings.
  ambient_ = Color::White();
  app_.GetWorld().ForEachActiveComponent([&](Component* c) {
    // With several settings components, the last one visited wins.
    if (auto* s = dynamic_cast<RenderSettings*>(c)) ambient_ = s->m_AmbientLight;
  });
}

// The size is kept along with the target because the drawing methods flip y with targetH_; setting
// the target on the device alone would leave them flipping by the old height.
void RenderSystem::SetTarget(RenderTexture* target) {
  target_ = target;
  targetW_ = target ? target->Width() : Screen::Width();
  targetH_ = target ? target->Height() : Screen::Height();
  device_->SetTarget(target);
}

void RenderSystem::Render() {
  screenshotWritten_ = false;
  camerasDrawn_ = 0;
  device_->BeginFrame(Screen::Width(), Screen::Height());
  SetTarget(nullptr);
  Camera::AllCameras(cameras_);
  bool screenCleared = false;
  for (Camera* cam : cameras_) {
    // The screen is cleared to black just once, and only if the first camera that draws to it does
    // not clear it. Later screen cameras without clear flags therefore draw over the earlier
    // picture.
    if (!cam->TargetTexture() && !screenCleared && !cam->m_ClearFlags) {
      device_->Clear(Color::Black());
      screenCleared = true;
    }
    if (!cam->TargetTexture()) screenCleared = true;
    RenderCamera(*cam);
  }
  // No camera drew to the screen, so without this the overlays would be drawn over whatever it
  // held before.
  if (!screenCleared) {
    SetTarget(nullptr);
    device_->Clear(Color::Black());
  }
  SetTarget(nullptr);
  const auto byOrder = [](RenderOverlay* a, RenderOverlay* b) { return a->OverlayOrder() < b->OverlayOrder(); };
  // The stable sort keeps overlays of equal order in the order they were added.
  if (!std::is_sorted(overlays_.begin(), overlays_.end(), byOrder)) std::stable_sort(overlays_.begin(), overlays_.end(), byOrder);
  // A copy: an overlay may add or remove overlays while it draws.
  overlaysDrawn_.assign(overlays_.begin(), overlays_.end());
  for (RenderOverlay* o : overlaysDrawn_) {
    Guarded("overlay drawing", [&] { o->DrawOverlay(*this); });
    // An overlay may have switched the target, even if it failed halfway; the next one and the
    // bars expect the screen.
    SetTarget(nullptr);
  }
  DrawBars();
  if (!screenshotFile_.empty()) {
    // The name is taken out of the member so that one request writes one file. Reading happens
    // before EndFrame, with overlays and bars already drawn.
    std::string file = std::move(screenshotFile_);
    screenshotFile_.clear();
    auto pixels = device_->ReadPixels(nullptr);
    if (!pixels) Debug::LogError("Screenshot \"" + file + "\" not written: the " + device_->Name() + " renderer has no pixels.");
    else screenshotWritten_ = WritePng(*pixels, file);
  }
  device_->EndFrame();
  // Temporaries not given back by an image step are reclaimed at the end of the frame.
  for (auto& t : usedTemps_) freeTemps_.push_back(std::move(t));
  usedTemps_.clear();
  // Keeps the eight at the back, which were returned last: of 11 free textures the first 3 are
  // destroyed.
  if (freeTemps_.size() > 8) freeTemps_.erase(freeTemps_.begin(), freeTemps_.end() - 8);
}

void RenderSystem::PlayArea(std::optional<Rect> area, Color bars) {
  playArea_ = area;
  barColor_ = bars;
}

void RenderSystem::DrawBars() {
  if (!playArea_) return;
  const float W = float(Screen::Width()), H = float(Screen::Height());
  // The upper edges are clamped from x0 and y0 on, so no bar gets a negative size. An area wholly
  // right of the screen gives x0 = x1 = W, and the left bar covers everything.
  const float x0 = std::clamp(playArea_->x, 0.0f, W), x1 = std::clamp(playArea_->xMax(), x0, W);
  const float y0 = std::clamp(playArea_->y, 0.0f, H), y1 = std::clamp(playArea_->yMax(), y0, H);
  // Top-left origin for the device: left and right bars of full height, top and bottom ones
  // between them.
  const Rect bars[] = {{0, 0, x0, H}, {x1, 0, W - x1, H}, {x0, 0, x1 - x0, H - y1}, {x0, H - y0, x1 - x0, y0}};
  for (const Rect& r : bars)
    if (r.width > 0 && r.height > 0) device_->Fill(r, barColor_);
}

void RenderSystem::RenderCamera(Camera& cam) {
  // The outermost camera runs at depth 1, and a fifth nested one is refused. Every way out must
  // lower the depth again.
  if (++cameraDepth_ > 4) {  // a camera rendered from inside an image step of itself
    --cameraDepth_;
    Debug::LogError("Camera \"" + cam.GetStagebit()->Name() + "\" is rendered recursively; skipped.");
    return;
  }
  RenderTexture* previous = target_;
  RenderTexture* target = cam.TargetTexture().get();
  if (target) cam.SetTargetSize(target->Width(), target->Height());
  int w = target ? target->Width() : Screen::Width(), h = target ? target->Height() : Screen::Height();

  std::vector<Component*> steps;
  for (Component* c : cam.GetStagebit()->Components())
    if (c->HasImageStep() && c->Enabled()) steps.push_back(c);

  RenderTexture* drawInto = steps.empty() ? target : GetTemporary(w, h);
  SetTarget(drawInto);
  // A temporary is cleared whatever the flags say, since a reused one still holds an older
  // picture.
  if (cam.m_ClearFlags || drawInto != target) device_->Clear(cam.m_BackgroundColor);

  Vector3 camPos = cam.GetTransform()->Position();
  // One list per depth: a camera rendered from inside a Draw call must not clear the list the
  // outer camera is still walking through.
  std::vector<DrawEntry>& entries = drawLists_[cameraDepth_];
  entries.clear();
  std::size_t index = 0;
  app_.GetWorld().ForEachActiveComponent([&](Component* c) {
    auto* r = dynamic_cast<Renderer*>(c);
    if (!r) return;
    ++index;
    Stagebit* s = r->GetStagebit();
    // The mask with 31 keeps the shift within the width of an int.
    if (!(cam.m_CullingMask & (1 << (s->Layer() & 31)))) return;
    float z = r->GetTransform()->Position().z;
    float dz = z - camPos.z;
    // The camera looks along +z: at z = -10 with a far plane of 20, it draws renderers with z from
    // -10 to 10, both ends included.
    if (dz < 0 || dz > cam.m_FarClipPlane) return;
    entries.push_back({r, SortingLayer::GetLayerValueFromName(r->m_SortingLayerName), r->m_SortingOrder, z, index});
  });
  std::sort(entries.begin(), entries.end(), [](const DrawEntry& a, const DrawEntry& b) {
    if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
    if (a.order != b.order) return a.order < b.order;
    // Larger z is farther away and is drawn first, beneath the nearer ones. The index settles full
    // ties by world order, which std::sort alone would not keep from frame to frame.
    if (a.z != b.z) return a.z > b.z;
    return a.index < b.index;
  });
  for (const DrawEntry& e : entries) {
    Color tint = e.renderer->UsesAmbient() ? Color{ambient_.r, ambient_.g, ambient_.b, 1} : Color::White();
    Guarded([&] { return e.renderer->ClassName() + ".Draw"; }, [&] { e.renderer->Draw(*this, cam, tint); });
  }
  ++camerasDrawn_;

  // Image steps: each step reads the previous result; the last one writes the camera's target.
  RenderTexture* src = drawInto;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bool last = i + 1 == steps.size();
    RenderTexture* dst = last ? target : GetTemporary(w, h);
    Component* step = steps[i];
    bool ok = Guarded([&] { return step->ClassName() + ".OnRenderImage"; }, [&] { step->OnRenderImage(src, dst); });
    // A step that failed is replaced by a plain copy, so the picture still reaches the next step
    // or the target.
    if (!ok) Graphics::Blit(src, dst);
    // Returned at once, so a chain of any length gets by with two temporaries: the first step
    // reads A and writes B, the second reads B and writes A. The last writes the camera's target,
    // which is not released here.
    ReleaseTemporary(src);
    src = dst;
  }
  // A nested call must hand the outer camera its own target back.
  SetTarget(previous);
  --cameraDepth_;
}

void RenderSystem::DrawSprite(const Sprite& sprite, const Camera& cam, const Transform& transform, Color color,
                              bool flipX, bool flipY, const Material* material) {
  Texture* tex = sprite.GetTexture().get();
  if (!tex) return;
  Rect px = cam.PixelRect();
  // Pixels per world unit: a view 600 pixels high with an orthographic size of 5 gives 60, so a
  // sprite 200 pixels wide at 100 pixels per unit and scale 1 becomes 120 wide. A size of 0 or
  // less gives 0, and the method returns below.
  float unit = cam.m_OrthographicSize > 0 ? px.height / (2 * cam.m_OrthographicSize) : 0;
  Vector3 scale = transform.LossyScale();
  Rect r = sprite.TextureRect();
  float ppu = sprite.PixelsPerUnit();
  float w = std::fabs(scale.x) * r.width / ppu * unit, h = std::fabs(scale.y) * r.height / ppu * unit;
  if (w <= 0 || h <= 0) return;
  // A negative scale mirrors as well, so together with a set flip the two cancel out.
  bool fx = flipX != (scale.x < 0), fy = flipY != (scale.y < 0);
  Vector3 s = cam.WorldToScreenPoint(transform.Position());
  Vector2 pivot = sprite.Pivot();
  float cx = (fx ? 1 - pivot.x : pivot.x) * w;
  // Measured from the top edge, as the device counts: a pivot at the bottom (0) lies h below it,
  // or 0 when flipped.
  float cy = (fy ? pivot.y : 1 - pivot.y) * h;
  // Nothing to draw: a sprite faded out (a curtain at rest) or wholly off the target, whatever
  // its turn (the circle around its pivot that holds every corner misses the target).
  if (color.a <= 0) return;
  const float px0 = s.x, py0 = float(targetH_) - s.y;
  // The distance from the pivot to the farthest corner: a 120x160 sprite with a centred pivot
  // reaches sqrt(60 * 60 + 80 * 80) = 100 pixels.
  const float reach = std::sqrt(std::max(cx, w - cx) * std::max(cx, w - cx) + std::max(cy, h - cy) * std::max(cy, h - cy));
  if (px0 + reach < 0 || py0 + reach < 0 || px0 - reach > float(targetW_) || py0 - reach > float(targetH_)) return;
  DrawQuad q;
  q.texture = tex;
  q.source = r;
  q.dest = {s.x - cx, float(targetH_) - s.y - cy, w, h};
  q.center = {cx, cy};
  // Negated because the device turns clockwise for positive angles.
  q.angle = -transform.EulerAngles().z;
  q.flipX = fx;
  q.flipY = fy;
  q.color = color;
  q.material = material;
  // A texture offset (a scrolling texture) shows the texture shifted and wrapped.
  if (material && material->MainTextureOffset() != Vector2{}) {
    for (const DrawQuad& part : ScrollQuad(q, material->MainTextureOffset())) device_->Draw(part);
    return;
  }
  device_->Draw(q);
}

void RenderSystem::DrawSpriteRect(const Sprite& sprite, Rect rect, Color color, const Material* material, float angle) {
  if (!sprite.GetTexture() || rect.width <= 0 || rect.height <= 0) return;
  DrawQuad q;
  q.texture = sprite.GetTexture().get();
  q.source = sprite.TextureRect();
  // The top edge of the rectangle becomes the device's y: on a target 600 high, y = 100 with
  // height 50 gives 450.
  q.dest = {rect.x, float(targetH_) - rect.yMax(), rect.width, rect.height};
  q.center = {rect.width / 2, rect.height / 2};
  q.angle = -angle;
  q.color = color;
  q.material = material;
  device_->Draw(q);
}

void RenderSystem::DrawText(const std::string& text, const TextStyle& style, Rect rect, Color color) {
  if (text.empty() || style.size <= 0) return;
  TextDraw t;
  t.text = text;
  t.style = style;
  t.box = {rect.x, float(targetH_) - rect.yMax(), rect.width, rect.height};
  t.color = color;
  device_->DrawText(t);
}

Vector2 RenderSystem::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) {
  return device_->MeasureText(text, style, maxWidth);
}

// Null and duplicates are ignored. The list holds plain pointers, so an overlay must be removed
// before it is destroyed.
void RenderSystem::AddOverlay(RenderOverlay* overlay) {
  if (overlay && std::find(overlays_.begin(), overlays_.end(), overlay) == overlays_.end()) overlays_.push_back(overlay);
}

void RenderSystem::RemoveOverlay(RenderOverlay* overlay) { std::erase(overlays_, overlay); }

std::optional<PixelImage> RenderSystem::ReadPixels(RenderTexture* target) { return device_->ReadPixels(target); }

bool RenderSystem::WritePng(const PixelImage& image, const std::string& file) {
  const ImageCodec& codec = GetImageCodec();
  // This text stands when the codec has no writer; otherwise the writer may put its own reason
  // here.
  std::string error = "no PNG writer is available";
  if (codec.writePng && codec.writePng(image, file, error)) return true;
  Debug::LogError("Could not write \"" + file + "\": " + error);
  return false;
}

// The pool keeps ownership, and the pointer stays good when the vectors grow, because only the
// owning pointers move. The contents are not cleared, so a caller must overwrite or clear them.
RenderTexture* RenderSystem::GetTemporary(int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  for (auto it = freeTemps_.begin(); it != freeTemps_.end(); ++it)
    if ((*it)->Width() == width && (*it)->Height() == height) {
      usedTemps_.push_back(std::move(*it));
      freeTemps_.erase(it);
      return usedTemps_.back().get();
    }
  usedTemps_.push_back(std::make_unique<RenderTexture>(width, height));
  return usedTemps_.back().get();
}

// A texture that is not a temporary in use, null included, is ignored.
void RenderSystem::ReleaseTemporary(RenderTexture* texture) {
  for (auto it = usedTemps_.begin(); it != usedTemps_.end(); ++it)
    if (it->get() == texture) {
      freeTemps_.push_back(std::move(*it));
      usedTemps_.erase(it);
      return;
    }
}

void Graphics::Blit(RenderTexture* src, RenderTexture* dst, const Material* material, int pass) {
  RenderSystem* rs = RenderSystem::Current();
  // A null source or a copy onto itself does nothing, whereas a null destination means the screen.
  if (!rs || !src || src == dst) return;
  // An effect material runs its program where the device can draw it; anything else copies.
  if (const EffectProgram* program = material ? EffectProgram::For(material->GetShader().get()) : nullptr)
    if (auto canvas = EffectCanvas::For(rs->Device())) {
      program->Run(*canvas, src, dst, *material, pass);
      return;
    }
  rs->Device().Blit(src, dst, material, pass);
}

void NullRenderDevice::Draw(const DrawQuad& q) {
  // A render texture's sprite is recorded by the render texture's path.
  const RenderTexture* rt = q.texture ? q.texture->RenderSource() : nullptr;
  Call c{Call::Quad, target_, rt ? rt->Path() : q.texture ? q.texture->Path() : "", q.dest, q.color};
  c.grey = q.material && q.material->DrawsGrey();
  c.outline = q.material && q.material->DrawsOutline();
  calls.push_back(c);
}

Vector2 NullRenderDevice::MeasureText(const std::string& text, const TextStyle& style, float maxWidth) {
  // Half the size per byte: enough for layout tests that run without fonts.
  float w = float(text.size()) * float(style.size) * 0.5f;
  float lines = 1;
  if (maxWidth > 0 && w > maxWidth) {
    lines = std::ceil(w / maxWidth);
    w = maxWidth;
  }
  return {w, lines * float(style.size) * 1.2f * style.lineSpacing};
}

void NullRenderDevice::Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int) {
  // Recorded under the destination's id rather than target_, because a blit names its own target;
  // the source and the pass are not kept.
  Call c{Call::Blit, dst ? dst->Id() : 0, m && m->GetShader() ? m->GetShader()->Name() : "", {}, {}};
  (void)src;
  calls.push_back(c);
}

}  // namespace Vanto
