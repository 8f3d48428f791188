// The bag: the scrolling strip of collected items. Its view sits in level content with a
// KDUILink, so a bag exists exactly while a level is loaded; the controller lives for the run
// and is driven by bus events only ("PickUpItem", "DeleteItem", "BagAddItem", "BagDragItem",
// "BagItemDropBack"). Picked-up items wait in a queue and are presented one by one through the
// item panel; only a confirmed item enters the bag.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Content.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIBaseView.h"
#include "game/bag/BagItem.h"
#include "framework/ui/KDUICtrlTemplate.h"

namespace Vanto {
class ScrollView;
}

namespace Game {

class BagItemVo;

class BagPanel : public Kordo::KDUIBaseView {
public:
  void Fields(Vanto::FieldVisitor& v) override;

  Vanto::TemplateRef BagItemMould;  // a template whose root carries a BagItem
  Vanto::Ref<Vanto::ScrollView> ScrollView;
};

class BagPanelCtrl : public Kordo::KDUICtrlTemplate<BagPanel> {
public:
  explicit BagPanelCtrl(Kordo::KDUIVo vo);
  ~BagPanelCtrl() override;

  // Read access for the game's tools and tests.
  const std::unordered_map<int, Vanto::Ref<BagItem>>& Items() const { return m_Items; }
  BagItem* ItemOf(int id) const;
  const std::deque<std::shared_ptr<BagItemVo>>& Queue() const { return m_queue; }
  BagItem* DragItem() const { return m_DragItem.Get(); }
  bool IsShowing() const { return m_IsShowing; }

protected:
  void destoryed() override;

private:
  void onPickUpItem(const std::string& tag, const Kordo::KDEventArgs& args);
  void onDeleteItem(const std::string& tag, const Kordo::KDEventArgs& args);
  void onBagAddItem(const std::string& tag, const Kordo::KDEventArgs& args);
  void onBagDragItem(const std::string& tag, const Kordo::KDEventArgs& args);
  void onBagItemDropBack(const std::string& tag, const Kordo::KDEventArgs& args);

  void startCheckItemQueue();
  Vanto::Routine checkItemQueue();
  void showItemPanel();
  void combineItem(const BagItemVo& record);
  // Queues a clone of the table's record; false (with a warning) for an id not in the table.
  bool enqueue(int id, const char* why);
  void removeSlot(int id);

  std::unordered_map<int, Vanto::Ref<BagItem>> m_Items;
  std::deque<std::shared_ptr<BagItemVo>> m_queue;
  Vanto::Ref<BagItem> m_DragItem;
  bool m_IsShowing = false;
  const Kordo::KDEventManager* m_bus = nullptr;  // the bus subscribed to
};

}  // namespace Game
