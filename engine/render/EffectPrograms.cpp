#include "engine/render/EffectPrograms.h"

#include <array>
#include <cmath>
#include <map>
#include <string>

#include "engine/render/EffectBlurPixels.h"
#include "engine/render/EffectCanvas.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace Vanto {
namespace {

constexpr Color kWhite = Color::White();

Rect Whole(const RenderTexture* t) { return {0, 0, float(EffectCanvas::Width(t)), float(EffectCanvas::Height(t))}; }

float Fraction(float v) { return v - std::floor(v); }

// Pictures in memory for the programs that work on pixels, kept from run to run: a blur each
// frame allocates nothing.
struct Scratch {
  BlurPixels::Picture a, b, out;
};

Scratch& TheScratch() {
  thread_local Scratch s;
  return s;
}

// Temporaries of one program run, given back however the run ends.
class Temporaries {
public:
  Temporaries() = default;
  Temporaries(const Temporaries&) = delete;
  Temporaries& operator=(const Temporaries&) = delete;
  ~Temporaries() {
    for (RenderTexture* t : taken_) RenderTexture::ReleaseTemporary(t);
  }
  RenderTexture* Get(int w, int h) {
    RenderTexture* t = RenderTexture::GetTemporary(w, h);
    if (t) taken_.push_back(t);
    return t;
  }

private:
  std::vector<RenderTexture*> taken_;
};

// A picture in memory put over all of dst, stretched as DrawTarget stretches with Replace:
// written straight into a render texture, or into the screen through a temporary of its size
// (a copy of the same size is a plain copy). False, with dst untouched, when a write fails.
bool PutStretched(EffectCanvas& c, const BlurPixels::Picture& pic, RenderTexture* dst, Temporaries& temps) {
  int w = EffectCanvas::Width(dst), h = EffectCanvas::Height(dst);
  if (w <= 0 || h <= 0) return true;
  const BlurPixels::Picture* put = &pic;
  Scratch& s = TheScratch();
  if (pic.width != w || pic.height != h) {
    BlurPixels::Stretch(pic, s.out, w, h);
    put = &s.out;
  }
  if (dst) return c.WritePixels(dst, put->Bytes());
  RenderTexture* full = temps.Get(w, h);
  if (!full || !c.WritePixels(full, put->Bytes())) return false;
  c.DrawTarget(full, dst, Whole(dst), kWhite, EffectBlend::Replace);
  return true;
}

class BlurProgram : public EffectProgram {
public:
  void Run(EffectCanvas& c, RenderTexture* src, RenderTexture* dst, const Material& m, int) const override {
    float amount = m.GetFloat("_Amount", 0);
    int w = EffectCanvas::Width(dst), h = EffectCanvas::Height(dst);
    if (!(amount > 0) || w < 2 || h < 2) {
      c.DrawTarget(src, dst, Whole(dst), kWhite, EffectBlend::Replace);
      return;
    }
    Temporaries temps;
    int ww = std::max(1, w / 2), wh = std::max(1, h / 2);
    Vector4 res = m.GetVector("_ScreenResolution");
    float texel = res.x > 0 ? float(ww) / res.x : 0.5f;  // working pixels per texel of the effect's resolution
    float breathe = 1 + 0.15f * std::sin(m.GetFloat("_TimeX", 0) * 1.5f);
    float step = amount * kTexelsPerAmount * texel * breathe;
    if (RunOnPixels(c, src, dst, ww, wh, step, temps)) return;

    // Halving step by step: one linear step of more than 2x would skip source pixels.
    RenderTexture* cur = src;
    do {
      int nw = std::max(ww, cur->Width() / 2), nh = std::max(wh, cur->Height() / 2);
      RenderTexture* next = temps.Get(nw, nh);
      if (!next) return;
      c.DrawTarget(cur, next, Whole(next), kWhite, EffectBlend::Replace);
      cur = next;
    } while (cur->Width() > ww || cur->Height() > wh);

    RenderTexture* across = temps.Get(ww, wh);
    RenderTexture* both = temps.Get(ww, wh);
    if (!across || !both) return;
    Average(c, cur, across, step, 0);
    Average(c, across, both, 0, step);
    c.DrawTarget(both, dst, Whole(dst), kWhite, EffectBlend::Replace);
  }

private:
  static constexpr float kTexelsPerAmount = 2;
  static constexpr std::array<float, 5> kTaps{0, -1, 1, -2, 2};

