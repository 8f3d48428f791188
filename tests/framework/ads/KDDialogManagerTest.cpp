/*
 * Checks that a native dialog answers its caller exactly once, however it ends. Showing a dialog
 * gives it an id from the plugin and registers its handle; the box itself comes up on a later
 * step, and the answer returns as an OnSubmit or OnCancel message carrying the id as text.
 * Answering or dismissing removes the id, so a repeated message finds nothing and only logs. The
 * fixture sets a fresh plugin for each test, while the scripted answer and the recorded boxes are
 * globals it has to reset.
 */
#include "framework/ads/KDDialogManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

// The message box the desktop plugin shows: answers with the scripted button.
int g_answer = 0;
std::vector<std::vector<std::string>> g_boxes;
// Stands in for the modal box: it returns at once with the scripted index, so a test sets g_answer
// before the step that shows the box.
int FakeBox(const std::string& title, const std::string& msg, const std::vector<std::string>& buttons, bool) {
  std::vector<std::string> box{title, msg};
  box.insert(box.end(), buttons.begin(), buttons.end());
  g_boxes.push_back(box);
  return g_answer;
}

// The handle is made from this object's address, so an Answers has to outlive the dialogs it is
// given to.
struct Answers {
  std::vector<bool> got;
  void on(bool b) { got.push_back(b); }
  KDDialogHandle H() { return KDDialogHandle::From<&Answers::on>(this); }
};

class Dialogs : public testing::Test {
protected:
  VantoTest::TestApp t;
  std::shared_ptr<KDDesktopPlugin> plugin;
  void SetUp() override {
    KDDesktopPluginSettings s;
    s.messageBox = &FakeBox;
    plugin = std::make_shared<KDDesktopPlugin>(s);
    KDPluginSDKMgr::SetBridge(plugin);
    // The globals outlive the fixture, so boxes and answers of an earlier test would otherwise
    // leak into this one.
    g_boxes.clear();
    g_answer = 0;
    Vanto::Debug::ClearCaptured();
  }
  // The bridge is held outside the fixture, so it is taken out here to keep this test's plugin
  // from serving the next one.
  void TearDown() override { KDPluginSDKMgr::SetBridge(nullptr); }
  KDDialogManager& M() { return KDDialogManager::SP(); }
};

}  // namespace

TEST_F(Dialogs, TheManagerLivesOnAHiddenPersistentObjectNamedForTheNativeSide) {
  KDDialogManager& m = M();
  EXPECT_EQ(&KDDialogManager::SP(), &m);
  Vanto::Stagebit* go = m.GetStagebit();
  EXPECT_EQ(go->Name(), "KDDialogManager");
  EXPECT_TRUE(go->Hidden());
  EXPECT_TRUE(go->SurvivesSceneLoad());
  // From here on m belongs to a destroyed object, so the next check asks SP() again, which builds
  // a new manager.
  Vanto::Object::DestroyImmediate(go);
  EXPECT_NE(KDDialogManager::SP().GetStagebit(), nullptr) << "made again once destroyed";
}

