// The timers of level scripts and their registry.
#include "game/actions/LWSchedule.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDSchedule.h"
#include "game/actions/LWFsmAction.h"

namespace Game {

static Vanto::RegisterComponent<LWScheduleCom> registerScheduleCom("LWScheduleCom");

bool LWScheduleCom::Schedule(int ID, ILWSchedule* schedule) {
  // emplace never overwrites: with 3 already present, a second timer for 3 is turned away and the
  // first stays reachable.
  if (!m_Maps.emplace(ID, schedule).second) {
    Vanto::Debug::LogError("LWScheduleCom on '" + GetStagebit()->Name() + "': a timer with ID " + std::to_string(ID) +
                           " is registered already (kept by ExitRemove false?); give the new one another ID");
    return false;
  }
  return true;
}

// Forgets the number and leaves the timer running; the caller stops it in the scheduler. An
// unknown ID changes nothing.
void LWScheduleCom::RemoveSchedule(int ID) { m_Maps.erase(ID); }

void LWScheduleCom::Pause(int ID) {
  // An unknown ID is ignored, so a pause that comes after its timer has gone does no harm.
  if (auto it = m_Maps.find(ID); it != m_Maps.end()) it->second->Pause();
}

void LWScheduleCom::Resume(int ID) {
  if (auto it = m_Maps.find(ID); it != m_Maps.end()) it->second->Resume();
}

void LWScheduleCom::OnDestroy() {
  // The map is moved to a local first, so the loop walks a container that nobody else can reach,
  // even if a timer's Destroy were to call back into this registry. The pointers are not owned:
  // Destroy stops a timer but doesn't delete the action behind it.
  auto timers = std::move(m_Maps);
  m_Maps.clear();
  for (auto& [id, t] : timers) t->Destroy();
}

namespace {

// The action is its own timer entry: the registry holds it as an ILWSchedule, and the scheduler
// knows it by the pair of Tick() and `this`. Pausing, resuming and removing must pass that same
// pair to find the timer.
class LWSchedule : public LWFsmAction, public ILWSchedule {
public:
  Statecraft::FsmInt ID = 0;
  Statecraft::FsmFloat Interval = 0.0f;
  Statecraft::FsmFloat Delay = 0.0f;
  Statecraft::FsmBool Pasued = false;
  Statecraft::FsmBool ExitRemove = true;
  Statecraft::FsmEvent Event;

  ~LWSchedule() override {
    // A timer kept past its state must not outlive the action it calls.
    if (Kordo::KDSchedule::HasSP()) Kordo::KDSchedule::SP().RemoveAllSchedule(this);
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("ID", ID);
    v("Interval", Interval);
    v("Delay", Delay);
    v("Pasued", Pasued);
    v("ExitRemove", ExitRemove);
    v("Event", Event);
  }
  void OnEnter() override {
    LWScheduleCom* registry = Cached(m_LWScheduleCom, Owner(), true);
    Kordo::KDSchedule::SP().AddScheduleTimer(Tick(), this, Interval.Value(), Delay.Value(), -1,
                                             Kordo::KDSchedule::TIMER_PRIORITY, Pasued.Value());
    // The number is copied because `ID` is a variable that the level may change while the state
    // runs, and the exit has to work with the number used at entry.
    registeredID_ = ID.Value();
    // A taken ID leaves the action unfinished: its state waits (the restarted timer ticks on).
    if (registry && registry->Schedule(registeredID_, this)) Finish();
  }
  void OnExit() override {
    // When `ExitRemove` is false, both the timer and its number stay: it goes on sending `Event`
    // after the state is left, and can still be paused by ID.
    if (!ExitRemove.Value()) return;
    Kordo::KDSchedule::SP().RemoveSchedule(Tick(), this);
    if (LWScheduleCom* registry = m_LWScheduleCom.Get()) registry->RemoveSchedule(registeredID_);
  }

  void Pause() override { Kordo::KDSchedule::SP().PauseShcedule(Tick(), this); }
  void Resume() override { Kordo::KDSchedule::SP().ResumeShcedule(Tick(), this); }
  // Called by the registry when its object is destroyed. The map is already empty then, so the
  // scheduler's side is all that remains to be removed.
  void Destroy() override {
    if (Kordo::KDSchedule::HasSP()) Kordo::KDSchedule::SP().RemoveSchedule(Tick(), this);
  }

private:
  Kordo::KDLoopHandler Tick() { return Kordo::KDLoopHandler::From<&LWSchedule::onTick>(this); }
  // The event goes to the machine whichever state it is in when the tick comes.
  void onTick(float) { SendEvent(Event); }
  Vanto::Ref<LWScheduleCom> m_LWScheduleCom;
  int registeredID_ = 0;
};

// Pause and resume reach a timer through the registry of `stagebit` by its number.
class LWScheduleControl : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmInt ID = 0;
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("ID", ID);
  }

protected:
  // Looks for a registry but doesn't create one. An object without timers gives null, and the
  // pause or resume then finishes without effect.
  LWScheduleCom* Registry() {
    Vanto::Stagebit* s = stagebit.Get(Machine());
    return s ? s->GetComponent<LWScheduleCom>() : nullptr;
  }
};

class LWSchedulePause : public LWScheduleControl {
public:
  void OnEnter() override {
    if (LWScheduleCom* r = Registry()) r->Pause(ID.Value());
    Finish();
  }
};

class LWScheduleResume : public LWScheduleControl {
public:
  void OnEnter() override {
    if (LWScheduleCom* r = Registry()) r->Resume(ID.Value());
    Finish();
  }
};

RegisterGameAction<LWSchedule> regSchedule(
    "LWSchedule",
    "Sends `Event` to its machine every `Interval` seconds (every frame with 0) after `Delay`, registered as `ID` on the "
    "machine's object; `Pasued` starts it paused; `ExitRemove` ends it with the state.");
RegisterGameAction<LWSchedulePause> regPause("LWSchedulePause", "Pauses the timer `ID` registered on `stagebit`.");
RegisterGameAction<LWScheduleResume> regResume("LWScheduleResume", "Resumes the timer `ID` registered on `stagebit`.");

}  // namespace

}  // namespace Game
