// The actions through which level machines use the bag: LWPickUpItem (an object collectable by
// a tap), LWItemDrop (an object that takes items dragged out of the bag) and LWDeleteBagItem.
#include <string>

#include "engine/core/Stagebit.h"
#include "engine/events/EventData.h"
#include "framework/ui/KDEventTriggerListener.h"
#include "game/actions/LWFsmAction.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/LWItemDrag.h"
#include "game/launch/LWEvent.h"
#include "statecraft/Fsm.h"

namespace Game {

namespace {

// Has two modes chosen on entry: collect at once, or wait for taps. Waiting goes on after Finish,
// until the state exits.
class LWPickUpItem : public LWFsmAction {
public:
  Statecraft::FsmInt ItemID;
  Statecraft::FsmBool IsExecute;
  Statecraft::FsmEvent PickUpEvent;

  // An action can be destroyed while its state is still active, without OnExit having run. The
  // listener belongs to the object and may live on, and its handler would then call into a dead
  // action.
  ~LWPickUpItem() override {
    if (Kordo::KDEventTriggerListener* listener = m_EventListener.Get()) listener->OnClick.Unsubscribe(handler());
  }
  void Reset() override {
    ItemID = 0;
    IsExecute = false;
    PickUpEvent = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("ItemID", ItemID);
    v("IsExecute", IsExecute);
    v("PickUpEvent", PickUpEvent);
  }
  void OnEnter() override {
    // In this mode no listener is set up and `PickUpEvent` is not sent.
    if (IsExecute.Value()) {
      SendGameEvent(LWEvent::PickUpItem, Kordo::KDEventArgs{ItemID.Value()});
    } else {
      Listen(m_EventListener, Owner(), handler());
    }
    Finish();
  }
  void OnExit() override { StopListening(m_EventListener, handler()); }

private:
  Kordo::VoidDelegate1::Handler handler() { return Kordo::VoidDelegate1::Handler::From<&LWPickUpItem::onClick>(this); }
  void onClick(Vanto::Stagebit* /*go*/, Vanto::PointerEventData* /*e*/) {
    // The item is announced before the machine's own event, because that event may take the
    // machine out of this state. The ID is read at the tap, so a change made since entry counts.
    SendGameEvent(LWEvent::PickUpItem, Kordo::KDEventArgs{ItemID.Value()});
    SendEvent(PickUpEvent);
  }

  Vanto::Ref<Kordo::KDEventTriggerListener> m_EventListener;
};

// Subscribes to a drop component on the target object for as long as the state is active. Dropping
// item 12 with `variableName` "key" sets key to 12 in the named machine before `Event` is sent, so
// the next state can branch on it.
class LWItemDrop : public LWFsmAction {
public:
  Statecraft::FsmOwnerDefault stagebit;
  Statecraft::FsmString fsmName;
  Statecraft::FsmString variableName;
  Statecraft::FsmBool isDeleteItem = true;
  Statecraft::FsmEvent Event;

  ~LWItemDrop() override {
    if (LWItemDropComponent* drop = m_ItemDropComponent.Get()) drop->Unsubscribe(handler());
  }
  void Reset() override {
    stagebit = Statecraft::FsmOwnerDefault::Owner();
    fsmName.SetNone();
    variableName = std::string();
    isDeleteItem = true;
    Event = {};
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("stagebit", stagebit);
    v("fsmName", fsmName);
    v("variableName", variableName);
    v("isDeleteItem", isDeleteItem);
    v("Event", Event);
  }
  void OnEnter() override {
    // Kept as a member because onDrop, called much later, looks for the machine on this same
    // object.
    go = stagebit.Get(Machine());
    if (LWItemDropComponent* drop = go ? Cached(m_ItemDropComponent, go.Get(), true) : nullptr) {
      // The flag belongs to the component, which several machines may share; each entry sets it,
      // and OnExit clears it when the last subscriber has left.
      drop->RaycasetValid = true;
      drop->Subscribe(handler());
    }
    Finish();
  }
  void OnExit() override {
    LWItemDropComponent* drop = m_ItemDropComponent.Get();
    if (!drop) return;
    // Must come before the check below: while this handler is still subscribed the component has a
    // subscriber, and the flag would never be cleared.
    drop->Unsubscribe(handler());
    // Another machine's state may still take drops on this object.
    if (!drop->OnDropHandle.HasSubscribers()) drop->RaycasetValid = false;
    // With the reference cleared, the destructor finds nothing left to unsubscribe.
    m_ItemDropComponent = nullptr;
  }

private:
  LWItemDropHandler::Handler handler() { return LWItemDropHandler::Handler::From<&LWItemDrop::onDrop>(this); }

