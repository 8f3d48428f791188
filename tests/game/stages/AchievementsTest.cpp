// Achievements: awards recorded once, the pending record shown by one card only, unknown ids,
// the award action, the achievements scene's order and looks, and the card's tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/core/KDEventManager.h"
#include "framework/ui/KDUIEvent.h"
#include "game/launch/LWAtlasManager.h"
#include "game/stages/AchievementVo.h"
#include "game/launch/LWEvent.h"
#include "game/stages/AchievementCard.h"
#include "game/stages/AchievementItem.h"
#include "game/stages/AchievementScene.h"
#include "statecraft/Fsm.h"
#include "tests/game/stages/StagesFixture.h"

namespace {

using Game::AchievementMgr;

// Follows an award from the event bus to the three places it shows: the ids held in the saved user
// data, the pending record that a card takes when the stage select opens, and the rows of the
// achievements scene. A test calls Start with its tables, sends awards, then opens a scene and
// reads the objects it finds there by name. Awards have to precede the opening of the scene that
// shows them. The last test goes one step further back and lets a state machine's action give the
// award.
class Achievements : public StagesTest::Book {
protected:
  static void Award(int id) { Kordo::KDEventManager::SP().ExecuteEvent(Game::LWEvent::Achievement, Kordo::KDEventArgs{id}); }
  // A reference to the live list in the order of the awards, so the comparisons below check order
  // as well as content.
  static const std::vector<int>& Held() { return Game::LWUserDataManager::SP().Data().Achievements; }
  static Game::AchievementCard* Card() {
    // Null when the open scene has no card. CardX and the tests use the result unchecked, so a
    // scene with a card must be open first.
    Vanto::Stagebit* s = Vanto::Stagebit::Find("AchievementCard");
    return s ? s->GetComponent<Game::AchievementCard>() : nullptr;
  }
  static float CardX() { return Card()->GetStagebit()->GetTransform()->LocalPosition().x; }
  static auto Sprite(const char* name) { return Game::LWAtlasManager::SP().GetSprite(name); }
  // Lets the card's slide (0.05 s delay, 0.5 s) run out.
  void Slide() { t.Step(60); }
};

TEST_F(Achievements, AnAwardTwiceIsStoredOnceAndShownByOneCard) {
  Start({12, 2, {}, {}});
  Award(1);
  Award(1);
  EXPECT_EQ(Held(), std::vector<int>{1});
  // The card takes the pending record as this scene opens, so both awards must already be in.
  Open("StageScene");
  Slide();
  EXPECT_EQ(Card()->m_Img->OverrideSprite(), Sprite("ach_first_step"));
  EXPECT_NEAR(CardX(), Game::AchievementCard::SlideToX, 0.01);

  Award(1);  // already held: no second card
  // Going through another scene replaces the first card, so Card() finds a new one with no picture
  // set.
  Open("Welcome");
  Open("StageScene");
  Slide();
  EXPECT_EQ(Card()->m_Img->OverrideSprite(), nullptr);
  // An exact zero is right here because no slide ran; the end of a slide is compared with a
  // tolerance.
  EXPECT_EQ(CardX(), 0) << "without a pending record the card stays put";
  EXPECT_EQ(Held(), std::vector<int>{1});
}

TEST_F(Achievements, TwoAwardsBeforeAnyCardAreBothStoredAndOnlyTheSecondShown) {
  Start({12, 2, {}, {}});
  Award(2);
  // There is one pending place: award 5 replaces award 2 in it, while the held list keeps both.
  Award(5);
  EXPECT_EQ(Held(), (std::vector<int>{2, 5}));
  Open("StageScene");
  Slide();
  EXPECT_EQ(Card()->m_Img->OverrideSprite(), Sprite("ach_locksmith"));
  // If the record stayed pending, the next card to open would show the same award again.
  EXPECT_EQ(AchievementMgr::SP().PendingAchievementVo(), nullptr) << "the card took it";
}

TEST_F(Achievements, AnUnknownIdIsStoredWithoutACardAndNeverListed) {
  Start({12, 2, {}, {}});
  Award(42);
  EXPECT_EQ(Held(), std::vector<int>{42});
  EXPECT_EQ(AchievementMgr::SP().PendingAchievementVo(), nullptr);
  EXPECT_EQ(Warnings("achievement 42"), 1);
  Open("AchievementScene");
  auto* scene = Vanto::Stagebit::Find("AchievementScene")->GetComponent<Game::AchievementScene>();
  // Measured against the loaded table, so the check holds however many achievements the game has.
  EXPECT_EQ(scene->m_Items.size(), Game::AchievementVoCfgMgr::SP().AchievementVoLists.size()) << "the game's table, without 42";
}

TEST_F(Achievements, TheSceneListsTheTableInIdOrderWithEarnedPictures) {
  // The rows stand as 3, 1, 2 to prove the sorting, and row 2 names a picture the atlas lacks.
  Start({12, 2, {}, R"([{"ID": 3, "Path": "ach_gardener", "LangTxt": {"en": "Three"}},
    {"ID": 1, "Path": "ach_first_step", "LangTxt": {"en": "One"}}, {"ID": 2, "Path": "no_such_medal", "LangTxt": {"en": "Two"}}])"});
  Award(3);
  Award(2);
  // Drops what the awards logged, so the warning counted at the end comes from building the scene.
  Vanto::Debug::ClearCaptured();
  Open("AchievementScene");
  auto* scene = Vanto::Stagebit::Find("AchievementScene")->GetComponent<Game::AchievementScene>();
  ASSERT_EQ(scene->m_Items.size(), 3u);
  // One was not earned and Two has no picture to load, so both expect no sprite for different
  // reasons.
  const struct {
    const char* title;
    std::shared_ptr<Vanto::Sprite> sprite;
  } rows[] = {{"One", nullptr}, {"Two", nullptr}, {"Three", Sprite("ach_gardener")}};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    Game::AchievementItem* item = scene->m_Items[i].Get();
    EXPECT_EQ(item->m_Title->GetText(), rows[i].title);
    EXPECT_EQ(item->m_Img->OverrideSprite(), rows[i].sprite);
    // The place in the hierarchy is checked as well as the place in m_Items, since the two could
    // differ.
    EXPECT_EQ(item->GetStagebit()->GetTransform()->GetSiblingIndex(), int(i));
  }
  EXPECT_EQ(Warnings("\"no_such_medal\""), 1) << "an earned achievement whose picture is missing";
}

