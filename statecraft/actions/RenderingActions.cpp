// Standard actions on what is drawn: a sprite renderer's sprite and sorting, and the colour and
// alpha of a sprite renderer or a UI graphic.
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {

namespace {

// The coloured parts of an object: its sprite renderer and its UI graphic, either or both.
struct Tinted {
  // References, because FadeAlpha keeps them over many frames: a part destroyed meanwhile gives
  // null, and Get and Set pass over it.
  Vanto::Ref<Vanto::SpriteRenderer> sprite;
  Vanto::Ref<Vanto::Graphic> graphic;

  // Null parts after a warning when the object has neither.
  static Tinted Of(const FsmAction& action, const FsmOwnerDefault& stagebit) {
    Tinted t;
    Vanto::Stagebit* s = ObjectOrWarn(action, stagebit);
    if (!s) return t;
    t.sprite = s->GetComponent<Vanto::SpriteRenderer>();
    t.graphic = s->GetComponent<Vanto::Graphic>();
    if (!t) action.LogWarning("object '" + s->Name() + "' has no SpriteRenderer or UI Graphic");
    return t;
  }
  explicit operator bool() const { return sprite || graphic; }
  // With both parts present the sprite renderer's colour counts, so a fade starts both from its
  // alpha: a graphic at 0.5 beside a sprite at 1 begins at 1.
  Vanto::Color Get() const {
    if (auto* r = sprite.Get()) return r->color();
    if (auto* g = graphic.Get()) return g->GetColor();
    return {};
  }
  void Set(Vanto::Color c) const {
    if (auto* r = sprite.Get()) r->color(c);
    if (auto* g = graphic.Get()) g->SetColor(c);
  }
};

class SetSprite : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmObject sprite;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    sprite.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("sprite", sprite);
  }
  std::string InputProblem() const override {
    // A variable's content is not known yet, so Run checks it on entry; a fixed path is checked
    // here.
    if (sprite.Variable()) return {};
    const std::string& path = sprite.Value().assetPath;
    if (path.empty()) return "input 'sprite' needs a sprite path (\"Sprites/Name\" or \"Atlas#name\") or an object variable";
    std::string problem;
    // Loaded just for the problem text; the sprite itself is dropped and Run loads it again.
    Load(path, problem);
    return problem;
  }
  void OnEnter() override {
    Run();
    Finish();
  }

private:
  void Run() {
    auto* r = ComponentOrWarn<Vanto::SpriteRenderer>(*this, stagebit, "SpriteRenderer");
    if (!r) return;
    const ObjectValue& v = sprite.Value();
    if (v.IsNone()) {
      // Only a variable can hold none here: it clears the picture.
      r->sprite(nullptr);
      return;
    }
    // The value is not none, so without an asset path it holds a scene object.
    if (v.assetPath.empty()) {
      LogWarning("input 'sprite' holds a scene object, not a sprite path");
      return;
    }
    std::string problem;
    std::shared_ptr<Vanto::Sprite> s = Load(v.assetPath, problem);
    if (!s) {
      LogWarning(problem);
      return;
    }
    r->sprite(std::move(s));
  }
  // Returns null together with a text in `problem`, whether the loader threw or found nothing. On
  // success `problem` is left untouched, which is why the callers pass in an empty string.
  static std::shared_ptr<Vanto::Sprite> Load(const std::string& path, std::string& problem) {
    std::shared_ptr<Vanto::Sprite> s;
    try {
      s = Vanto::LoadSpriteReference(path);
    } catch (const std::exception& e) {
      problem = std::string("input 'sprite': ") + e.what();
      return nullptr;
    }
    if (!s) problem = "no sprite \"" + path + "\"";
    return s;
  }
};

