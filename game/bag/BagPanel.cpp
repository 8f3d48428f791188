/*
 * Runs the bag as a loop over bus events: a pick-up queues a cloned record, the front record is
 * shown in the item panel, and its confirmation moves it into a slot and starts the next round.
 * The record stays at the front of m_queue until BagAddItem removes it, so the front is what the
 * panel shows. m_IsShowing is raised while a round is pending or on screen and keeps pick-ups from
 * starting a second one. Combining, dragging and deleting all work by changing a slot's pile
 * count.
 */
#include "game/bag/BagPanel.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Stagebit.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "framework/ui/KDUIEvent.h"
#include "game/bag/BagItem.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LWEvent.h"
#include "game/launch/UIConfig.h"

namespace Game {

static Vanto::RegisterComponent<BagPanel> registerBagPanel("BagPanel");

void BagPanel::Fields(Vanto::FieldVisitor& v) {
  v("BagItemMould", BagItemMould);
  v("ScrollView", ScrollView);
}

BagPanelCtrl::BagPanelCtrl(Kordo::KDUIVo vo) : KDUICtrlTemplate(std::move(vo)) {
  Kordo::KDEventManager& bus = Kordo::KDEventManager::SP();
  m_bus = &bus;
  using H = Kordo::KDEventHandler;
  // The last argument names this controller as the owner, which lets the destructor remove its
  // handlers with one RemoveAllEvent(this).
  bus.AddEvent(LWEvent::PickUpItem, H::From<&BagPanelCtrl::onPickUpItem>(this), this);
  bus.AddEvent(LWEvent::DeleteItem, H::From<&BagPanelCtrl::onDeleteItem>(this), this);
  bus.AddEvent(LWEvent::BagAddItem, H::From<&BagPanelCtrl::onBagAddItem>(this), this);
  bus.AddEvent(LWEvent::BagDragItem, H::From<&BagPanelCtrl::onBagDragItem>(this), this);
  bus.AddEvent(LWEvent::BagItemDropBack, H::From<&BagPanelCtrl::onBagItemDropBack>(this), this);
  m_Items.reserve(16);
}

BagPanelCtrl::~BagPanelCtrl() {
  // A controller outlives its run's bus when the next run replaces it.
  if (Kordo::KDEventManager::HasSP() && &Kordo::KDEventManager::SP() == m_bus) Kordo::KDEventManager::SP().RemoveAllEvent(this);
}

BagItem* BagPanelCtrl::ItemOf(int id) const {
  auto it = m_Items.find(id);
  return it == m_Items.end() ? nullptr : it->second.Get();
}

void BagPanelCtrl::destoryed() {
  KDUICtrlTemplate::destoryed();
  // A presentation under way ends with its level: the pop-up must not offer an item that no
  // bag will take.
  if (m_IsShowing && Kordo::KDEventManager::HasSP())
    Kordo::KDEventManager::SP().ExecuteEvent(Kordo::KDUIEvent::UIHide, Kordo::KDEventArgs{LWUIConfig::BagItemPanel});
  m_DragItem = nullptr;
  // Left raised, the flag would make pick-ups in the next level wait in the queue with no round to
  // show them.
  m_IsShowing = false;
  m_Items.clear();
  m_queue.clear();
}

bool BagPanelCtrl::enqueue(int id, const char* why) {
  auto record = BagItemVoCfgMgr::SP().GetConfig(id);
  if (!record) {
    Vanto::Debug::LogWarning("BagPanel: " + std::string(why) + " names item " + std::to_string(id) +
                             ", which is not in the item table; nothing is queued");
    return false;
  }
  m_queue.push_back(record->Clone());
  return true;
}

void BagPanelCtrl::onPickUpItem(const std::string& /*tag*/, const Kordo::KDEventArgs& args) {
  if (args.empty()) return;
  const int id = args[0].AsInt();
  if (!View()) {
    // Items are only kept while a bag is there to show them; a later level starts empty.
    Vanto::Debug::LogWarning("BagPanel: item " + std::to_string(id) + " was picked up while there is no bag; it is lost");
    return;
  }
  if (!enqueue(id, "a pick-up")) return;
  // While a round is running the new record just waits, because onBagAddItem starts the next round
  // itself.
  if (!m_IsShowing) startCheckItemQueue();
}

void BagPanelCtrl::startCheckItemQueue() {
  // The flag is raised now, not a frame later, so pick-ups in the meantime only queue.
  if (BagPanel* view = View()) {
    m_IsShowing = true;
    view->StartRoutine(checkItemQueue());
  }
}

Vanto::Routine BagPanelCtrl::checkItemQueue() {
  // After a click, BagAddItem is followed at once by a UIHide for the same panel. Waiting a frame
  // puts the next showing behind that hide, which would otherwise close it.
  co_await Vanto::WaitFrame{};
  showItemPanel();
}

void BagPanelCtrl::showItemPanel() {
  // An empty queue ends the loop, and lowering the flag lets the next pick-up start it again.
  if (m_queue.empty()) {
    m_IsShowing = false;
    return;
  }
  m_IsShowing = true;
  Kordo::KDEventManager& bus = Kordo::KDEventManager::SP();
  // The record is delivered before UIShow because the panel reads its user data when it is shown.
  // The queue keeps it until onBagAddItem.
  bus.ExecuteEvent(Kordo::KDUIEvent::UIUserData,
                   Kordo::KDEventArgs{LWUIConfig::BagItemPanel, Vanto::Boxed::FromRecord(m_queue.front())});
  bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{LWUIConfig::BagItemPanel});
}