TEST_F(Achievements, TappingTheCardOpensTheSceneAndClosesThePanels) {
  struct Probe {
    int closes = 0;
    void On(const std::string&, const Kordo::KDEventArgs&) { ++closes; }
  } probe;
  Start({12, 2, {}, {}});
  Kordo::KDEventManager::SP().AddEvent(Kordo::KDUIEvent::UIDestoryAll, Kordo::KDEventHandler::From<&Probe::On>(&probe), &probe);
  Award(4);
  Open("StageScene");
  Slide();
  Tap(Card()->m_Img.Get());
  EXPECT_EQ(probe.closes, 1) << "at the end of the tap's frame";
  // The scene change needs one more frame than the closing of the panels.
  t.Step(1);
  EXPECT_EQ(Active(), "AchievementScene");
  // The probe lives on this test's stack, so the bus must forget it before the test returns.
  Kordo::KDEventManager::SP().RemoveAllEvent(&probe);
}

TEST_F(Achievements, TheAwardActionFinishesOnlyForAPositiveId) {
  Start({12, 2, {}, {}});
  // All rows share one start, so the held list carries over: the ids that award nothing come
  // first, and 6 comes last.
  const struct {
    int id;
    const char* state;
    std::vector<int> held;
  } rows[] = {{0, "Award", {}}, {-3, "Award", {}}, {6, "Done", {6}}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    // Adding 10 keeps a minus sign out of the scene names: 0, -3 and 6 give Award10, Award7 and
    // Award16.
    t.content().Write("Scenes/Award" + std::to_string(r.id + 10) + ".scene.json",
                      R"({"objects": [{"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "Prize", "components": [{"type": "Fsm", "fields": {"name": "Prize", "startState": "Award", "states": [
        {"name": "Award", "actions": [{"type": "LWAchievement", "inputs": {"AchievementID": )" +
                          std::to_string(r.id) + R"(}}], "transitions": {"FINISHED": "Done"}},
        {"name": "Done"}]}}]}]})");
    Open(("Award" + std::to_string(r.id + 10)).c_str());
    t.Step(3);
    auto* fsm = Vanto::Stagebit::Find("Prize")->GetComponent<Statecraft::Fsm>();
    // The machine leaves Award only on FINISHED, so staying there shows that the action did not
    // finish.
    EXPECT_EQ(fsm->ActiveStateName(), r.state);
    EXPECT_EQ(Held(), r.held);
  }
}

}  // namespace