TEST_F(Dialogs, ButtonAnswersReachTheHandleOnce) {
  struct Case {
    const char* form;
    int button;  // index answered by the box, -1 closed
    std::vector<std::string> box;
    std::vector<bool> got;
  };
  // The meaning of button 0 depends on the form: it confirms in "ok" and "okclose", but it is the
  // only button of "close" and there answers false. Closing the box, -1, is a cancel as well.
  const std::vector<Case> cases = {
      {"ok", 0, {"T", "M", "OK"}, {true}},
      {"ok", -1, {"T", "M", "OK"}, {false}},
      {"close", 0, {"T", "M", "Close"}, {false}},
      {"okclose", 0, {"T", "M", "Yes", "No"}, {true}},
      {"okclose", 1, {"T", "M", "Yes", "No"}, {false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " button " + std::to_string(c.button));
    g_boxes.clear();
    g_answer = c.button;
    Answers a;
    std::shared_ptr<KDNativeDialog> d;
    if (std::string(c.form) == "ok") d = M().ShowDialog("T", "M", a.H());
    else if (std::string(c.form) == "close") d = M().ShowDialogClose("T", "M", "Close", a.H());
    else d = M().ShowDialogOK("T", "M", "Yes", "No", a.H());
    EXPECT_GT(d->ID, 0);
    EXPECT_TRUE(M().IsOpen(d->ID));
    EXPECT_TRUE(a.got.empty()) << "the answer comes later, as a message";
    // One step both shows the box and delivers its answer.
    t.Step();
    EXPECT_EQ(g_boxes, std::vector<std::vector<std::string>>{c.box});
    EXPECT_EQ(a.got, c.got);
    EXPECT_FALSE(M().IsOpen(d->ID));
  }
}

TEST_F(Dialogs, SubmitWithoutHandleAndASecondSubmitOnlyLog) {
  auto d = M().ShowDialog("T", "M");  // no handle
  t.Step();
  EXPECT_FALSE(M().IsOpen(d->ID));
  // A dialog without a handle is registered all the same, so its answer finds the id and logs no
  // warning.
  EXPECT_FALSE(Vanto::Debug::Contains("undefined id:", Vanto::LogLevel::Warning));

  Answers a;
  auto e = M().ShowDialogOK("T", "M", "Y", "N", a.H());
  const std::string id = std::to_string(e->ID);
  M().OnSubmit(id);
  // Takes the route of the native side, which calls the method by name with a boxed text. The
  // first submit has already removed the id, so this one only logs.
  M().GetStagebit()->SendMessage("OnSubmit", Vanto::Boxed(id));  // the native side repeats itself
  EXPECT_EQ(a.got, std::vector<bool>{true});
  EXPECT_TRUE(Vanto::Debug::Contains("undefined id:" + id, Vanto::LogLevel::Warning));
}

TEST_F(Dialogs, IdTextsThatAreNotADecimalNumberLogInsteadOfFailing) {
  Answers a;
  auto d = M().ShowDialogOK("T", "M", "Y", "N", a.H());
  // The whole text has to be a decimal number: trailing letters and a hexadecimal prefix are
  // refused, and the twenty digits exceed even 64 bits, so overflow must be caught too.
  for (const std::string& bad : std::vector<std::string>{"", "abc", std::to_string(d->ID) + "x", "0x1", "99999999999999999999"}) {
    Vanto::Debug::ClearCaptured();
    EXPECT_NO_THROW(M().OnCancel(bad));
    EXPECT_TRUE(Vanto::Debug::Contains("undefined id:" + bad, Vanto::LogLevel::Warning)) << "'" << bad << "'";
  }
  // The bad texts left the dialog open, which is why the correct id below can still answer it.
  EXPECT_TRUE(a.got.empty());
  M().OnCancel(" " + std::to_string(d->ID));  // blanks around a number are accepted
  EXPECT_EQ(a.got, std::vector<bool>{false});
}

TEST_F(Dialogs, DismissCallsTheHandleWithFalseExactlyOnce) {
  Answers a;
  auto d = M().ShowDialogOK("T", "M", "Y", "N", a.H());
  d->Destroy();  // through the manager's DissmissDialog
  EXPECT_EQ(a.got, std::vector<bool>{false});
  // Gives a box that was still waiting the chance to come up, since showing takes place on a step.
  t.Step(2);
  EXPECT_TRUE(g_boxes.empty()) << "a dismissed dialog is never shown";
  EXPECT_EQ(a.got, std::vector<bool>{false});
  M().DissmissDialog(d->ID);
  EXPECT_TRUE(Vanto::Debug::Contains("undefined id:" + std::to_string(d->ID), Vanto::LogLevel::Warning));
  EXPECT_EQ(a.got.size(), 1u);

  KDNativeDialog unsent("T", "M", "", a.H());
  unsent.Destroy();  // never shown: no native id, nothing to dismiss
  EXPECT_EQ(a.got.size(), 1u);
}

namespace {

// A plugin that reaches no dialog class: every show comes back without an id; or, with
// `repeat`, with the same id every time.
struct NoDialogs : KDPluginBridge {
  int repeat = 0;
  bool FindClass(const std::string&) override { return false; }
  KDPluginValue CallStatic(const std::string&, const std::string& method, KDPluginType, const KDPluginArgs&) override {
    // Dismissing is left out because only a show returns an id.
    if (repeat && method != "KDDissmissDialog") return repeat;
    return {};
  }
};

// Counts the warnings containing the text; the condition adds 1 or 0 per captured message. The
// tests need the number, as Contains could not tell one warning from two.
std::size_t Warnings(const std::string& fragment) {
  std::size_t n = 0;
  for (const auto& e : Vanto::Debug::Captured())
    n += e.level == Vanto::LogLevel::Warning && e.message.find(fragment) != std::string::npos;
  return n;
}

}  // namespace

TEST_F(Dialogs, ADialogThePluginCouldNotShowAnswersCancelledAtOnceAndIsNeverOpen) {
  auto none = std::make_shared<NoDialogs>();
  KDPluginSDKMgr::SetBridge(none);
  Answers first, second;
  auto a = M().ShowDialogClose("", "No RewardedVideo!", "close", first.H());
  EXPECT_EQ(first.got, std::vector<bool>{false}) << "answered before the show returns";
  EXPECT_EQ(Warnings("No RewardedVideo!"), 1u);
  auto b = M().ShowDialogOK("T", "Again", "Y", "N", second.H());
  EXPECT_EQ(second.got, std::vector<bool>{false}) << "the second does not take the first's place";
  EXPECT_EQ(first.got.size(), 1u);
  EXPECT_EQ(a->ID, -1);
  EXPECT_EQ(M().OpenCount(), 0u);
  M().ShowDialog("T", "Without a handle");  // nothing to answer, still one warning
  EXPECT_EQ(Warnings("Without a handle"), 1u);

  // The native side repeating an id: the dialog that had it is answered, not dropped.
  none->repeat = 7;
  Answers older, newer;
  M().ShowDialogOK("T", "M", "Y", "N", older.H());
  M().ShowDialogOK("T", "M", "Y", "N", newer.H());
  EXPECT_EQ(older.got, std::vector<bool>{false});
  // Id 7 now belongs to the newer dialog alone: it gets the submit, while the older one keeps its
  // single cancelled answer.
  M().OnSubmit("7");
  EXPECT_EQ(newer.got, std::vector<bool>{true});
  EXPECT_EQ(older.got.size(), 1u);
}