  void onDrop(Kordo::DragDataInfo& info) {
    LWItemDragDataObject* data = info.DataAs<LWItemDragDataObject>();
    // A drag that carries something other than a bag item is ignored: no variable is written, no
    // item is consumed and no event goes out.
    if (!data || !data->Vo) return;
    // Without a machine name the variable is skipped, but the item is still consumed and the event
    // sent.
    if (!fsmName.IsNone()) {
      const std::string& name = fsmName.Value();
      // The search by name is repeated when the object or the name has changed since the last
      // drop; otherwise the machine found before is used again.
      if (go.Get() != goLastFrame.Get() || name != fsmNameLastFrame) {
        goLastFrame = go;
        fsmNameLastFrame = name;
        fsm = go ? Statecraft::Fsm::Find(go.Get(), name) : nullptr;
      }
      Statecraft::Fsm* target = fsm.Get();
      // Leaves before the item is marked or deleted, so a drop that can't reach its machine costs
      // the player nothing. A missing variable, in contrast, gives a warning and the drop goes on.
      if (!target) {
        LogWarning("Could not find FSM: " + name);
        return;
      }
      if (Statecraft::FsmVariable* var = target->FindVariable(variableName.Value(), Statecraft::VarType::Int))
        var->SetInt(data->Vo->ID);
      else
        LogWarning("Could not find variable: " + variableName.Value());
    }
    // The decision is written back into the drag's own data, where the code that started the drag
    // can read it.
    data->IsDelete = isDeleteItem.Value();
    if (data->IsDelete) SendGameEvent(LWEvent::DeleteItem, Kordo::KDEventArgs{data->Vo->ID});
    // Comes last because it may leave the state and run OnExit, which drops the component
    // reference; by then the variable and the bag are settled.
    SendEvent(Event);
  }

  Vanto::Ref<LWItemDropComponent> m_ItemDropComponent;
  Vanto::Ref<Vanto::Stagebit> go;
  Vanto::Ref<Vanto::Stagebit> goLastFrame;
  std::string fsmNameLastFrame;
  Vanto::Ref<Statecraft::Fsm> fsm;
};

class LWDeleteBagItem : public LWFsmAction {
public:
  Statecraft::FsmInt itemID;
  Statecraft::FsmBool deleteAll;

  void Reset() override {
    itemID = 0;
    deleteAll = false;
  }
  void Fields(Vanto::FieldVisitor& v) override {
    v("itemID", itemID);
    v("deleteAll", deleteAll);
  }
  void OnEnter() override {
    // Sends the same event as a consumed drop, but with a second argument for the whole pile.
    // LWItemDrop sends the ID alone, so a receiver must accept both lengths.
    SendGameEvent(LWEvent::DeleteItem, Kordo::KDEventArgs{itemID.Value(), deleteAll.Value()});
    Finish();
  }
};

RegisterGameAction<LWPickUpItem> regPickUp(
    "LWPickUpItem",
    "Makes the machine's object collectable: each tap while the state is active picks up `ItemID` (\"PickUpItem\") and "
    "sends `PickUpEvent`; with `IsExecute` the item is picked up on entry, without a tap or event.");
RegisterGameAction<LWItemDrop> regDrop(
    "LWItemDrop",
    "Makes `stagebit` a target for bag items that name it in `UseTarget` while the state is active; a drop writes the "
    "item id into the int `variableName` of the machine `fsmName` on it, consumes the item when `isDeleteItem` and "
    "sends `Event`.");
RegisterGameAction<LWDeleteBagItem> regDelete("LWDeleteBagItem",
                                              "Takes `itemID` out of the bag: one, or the whole pile with `deleteAll`.");

}  // namespace

}  // namespace Game