class SetColor : public EveryFrameAction {
public:
  FsmOwnerDefault stagebit;
  FsmColor color;
  void Reset() override {
    EveryFrameAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
    color = Vanto::Color::White();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("color", color);
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override {
    // Gathered again on each run, so a renderer or graphic added or replaced while the state is
    // active gets the colour too.
    Tinted t = Tinted::Of(*this, stagebit);
    if (!t) {
      // Ends the repetition, so a missing part is not reported again every frame.
      Finish();
      return;
    }
    // Replaces alpha along with red, green and blue, so it also overrides what a fade has set.
    t.Set(color.Value());
  }
};

class FadeAlpha : public TimedAction {
public:
  FsmOwnerDefault stagebit;
  FsmFloat alpha;
  void Reset() override {
    TimedAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
    alpha = 0.0f;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("alpha", alpha);
    TimedFields(v);
  }

protected:
  // Start and target are both read once here: a variable behind `alpha` that changes during the
  // fade does not bend it. False means that there is nothing to fade.
  bool Begin() override {
    target_ = Tinted::Of(*this, stagebit);
    if (!target_) return false;
    from_ = target_.Get().a;
    to_ = alpha.Value();
    return true;
  }
  // A fade from 1 to 0.2 gives 1 + (0.2 - 1) * 0.5 = 0.6 at an eased value of 0.5. At exactly 1
  // the target itself is taken, so rounding cannot leave the alpha slightly beside it.
  void Apply(float eased) override {
    // Only alpha: a colour set meanwhile by another action keeps its red, green and blue.
    const float a = eased == 1.0f ? to_ : from_ + (to_ - from_) * eased;
    if (auto* r = target_.sprite.Get()) {
      Vanto::Color c = r->color();
      c.a = a;
      r->color(c);
    }
    if (auto* g = target_.graphic.Get()) {
      Vanto::Color c = g->GetColor();
      c.a = a;
      g->SetColor(c);
    }
  }

private:
  Tinted target_;
  float from_ = 1, to_ = 0;
};

class SetSortingOrder : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmInt order;
  FsmString layerName;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    order = 0;
    // None leaves the sorting layer as it is, while `order` is applied on each entry.
    layerName.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("order", order);
    v("layerName", layerName);
  }
  std::string InputProblem() const override {
    if (layerName.IsNone() || layerName.Variable()) return {};
    return LayerProblem(layerName.Value());
  }
  void OnEnter() override {
    // Asks for the Renderer base type, so the action is not tied to sprite renderers.
    if (auto* r = ComponentOrWarn<Vanto::Renderer>(*this, stagebit, "renderer")) {
      // Set before the layer is checked: an unknown layer name costs a warning and the layer
      // change, but not the order.
      r->sortingOrder(order.Value());
      if (!layerName.IsNone()) {
        if (std::string problem = LayerProblem(layerName.Value()); problem.empty()) r->sortingLayerName(layerName.Value());
        else LogWarning(problem);
      }
    }
    Finish();
  }

private:
  // A negative ID means that the layer is unknown; 0 is a valid ID. InputProblem calls this for a
  // fixed name and OnEnter for the name as it is on entry.
  static std::string LayerProblem(const std::string& name) {
    if (Vanto::SortingLayer::NameToID(name) >= 0) return {};
    return "no sorting layer \"" + name + "\"";
  }
};

constexpr const char* G = "Rendering";
RegisterAction<SetSprite> regSetSprite(
    "SetSprite", G,
    "Shows the sprite `sprite` (a sprite path, or an object variable holding one; none clears it) in the "
    "SpriteRenderer of `stagebit`.");
RegisterAction<SetColor> regSetColor("SetColor", G,
                                     "Sets the colour of the SpriteRenderer or UI Graphic of `stagebit` to `color`.");
RegisterAction<FadeAlpha> regFadeAlpha(
    "FadeAlpha", G,
    "Fades the alpha of the SpriteRenderer or UI Graphic of `stagebit` from its value on entry to `alpha` over "
    "`time` seconds with `ease`, then sends `finishEvent`.");
RegisterAction<SetSortingOrder> regSetSortingOrder(
    "SetSortingOrder", G,
    "Sets the sorting order of the renderer of `stagebit` to `order`, and its sorting layer to `layerName` when "
    "that is set.");

}  // namespace

}  // namespace Statecraft::Actions
