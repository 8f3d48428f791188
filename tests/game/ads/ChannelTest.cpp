// Store channels: what a channel table's entry makes of a marked object, the rating button and
// the links it refuses, and the title screen in each channel of the game's content.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "game/ads/ChannelManager.h"
#include "game/launch/Launch.h"
#include "tests/support/TestApp.h"

namespace {

// A component that is no channel script.
struct Plain : Vanto::Component {};
// Registration puts the type under the name that entries 3 and 4 of kTable carry in Info. It
// stands for a class that exists but has no channel behaviour, next to entry 5, whose name is
// registered nowhere in this test.
Vanto::RegisterComponent<Plain> registerPlain("ChannelTestPlain");

// Entries 3 and 4 name the same class and differ in Type, so only the type can explain that 3 adds
// the component and 4 adds nothing. Entry 2 gives a template path in Info instead of a class name.
// ID 9, used by the last case below, is left out on purpose.
const char* kTable = R"([
  {"ID": 1, "Type": 0, "Info": "RateOpenUrlScript", "Others": {"Key1": "market://details?id=com.kordo.lwgame"}},
  {"ID": 2, "Type": 1, "Info": "Props/Other"},
  {"ID": 3, "Type": 0, "Info": "ChannelTestPlain", "Others": {"Key1": "x"}},
  {"ID": 4, "Type": 7, "Info": "ChannelTestPlain"},
  {"ID": 5, "Type": 0, "Info": "NoSuchClass"}])";

// A scene with a panel holding one marked button.
std::string Scene(int id) {
  // The id is spliced in as a bare JSON number. The tail then closes, in order, fields, component,
  // component list, Btn, children, Panel, object list and root, so a change of nesting above has
  // to be matched there.
  return R"({"objects": [{"name": "Panel", "children": [{"name": "Btn", "transform": {"type": "RectTransform"},
      "components": [{"type": "Button"}, {"type": "ChannelLink", "fields": {"ID": )" + std::to_string(id) + "}}]}]}]}";
}

}  // namespace

TEST(Channels, AnEntryAddsAScriptReplacesTheObjectOrDoesNothing) {
  struct Case {
    int id;
    const char* expectChild;  // the panel's child afterwards
    bool rate, plain;
  } cases[] = {{1, "Btn", true, false},  {2, "Other", false, false}, {3, "Btn", false, true},
               {4, "Btn", false, false}, {5, "Btn", false, false},   {9, "Btn", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VantoTest::TestApp t;
    t.content().Write("Configs/Ch.json", kTable);
    t.content().Write("Props/Other.template.json", R"({"root": {"name": "Other", "transform": {"type": "RectTransform"}}})");
    t.content().Write("Scenes/S.scene.json", Scene(c.id));
    // The table goes in before the scene loads, so the button's ChannelLink finds its entry when
    // it comes to life. The name is given without the .json under which the file was written.
    Game::ChannelManager::SP().Init("Configs/Ch");
    Vanto::SceneManager::LoadScene("S");
    // The frames let the link act and let a replaced object leave the panel before the children
    // are counted.
    t.Step(2);
    Vanto::Transform* panel = Vanto::Stagebit::Find("Panel")->GetTransform();
    ASSERT_EQ(panel->ChildCount(), 1) << "a replaced object is gone, its replacement under the same parent";
    // The child is taken by position, because its name is one of the things under test: entry 2
    // turns Btn into Other.
    Vanto::Stagebit* child = panel->GetChild(0)->GetStagebit();
    EXPECT_EQ(child->Name(), c.expectChild);
    auto* rate = child->GetComponent<Game::RateOpenUrlScript>();
    EXPECT_EQ(rate != nullptr, c.rate);
    if (rate) {
      EXPECT_EQ(rate->m_URL, "market://details?id=com.kordo.lwgame");
    }
    EXPECT_EQ(child->GetComponent<Plain>() != nullptr, c.plain);
  }
}

// Each URL is written straight into the script, so no channel table takes part. The upper-case row
// shows that the scheme is matched without regard to case, and the row with a space that an
// accepted scheme alone is not enough.
TEST(Channels, TheRatingButtonOpensOnlyStoreLinksWithoutAShell) {
  struct Case {
    const char* url;
    bool opened;
  } cases[] = {{"https://apps.example.com/app/1", true},
               {"market://details?id=com.kordo.lwgame", true},
               {"ITMS-APPS://apps.apple.com/app/id1", true},
               {"http://apps.example.com/app/1", false},
               {"file:///etc/passwd", false},
               {"javascript:alert(1)", false},
               {"", false},
               {"https://a.example.com/x y", false},
               {"market://details?id=x;rm$(echo)", true}};  // handed to the platform as one argument, never a shell
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    VantoTest::TestApp t;
    t.content().Write("Scenes/R.scene.json", R"({"objects": [{"name": "Btn", "transform": {"type": "RectTransform"},
        "components": [{"type": "Button"}, {"type": "RateOpenUrlScript"}]}]})");
    Vanto::SceneManager::LoadScene("R");
    t.Step(2);
    Vanto::Stagebit* btn = Vanto::Stagebit::Find("Btn");
    btn->GetComponent<Game::RateOpenUrlScript>()->m_URL = c.url;
    // Emptying the captured log here means that a warning found below comes from this press and
    // not from loading the scene.
    Vanto::Debug::ClearCaptured();
    btn->GetComponent<Vanto::Button>()->Press();
    EXPECT_EQ(t.platform().OpenedUrls().size(), c.opened ? 1u : 0u);
    if (!c.opened) {
      EXPECT_TRUE(Vanto::Debug::Contains("the link is not opened", Vanto::LogLevel::Warning));
    }
  }
}

TEST(Channels, TheTitleShowsEachChannelsRatingButton) {
  struct Case {
    const char* channel;
    const char* button;  // the object in the rating button's place, or "" for none
    // Only the beginning of the expected link, so the rest of it can change in the content without
    // touching the test.
    const char* url;
  } cases[] = {{"appstore", "Rate Button", "itms-apps://"},
               {"googleplay", "Rate Button", "market://"},
               {"taptap", "Rate Button", "https://www.taptap.cn/"},
               {"review", "", ""},
               {"some-new-store", "Rate Button", "https://"}};  // the default table
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    VantoTest::TestAppOptions o;
    // This test reads the game's own tables and Welcome scene, unlike the two above, which write
    // their content themselves.
    o.useGameContent = true;
    VantoTest::TestApp t(o);
    Game::ChannelManager::SP().Init(Game::Launch::ChannelTable(c.channel));
    Vanto::SceneManager::LoadScene("Welcome");
    t.Step(2);
    Vanto::Stagebit* rate = Vanto::Stagebit::Find("Rate Button");
    // An empty string starts with the terminating zero, so this branch is taken for the row that
    // expects no button at all.
    if (!*c.button) {
      EXPECT_EQ(rate, nullptr);
      continue;
    }
    ASSERT_NE(rate, nullptr);
    auto* script = rate->GetComponent<Game::RateOpenUrlScript>();
    ASSERT_NE(script, nullptr);
    // Searching backwards from position 0 can only match at the start: the result is 0 when the
    // link begins with the expected text and npos otherwise.
    EXPECT_EQ(script->m_URL.rfind(c.url, 0), 0u) << script->m_URL;
  }
}