void BagPanelCtrl::onBagAddItem(const std::string& /*tag*/, const Kordo::KDEventArgs& /*args*/) {
  if (m_queue.empty()) return;
  std::shared_ptr<BagItemVo> record = std::move(m_queue.front());
  m_queue.pop_front();
  BagPanel* view = View();
  if (!view) return;
  auto it = m_Items.find(record->ID);
  // An entry whose slot object is gone is treated like a missing key: a new slot is built and
  // replaces the old reference.
  if (it == m_Items.end() || !it->second) {
    Vanto::Transform* content = nullptr;
    if (Vanto::ScrollView* list = view->ScrollView.Get()) content = list->Content();
    if (view->BagItemMould && content) {
      Vanto::Stagebit* go = view->BagItemMould.Instantiate(content, false);
      if (BagItem* item = go ? go->GetComponent<BagItem>() : nullptr) {
        item->Init(record);
        m_Items[record->ID] = item;
      } else {
        // The instance already hangs in the list, so it is destroyed rather than left there with
        // no entry in m_Items.
        if (go) Vanto::Object::Destroy(go);
        Vanto::Debug::LogError("BagPanel: the bag item template has no BagItem on its root");
      }
    } else {
      Vanto::Debug::LogError("BagPanel: the bag view has no item template or no scroll view");
    }
  } else if (BagItem* slot = it->second.Get(); record->IsPile && slot->PileNum() + 1 <= record->NumPile) {
    // With IsPile set and NumPile 3, a count of 2 becomes 3; at 3, or for an item that does not
    // pile, the count stays as it is.
    slot->PileNum(slot->PileNum() + 1);
  }
  // combineItem only queues its product. The call after it gets that product shown, or lowers the
  // flag when nothing is waiting.
  if (record->IsCanCombine) combineItem(*record);
  startCheckItemQueue();
}

// Works in three passes: check the table records, check that the bag holds enough, then consume
// and queue the product. Nothing changes before the first two have passed, so a combination that
// cannot be made costs no items.
void BagPanelCtrl::combineItem(const BagItemVo& record) {
  auto combine = BagItemCombineVoCfgMgr::SP().GetConfig(record.CombineItemID);
  const auto warn = [&](const std::string& why) {
    Vanto::Debug::LogWarning("BagPanel: item " + std::to_string(record.ID) + " combines by record " +
                             std::to_string(record.CombineItemID) + ", " + why + "; nothing is combined");
  };
  if (!combine) return warn("which is not in the combination table");
  if (combine->Items.size() != combine->ItemNums.size()) return warn("whose Items and ItemNums differ in length");
  const BagItemVoCfgMgr& items = BagItemVoCfgMgr::SP();
  if (!items.Has(combine->ItemID)) return warn("whose product " + std::to_string(combine->ItemID) + " is not in the item table");
  for (int id : combine->Items)
    if (!items.Has(id)) return warn("which consumes item " + std::to_string(id) + ", not in the item table");

  for (std::size_t i = combine->Items.size(); i-- > 0;) {
    BagItem* slot = ItemOf(combine->Items[i]);
    // Lacking an ingredient is the ordinary case and gives no warning. For Items {3, 5} and
    // ItemNums {1, 2}, item 5 is tested first, and a count of 1 ends the attempt there.
    if (!slot || slot->PileNum() < combine->ItemNums[i]) return;
  }
  for (std::size_t i = combine->Items.size(); i-- > 0;) {
    BagItem* slot = ItemOf(combine->Items[i]);
    if (!slot) continue;  // named twice and already gone
    slot->PileNum(slot->PileNum() - combine->ItemNums[i]);
    if (slot->PileNum() == 0) removeSlot(combine->Items[i]);
  }
  // The product joins the back of the queue, behind earlier pick-ups, and has to be confirmed like
  // them.
  enqueue(combine->ItemID, "a combination");
}

void BagPanelCtrl::removeSlot(int id) {
  auto it = m_Items.find(id);
  if (it == m_Items.end()) return;
  if (BagItem* slot = it->second.Get()) {
    // Forgotten before the slot is destroyed, so a late drop-back finds no slot to refill.
    if (m_DragItem.Get() == slot) m_DragItem = nullptr;
    slot->Destroy();
  }
  m_Items.erase(it);
}

void BagPanelCtrl::onBagDragItem(const std::string& /*tag*/, const Kordo::KDEventArgs& args) {
  BagItem* item = args.empty() ? nullptr : args[0].AsObject<BagItem>();
  if (!item) return;
  m_DragItem = item;
  item->PileNum(item->PileNum() - 1);
  // At 0 the slot is hidden but stays in m_Items, since the drop may still bring the item back.
  if (item->PileNum() == 0) item->GetStagebit()->SetActive(false);
}

// Reverses onBagDragItem: a slot hidden at count 0 returns to 1 and is shown again.
void BagPanelCtrl::onBagItemDropBack(const std::string& /*tag*/, const Kordo::KDEventArgs& /*args*/) {
  BagItem* item = m_DragItem.Get();
  if (!item) return;
  item->PileNum(item->PileNum() + 1);
  item->GetStagebit()->SetActive(true);
}

void BagPanelCtrl::onDeleteItem(const std::string& /*tag*/, const Kordo::KDEventArgs& args) {
  if (args.empty()) return;
  const int id = args[0].AsInt();
  BagItem* slot = ItemOf(id);
  if (!slot) return;
  if (m_DragItem.Get() == slot) m_DragItem = nullptr;
  // Without a second argument the count is left alone, which suits an item whose drag already
  // lowered it. From a count of 2, no argument keeps 2, false gives 1 and true gives 0; only a
  // slot at 0 is removed.
  if (args.size() >= 2) slot->PileNum(args[1].AsBool() ? 0 : slot->PileNum() - 1);
  if (slot->PileNum() == 0) removeSlot(id);
}

}  // namespace Game