  // Copy i is drawn over the first i at 1/(i+1): a running mean, so no sum can saturate.
  static void Average(EffectCanvas& c, RenderTexture* from, RenderTexture* to, float dx, float dy) {
    Rect r = Whole(to);
    for (std::size_t i = 0; i < kTaps.size(); ++i) {
      Rect shifted{r.x + kTaps[i] * dx, r.y + kTaps[i] * dy, r.width, r.height};
      c.DrawTarget(from, to, shifted, {1, 1, 1, 1.0f / float(i + 1)}, i == 0 ? EffectBlend::Replace : EffectBlend::Alpha);
    }
  }

  // The same steps on the pixels where the canvas offers them, each drawn copy a pass over memory
  // instead of a pass of the renderer. False (nothing drawn) where the canvas does not.
  static bool RunOnPixels(EffectCanvas& c, RenderTexture* src, RenderTexture* dst, int ww, int wh, float step, Temporaries& temps) {
    if (!c.OffersPixels()) return false;
    Scratch& s = TheScratch();
    s.a.Resize(src->Width(), src->Height());
    if (!c.ReadPixels(src, s.a.Bytes())) return false;
    BlurPixels::Picture *cur = &s.a, *next = &s.b;
    do {
      BlurPixels::Stretch(*cur, *next, std::max(ww, cur->width / 2), std::max(wh, cur->height / 2));
      std::swap(cur, next);
    } while (cur->width > ww || cur->height > wh);
    // The drawn copies land on whole pixels: their offsets are cut toward zero.
    std::array<int, 4> offsets{};
    for (std::size_t i = 1; i < kTaps.size(); ++i) offsets[i - 1] = int(0.0f + kTaps[i] * step);
    BlurPixels::Average(*cur, *next, offsets, true);
    BlurPixels::Average(*next, *cur, offsets, false);
    return PutStretched(c, *cur, dst, temps);
  }
};

class SprayProgram : public EffectProgram {
public:
  void Run(EffectCanvas& c, RenderTexture* src, RenderTexture* dst, const Material& m, int) const override {
    c.DrawTarget(src, dst, Whole(dst), kWhite, EffectBlend::Replace);
    std::shared_ptr<Texture> tex = m.GetTexture("_MainTex2");
    if (!tex || tex->Width() <= 0 || tex->Height() <= 0) return;
    float w = float(EffectCanvas::Width(dst)), h = float(EffectCanvas::Height(dst));
    float t = m.GetFloat("_TimeX", 0);
    Rect source{0, 0, float(tex->Width()), float(tex->Height())};
    for (std::size_t i = 0; i < kLayers.size(); ++i) {
      float strength = std::clamp(m.GetFloat(kNames[i], 0), 0.0f, 1.0f);
      if (!(strength > 0)) continue;  // NaN too
      const Layer& l = kLayers[i];
      float tileH = h * l.scale, tileW = tileH * source.width / source.height;
      float x0 = -Fraction(l.seed.x + l.drift.x * t) * tileW;
      float y0 = -Fraction(l.seed.y + l.drift.y * t) * tileH;
      for (float y = y0; y < h; y += tileH)
        for (float x = x0; x < w; x += tileW)
          c.DrawTexture(*tex, source, dst, {x, y, tileW, tileH}, {1, 1, 1, strength}, l.flipX, l.flipY);
    }
  }

private:
  // Each layer shows the texture at its own size and mirroring, so four layers never line up.
  struct Layer {
    float scale;    // tile height in image heights
    Vector2 seed;   // starting offset in tiles
    Vector2 drift;  // tiles per second of the clock; y > 0 runs down the screen
    bool flipX, flipY;
  };
  static constexpr std::array<Layer, 4> kLayers{{{1.00f, {0.00f, 0.00f}, {0.004f, -0.020f}, false, false},
                                                 {0.80f, {0.37f, 0.61f}, {-0.006f, -0.028f}, true, false},
                                                 {1.25f, {0.71f, 0.23f}, {0.003f, -0.014f}, false, true},
                                                 {0.65f, {0.19f, 0.83f}, {-0.002f, -0.036f}, true, true}}};
  static constexpr std::array<const char*, 4> kNames{"_Bullet_1", "_Bullet_2", "_Bullet_3", "_Bullet_4"};
};

class VignetteProgram : public EffectProgram {
public:
  void Run(EffectCanvas& c, RenderTexture* src, RenderTexture* dst, const Material& m, int) const override {
    c.DrawTarget(src, dst, Whole(dst), kWhite, EffectBlend::Replace);
    Color color = m.GetColor("_Vignette_Color", Color::Black());
    Vector4 centerUv = m.GetVector("_Vignette_Center");
    Vector4 settings = m.GetVector("_Vignette_Settings");
    float w = float(EffectCanvas::Width(dst)), h = float(EffectCanvas::Height(dst));
    if (color.a <= 0 || w <= 0 || h <= 0) return;
    Vector2 centre{centerUv.x * w, (1 - centerUv.y) * h};
    float radius = std::max(0.0f, 1.5f - settings.x) * h;
    float soft = std::max(settings.y * h, 1.0f);
    float farthest = 0;
    for (Vector2 corner : {Vector2{0, 0}, Vector2{w, 0}, Vector2{0, h}, Vector2{w, h}})
      farthest = std::max(farthest, Vector2::Distance(corner, centre));
    if (radius >= farthest) return;

    // Rings from the clear radius out: smoothstep through the soft band, then solid past
    // every corner. Inside the first ring nothing is drawn.
    std::vector<std::pair<float, float>> rings;  // radius, alpha
    for (int k = 0; k <= kBandRings; ++k) {
      float f = float(k) / kBandRings;
      rings.emplace_back(radius + soft * f, f * f * (3 - 2 * f));
    }
    rings.emplace_back(std::max(farthest, radius + soft) + 2, 1.0f);

    std::vector<EffectVertex> vertices;
    vertices.reserve(rings.size() * kSegments);
    for (auto [r, a] : rings)
      for (int i = 0; i < kSegments; ++i) {
        float angle = 2 * 3.14159265f * float(i) / kSegments;
        vertices.push_back({{centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)}, {color.r, color.g, color.b, color.a * a}});
      }
    std::vector<int> indices;
    indices.reserve((rings.size() - 1) * kSegments * 6);
    for (int ring = 0; ring + 1 < int(rings.size()); ++ring)
      for (int i = 0; i < kSegments; ++i) {
        int a = ring * kSegments + i, b = ring * kSegments + (i + 1) % kSegments;
        int a2 = a + kSegments, b2 = b + kSegments;
        indices.insert(indices.end(), {a, b, b2, a, b2, a2});
      }
    c.DrawTriangles(dst, vertices, indices);
  }

private:
  static constexpr int kBandRings = 8;
  static constexpr int kSegments = 128;
};

