// The bag test level ("Tests/Bag") on a started game, played with scripted touches: a stand-in
// for the HUD adopts pop-ups and is the item drag layer, as the HUD is while it is shown.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Stagebit.h"
#include "framework/core/KDEventManager.h"
#include "tests/support/TestApp.h"

namespace Vanto {
class RectTransform;
}
namespace Statecraft {
class Fsm;
}
namespace Game {
class BagItem;
class BagItemPanel;
class BagPanelCtrl;
}  // namespace Game

namespace BagTest {

class BagLevel : public ::testing::Test {
protected:
  // The scene played, and whether a stand-in adopts pop-ups as the HUD's part (scenes without a
  // level scene have no HUD; a level has the real one).
  virtual const char* SceneName() const { return "Tests/Bag"; }
  virtual bool StandInHud() const { return true; }
  void SetUp() override;
  void TearDown() override;

  void Step(int frames = 1) { t_->Step(frames); }
  Vanto::NullPlatform& P() { return t_->platform(); }

  static Game::BagPanelCtrl& Bag();
  static Game::BagItem* Slot(int id);
  // The ids of the bag's visible slots, left to right.
  static std::vector<int> VisibleSlots();
  // The item panel while it is on screen, else null.
  static Game::BagItemPanel* ShownPanel();
  static int PresentedItem();  // the id whose icon the shown panel draws; 0 when none
  static Statecraft::Fsm* Machine(const char* object, const char* name = nullptr);
  static std::string StateOf(const char* object, const char* name = nullptr);

  // Screen pixels of a scene object's position and of a UI rectangle's centre.
  static Vanto::Vector2 ScreenOf(const char* object, Vanto::Vector2 offset = {});
  static Vanto::Vector2 CentreOf(const Vanto::RectTransform* rect);

  void Tap(Vanto::Vector2 at);
  // Sends "PickUpItem" as a level script does.
  static void PickUp(int id);
  // Waits for the item panel and taps its confirm button; the id it presented.
  int Confirm();
  // Taps the object and confirms what it gave.
  int Collect(const char* object) {
    Tap(ScreenOf(object));
    return Confirm();
  }

  // Presses the slot and pulls the item out of the list (the drag has begun when it returns).
  void PullOut(int id);
  // Moves the finger there in a few frames.
  void MoveTo(Vanto::Vector2 to, int frames = 4);
  void Lift();
  void DragTo(int id, Vanto::Vector2 to) {
    PullOut(id);
    MoveTo(to);
    Lift();
  }

  Vanto::Vector2 finger_{};
  Vanto::RectTransform* hud_ = nullptr;
  VantoTest::TempDir data_;
  std::unique_ptr<VantoTest::TestApp> t_;

private:
  void adopt(const std::string& tag, const Kordo::KDEventArgs& args);
};

}  // namespace BagTest
