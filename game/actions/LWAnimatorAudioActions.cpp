// The animation and sound actions: play, freeze and restart an object's animation, switch
// another machine's state when an event arrives, play and stop sounds.
#include <optional>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Stagebit.h"
#include "framework/audio/KDAudioManager.h"
#include "game/actions/LWAudioCtrl.h"
#include "game/actions/LWFsmAction.h"
#include "game/launch/LWHelpUtils.h"
#include "statecraft/Fsm.h"

namespace Game {

namespace {

// Works as an event filter: each event that reaches the active state passes through OnEvent, which
// compares its name with listenerEvent and switches the other machine on a match.
class LWAnimatorEventToState : public LWFsmAction {
public:
  Vanto::Ref<Statecraft::Fsm> FsmComponent;
  Statecraft::FsmString StateName;
  Statecraft::FsmString listenerEvent;
  bool eatEvents = false;
  // Unset means that no event matches, until content gives a name.
  void Reset() override { listenerEvent.SetNone(); }
  void Fields(Vanto::FieldVisitor& v) override {
    v("FsmComponent", FsmComponent);
    v("StateName", StateName);
    v("listenerEvent", listenerEvent);
    v("eatEvents", eatEvents);
  }
  // No entry step: it never finishes and only filters the state's events.
  bool OnEvent(Statecraft::FsmEvent e) override {
    if (listenerEvent.IsNone() || listenerEvent.Value() != e.Name()) return false;
    if (Statecraft::Fsm* fsm = FsmComponent.Get()) LWHelpUtils::ChangeFSMState(fsm, StateName.Value());
    // A matching event is eaten even when FsmComponent is empty and nothing was switched.
    return eatEvents;
  }
};

// The shared part of the animator actions: the target's animator, cached.
class AnimatorAction : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmString stateName;
  Statecraft::FsmInt layer;
  void Reset() override { layer.SetNone(); }

protected:
  // Looks the target up on each call, so a changed `stagebit` input leads to the new object's
  // animator; the cached one is reused only while it sits on the same object. Null when there is
  // no object or it has no animator.
  Vanto::Animator* Target() {
    Vanto::Stagebit* s = stagebit.Get(Machine());
    return s ? Cached(_animator, s) : nullptr;
  }
  // An unset layer is passed to the animator as -1.
  int Layer() const { return layer.IsNone() ? -1 : layer.Value(); }
  // Plays the state at `time`, shows its pose at once and freezes the animator there.
  void Freeze(Vanto::Animator& a, float time) {
    a.Play(stateName.Value(), Layer(), time);
    // A step of zero seconds applies the pose without moving on from `time`.
    a.Update(0);
    a.Enabled(false);
  }

private:
  Vanto::Ref<Vanto::Animator> _animator;
};

// Starts a state once and finishes, or with everyFrame starts it again on each update and stays
// unfinished. Inputs are read at each start, so bound variables may change the state, layer or
// time between frames.
class LWAnimatorPlay : public AnimatorAction {
public:
  // Unset differs from 0: unset hands the animator no time at all, while 0 asks for the beginning
  // of the state.
  Statecraft::FsmFloat normalizedTime;
  bool everyFrame = false;
  void Reset() override {
    AnimatorAction::Reset();
    normalizedTime.SetNone();
    everyFrame = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("stateName", stateName);
    v("layer", layer);
    v("normalizedTime", normalizedTime);
    v("everyFrame", everyFrame);
  }
  void OnEnter() override {
    Vanto::Animator* a = Target();
    if (!a) {
      // Finishes even with everyFrame, so that a missing animator does not hold up the state.
      Finish();
      return;
    }
    // The freezing actions leave the animator disabled, so it has to be enabled before it can play
    // on.
    if (!a->Enabled()) a->Enabled(true);
    play(*a);
    if (!everyFrame) Finish();
  }
  void OnUpdate() override {
    if (Vanto::Animator* a = Target()) play(*a);
  }

private:
  void play(Vanto::Animator& a) {
    std::optional<float> t;
    if (!normalizedTime.IsNone()) t = normalizedTime.Value();
    a.Play(stateName.Value(), Layer(), t);
  }
};

// Leaves the animator disabled after it finishes, until something enables it again, as
// LWAnimatorPlay does.
class LWAnimatorStop : public AnimatorAction {
public:
  Statecraft::FsmFloat normalizedTime;
  void Reset() override {
    AnimatorAction::Reset();
    normalizedTime.SetNone();
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("stateName", stateName);
    v("layer", layer);
    v("normalizedTime", normalizedTime);
  }
  void OnEnter() override {
    if (Vanto::Animator* a = Target()) Freeze(*a, normalizedTime.IsNone() ? 0.0f : normalizedTime.Value());
    Finish();
  }
};

// Has the effect of LWAnimatorStop with normalizedTime unset: both freeze at time 0.
class LWAnimatorStopStart : public AnimatorAction {
public:
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("stateName", stateName);
    v("layer", layer);
  }
  void OnEnter() override {
    if (Vanto::Animator* a = Target()) Freeze(*a, 0.0f);
    Finish();
  }
};

