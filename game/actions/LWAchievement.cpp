// The action that awards an achievement from a level's machine.
#include "game/actions/LWFsmAction.h"
#include "game/launch/LWEvent.h"

namespace Game {

namespace {

class LWAchievement : public LWFsmAction {
public:
  Statecraft::FsmInt AchievementID;
  void Fields(Vanto::FieldVisitor& v) override { v("AchievementID", AchievementID); }
  void OnEnter() override {
    const int id = AchievementID.Value();
    // No achievement has an id of 0 or less: the state waits, so the content mistake shows.
    if (id <= 0) return;
    SendGameEvent(LWEvent::Achievement, Kordo::KDEventArgs{id});
    Finish();
  }
};

RegisterGameAction<LWAchievement> regAchievement(
    "LWAchievement",
    "Awards the achievement `AchievementID` (\"Achievement\" with the id) and finishes; an id of 0 or less does nothing and never finishes.");

}  // namespace

}  // namespace Game