struct Programs {
  std::map<std::string, std::unique_ptr<EffectProgram>, std::less<>> byName;
  Programs() {
    Add("Kordo/BlurryEffect", std::make_unique<BlurProgram>());
    Add("SprayEffect", std::make_unique<SprayProgram>());
    Add("Hidden/KDVignetteShader", std::make_unique<VignetteProgram>());
  }
  void Add(const char* name, std::unique_ptr<EffectProgram> p) {
    Shader::Register(std::make_shared<Shader>(name, ShaderProgram::Copy));
    byName[name] = std::move(p);
  }
};

const Programs& Table() {
  static const Programs p;
  return p;
}

// The shaders exist from the start, so Shader::Find sees them before any effect ran.
struct Registration {
  Registration() { Table(); }
} registration;

}  // namespace

const EffectProgram* EffectProgram::For(const Shader* shader) {
  if (!shader) return nullptr;
  const Programs& p = Table();
  auto it = p.byName.find(shader->Name());
  return it == p.byName.end() ? nullptr : it->second.get();
}

void EffectGraphics::Blit(RenderTexture* src, RenderTexture* dst, const Material* material, int pass) {
  Graphics::Blit(src, dst, material, pass);  // which runs effect programs itself
}

void EffectGraphics::BlitFiltered(RenderTexture* src, RenderTexture* dst) {
  RenderSystem* rs = RenderSystem::Current();
  if (!rs || !src || src == dst) return;
  auto canvas = EffectCanvas::For(rs->Device());
  if (!canvas) return Graphics::Blit(src, dst);
  if (canvas->OffersPixels()) {
    BlurPixels::Picture& pic = TheScratch().a;
    pic.Resize(src->Width(), src->Height());
    Temporaries temps;
    if (canvas->ReadPixels(src, pic.Bytes()) && PutStretched(*canvas, pic, dst, temps)) return;
  }
  canvas->DrawTarget(src, dst, Whole(dst), kWhite, EffectBlend::Replace);
}

bool EffectGraphics::Supported() { return RenderSystem::Current() != nullptr; }

}  // namespace Vanto