// A clip input: an object reference that is not a sound clip counts as none.
std::shared_ptr<Vanto::AudioClip> ClipOf(const Statecraft::FsmObject& input) {
  return input.IsNone() ? nullptr : input.Asset<Vanto::AudioClip>();
}

// Leaves the playing to an LWAudioCtrl on the owner, which also waits out the delay and remembers
// the loops. The action itself finishes on entry, before a delayed sound is heard.
class LWAudioPlay : public LWFsmAction {
public:
  Statecraft::FsmObject audioClip;
  Statecraft::FsmBool isLoop;
  Statecraft::FsmFloat delayTime;
  Statecraft::FsmBool stopOnExit;
  void Fields(Vanto::FieldVisitor& v) override {
    v("audioClip", audioClip);
    v("isLoop", isLoop);
    v("delayTime", delayTime);
    v("stopOnExit", stopOnExit);
  }
  void OnEnter() override {
    // The last argument adds the controller to the owner when it has none, so content need not
    // place one.
    if (LWAudioCtrl* ctrl = Cached(m_LWAudioCtrl, Owner(), true))
      ctrl->PlaySoundFSMAction(ClipOf(audioClip), delayTime.Value(), isLoop.Value());
    Finish();
  }
  void OnExit() override {
    // Only loops are stopped on exit; a sound played once runs to its end. The inputs are read
    // again here, so audioClip has to hold the same clip as on entry for its loop to end.
    if (!isLoop.Value() || !stopOnExit.Value()) return;
    // Uses the cached controller without adding one, since a new controller would have no loop to
    // stop.
    if (LWAudioCtrl* ctrl = m_LWAudioCtrl.Get()) ctrl->StopLoopSound(ClipOf(audioClip));
  }

private:
  Vanto::Ref<LWAudioCtrl> m_LWAudioCtrl;
};

// Goes straight to the audio manager, so the clip may have been started by another object.
class LWAudioStop : public LWFsmAction {
public:
  Statecraft::FsmObject audioClip;
  void Fields(Vanto::FieldVisitor& v) override { v("audioClip", audioClip); }
  void OnEnter() override {
    // An unset input, or an object that is not a sound clip, stops nothing and the action still
    // finishes.
    if (auto clip = ClipOf(audioClip)) Kordo::KDAudioManager::SP().StopSound(clip);
    Finish();
  }
};

// These objects register the actions when they are constructed at program start. Their
// descriptions restate the behaviour above in words, so a change to an action has to be made here
// as well.
RegisterGameAction<LWAnimatorEventToState> regEventToState(
    "LWAnimatorEventToState",
    "While its state is active, the event `listenerEvent` switches `FsmComponent` to `StateName`; with `eatEvents` the "
    "own machine does not see the event.");
RegisterGameAction<LWAnimatorPlay> regPlay(
    "LWAnimatorPlay",
    "Plays `stateName` on the animator of `stagebit` (waking a frozen one), on `layer` from `normalizedTime` when set; "
    "with `everyFrame` again every frame.");
RegisterGameAction<LWAnimatorStop> regStop("LWAnimatorStop",
                                           "Freezes the animator of `stagebit` in `stateName` at `normalizedTime` (0 when unset).");
RegisterGameAction<LWAnimatorStopStart> regStopStart("LWAnimatorStopStart",
                                                     "Freezes the animator of `stagebit` in the first pose of `stateName`.");
RegisterGameAction<LWAudioPlay> regAudioPlay(
    "LWAudioPlay",
    "Plays `audioClip` after `delayTime` seconds, looped with `isLoop` (one copy of a loop at a time); `stopOnExit` "
    "ends the loop when the state is left.");
RegisterGameAction<LWAudioStop> regAudioStop("LWAudioStop", "Stops `audioClip` wherever it plays.");

}  // namespace

}  // namespace Game
