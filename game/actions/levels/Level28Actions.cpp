// Level 28: a machine that hears of every drag on its object.
#include "game/actions/LWFsmAction.h"
#include "game/actions/levels/LevelBehaviours.h"

namespace Game {

namespace {

class Level28LuDragAction : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;  // not read: the drag is always the machine's own object's
  Statecraft::FsmEvent Event;
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("Event", Event);
  }
  // Neither finishes nor lets go on exit: the handler stays after the state is left.
  void OnEnter() override {
    Level28LuDrag* drag = Cached(m_Level28LuDrag, Owner());
    if (!drag) return;
    // The drag component may outlive the machine (removed on its own): then the handler is dead.
    Vanto::Ref<Statecraft::Fsm> machine = &Machine();
    drag->OnDragHandler = [this, machine] {
      if (machine) OnDragEvent();
    };
  }

private:
  void OnDragEvent() { SendEvent(Event); }
  Vanto::Ref<Level28LuDrag> m_Level28LuDrag;
};

RegisterGameAction<Level28LuDragAction> regLuDrag(
    "Level28LuDragAction",
    "Sends `Event` to this machine on every drag event (each frame the finger moves while dragging) on the "
    "Level28LuDrag of the machine's object, from its first entry on, after the state exits too. Never finishes.");

}  // namespace

}  // namespace Game
