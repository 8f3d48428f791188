// The introduction, played as a new player would with scripted touches on the real HUD, bag and
// item panel: tap the key, confirm it, drag it from the bag onto the door, and the level is won.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWEvent.h"
#include "framework/ui/KDUIMananger.h"
#include "game/launch/LWHelpUtils.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "tests/game/bag/BagSupport.h"

namespace {

class Level0Play : public BagTest::BagLevel {
protected:
  const char* SceneName() const override { return "Level0"; }
  bool StandInHud() const override { return false; }

public:
  void OnEnd(const std::string& tag, const Kordo::KDEventArgs& args) {
    seen.push_back(tag + (args.empty() ? "" : " " + args[0].ToString()));
  }
  std::vector<std::string> seen;
};

}  // namespace

TEST_F(Level0Play, TapTheKeyConfirmItAndUseItOnTheDoorToWin) {
  ASSERT_TRUE(Game::LWHelpUtils::ItemDragLayer) << "the HUD is up and offers its drag layer";
  for (const char* tag : {Game::LWEvent::LevelWin, Game::LWEvent::GameOver, Kordo::KDUIEvent::UIShow})
    Kordo::KDEventManager::SP().AddEvent(tag, Kordo::KDEventHandler::From<&Level0Play::OnEnd>(this), this);

  // The first level start shows how to play; its button closes it.
  Vanto::Stagebit* guide = Vanto::Stagebit::Find("GuidePanel");
  ASSERT_NE(guide, nullptr) << "the guide shows at the first level start";
  Step(30);
  Vanto::Transform* ok = guide->GetTransform()->Find("Safe/Box/OkBtn");
  ASSERT_NE(ok, nullptr);
  Tap(CentreOf(ok->GetStagebit()->GetComponent<Vanto::RectTransform>()));
  Step(3);
  EXPECT_FALSE(guide->ActiveInHierarchy());

  // The door refuses a tap; the key is the way in.
  Tap(ScreenOf("Door"));
  EXPECT_EQ(StateOf("Door"), "Locked");
  EXPECT_EQ(Collect("Key"), 1) << "the item panel presents the key";
  EXPECT_EQ(Vanto::Stagebit::Find("Key"), nullptr) << "the key is gone from the floor";
  Step(2);
  EXPECT_EQ(VisibleSlots(), std::vector<int>{1});

  // Dropped beside the door it comes back; on the door it opens it.
  DragTo(1, ScreenOf("Room", {2.5f, 3.5f}));
  EXPECT_EQ(VisibleSlots(), std::vector<int>{1});
  EXPECT_EQ(StateOf("Door"), "Locked");
  DragTo(1, ScreenOf("Door"));
  EXPECT_TRUE(VisibleSlots().empty()) << "the key is used up";
  EXPECT_EQ(StateOf("Door"), "Opening");
  Step(60);
  EXPECT_NE(std::find(seen.begin(), seen.end(), "LevelWin"), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "KDUIShow 3"), seen.end()) << "the win panel is asked for";
  EXPECT_NE(std::find(seen.begin(), seen.end(), "GameOver"), seen.end());
  Kordo::KDEventManager::SP().RemoveAllEvent(this);

  // The win panel's next leads into the chain of levels; the progress on disk has it open.
  auto* win = dynamic_cast<Game::GameWinPanelCtrl*>(Kordo::KDUIMananger::SP().GetUICtrl(Game::LWUIConfig::GameWinPanel));
  ASSERT_TRUE(win && win->View()) << "the win panel is up";
  Step(30);
  Tap(CentreOf(win->View()->NextBtn->GetStagebit()->GetComponent<Vanto::RectTransform>()));
  Step(3);
  const auto& level = Game::LevelManager::SP().CurLevelVo();
  ASSERT_TRUE(level);
  EXPECT_EQ(level->ID, Game::LevelVoCfgMgr::SP().ItemTable().begin()->second->ID);
  Game::LWUserDataManager::SP().Init();  // read back from the encrypted file
  auto saved = Game::LWUserDataManager::SP().GetLevelData(level->ID);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Type, 1) << "open";
}
