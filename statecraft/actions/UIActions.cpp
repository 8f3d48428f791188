// Standard actions of the UI: the string of a Text, the sprite of an Image, whether a Button
// takes clicks.
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "statecraft/actions/ActionSupport.h"
#include "statecraft/actions/ObjectSupport.h"

namespace Statecraft::Actions {

namespace {

// Changes one UI component per action, found through the object that `stagebit` names. SetText
// does its work in Run and so can be repeated with `everyFrame`; the other two act once in OnEnter
// and finish there, whether or not the component was found. SetImageSprite keeps two cases apart:
// a none value clears the image, while a value that gives no sprite warns and leaves the image
// alone.
class SetText : public EveryFrameAction {
public:
  FsmOwnerDefault stagebit;
  FsmString text;
  void Reset() override {
    EveryFrameAction::Reset();
    stagebit = FsmOwnerDefault::Owner();
    text = std::string();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("text", text);
    v("everyFrame", everyFrame);
  }

protected:
  void Run() override {
    auto* t = ComponentOrWarn<Vanto::Text>(*this, stagebit, "Text");
    if (!t) {
      Finish();
      return;
    }
    // Compared first, so repeated runs with the same text do not set the component again.
    if (t->GetText() != text.Value()) t->SetText(text.Value());
  }
};

class SetImageSprite : public FsmAction {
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
  void OnEnter() override {
    if (auto* image = ComponentOrWarn<Vanto::Image>(*this, stagebit, "Image")) Apply(*image);
    Finish();
  }

private:
  void Apply(Vanto::Image& image) {
    const ObjectValue& value = sprite.Value();
    // None is a request to clear, so it is handled before the load below, where a missing sprite
    // counts as a failure.
    if (value.IsNone()) {
      image.SetSprite(nullptr);
      return;
    }
    // By reference, as images name their sprites in content: a file or "<atlas>#<name>".
    std::shared_ptr<Vanto::Sprite> s = value.assetPath.empty() ? nullptr : Vanto::LoadSpriteReference(value.assetPath);
    // Two cases meet here: a value that is not none but has an empty path, and a path that loads
    // nothing. The warning tells them apart, and returning early keeps the sprite shown so far.
    if (!s) {
      LogWarning(value.assetPath.empty() ? std::string("sprite is a scene object, not a sprite asset")
                                         : "no sprite at '" + value.assetPath + "'");
      return;
    }
    image.SetSprite(std::move(s));
  }
};

class SetButtonEnabled : public FsmAction {
public:
  FsmOwnerDefault stagebit;
  FsmBool enabled;
  void Reset() override {
    stagebit = FsmOwnerDefault::Owner();
    enabled = true;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("enabled", enabled);
  }
  void OnEnter() override {
    if (auto* b = ComponentOrWarn<Vanto::Button>(*this, stagebit, "Button")) b->Interactable(enabled.Value());
    Finish();
  }
};

RegisterAction<SetText> regSetText("SetText", "UI", "Sets the string of the Text of `stagebit` to `text`.");
RegisterAction<SetImageSprite> regSetImageSprite(
    "SetImageSprite", "UI",
    "Shows the sprite asset `sprite` (a path, or \"<atlas>#<name>\") in the Image of `stagebit`; none clears it.");
RegisterAction<SetButtonEnabled> regSetButtonEnabled(
    "SetButtonEnabled", "UI", "Makes the Button of `stagebit` take clicks (`enabled`) or refuse them.");

}  // namespace

}  // namespace Statecraft::Actions
