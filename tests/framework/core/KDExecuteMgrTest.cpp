/*
 * Requests run by tag are deferred: ExecuteHandler marks a tag, and the manager's per-frame entry
 * in KDSchedule later walks the marked tags and calls their handlers. The fixture installs a new
 * scheduler, then calls Init, in that order, because Init registers the manager's update with the
 * scheduler that is current at the time. Pass drives one frame by hand. A handler appends its tag
 * to calls and then runs an optional hook from onRun, through which a test makes requests from
 * inside the walk.
 */
#include "framework/core/KDExecuteMgr.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "engine/core/Debug.h"
#include "framework/core/KDSchedule.h"

using namespace Kordo;

namespace {

// A fresh scheduler behind SP and a table of four tags whose callbacks record their tag.
class ExecuteTable : public ::testing::Test {
protected:
  void SetUp() override {
    KDSchedule::ReplaceSP(std::make_unique<KDSchedule>());
    exe().Init(4);
    for (int t = 0; t < 4; ++t) exe().RegisterHandler(t, handlers[t]);
  }
  void TearDown() override { KDSchedule::ReplaceSP(nullptr); }

  static KDExecuteMgr& exe() { return KDExecuteMgr::SP(); }
  void Pass() { KDSchedule::SP().Tick(1.0f / 60); }

  template <int Tag>
  void run() {
    // Recorded before the hook runs, so a hook that throws still leaves its call in the list; the
    // failing callback test counts on that to see {0, 0}.
    calls.push_back(Tag);
    if (auto it = onRun.find(Tag); it != onRun.end()) it->second();
  }

  std::vector<int> calls;
  std::map<int, std::function<void()>> onRun;
  // The tag is part of the bound instantiation of run, so the handler needs only this fixture's
  // address and the callback takes no argument.
  SExecuteHandler handlers[4] = {SExecuteHandler::From<&ExecuteTable::run<0>>(this),
                                 SExecuteHandler::From<&ExecuteTable::run<1>>(this),
                                 SExecuteHandler::From<&ExecuteTable::run<2>>(this),
                                 SExecuteHandler::From<&ExecuteTable::run<3>>(this)};
};

}  // namespace

TEST_F(ExecuteTable, ManyRequestsInAFrameCostOneCallInTheNextPass) {
  exe().ExecuteHandler(2);
  exe().ExecuteHandler(2);
  exe().ExecuteHandler(2);
  EXPECT_TRUE(calls.empty()) << "a request only marks";
  Pass();
  EXPECT_EQ(calls, std::vector<int>{2});
  // A second pass without a new request shows that running a tag also cleared its mark.
  Pass();
  EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(ExecuteTable, CancelledRequestIsNotRun) {
  exe().ExecuteHandler(1);
  exe().ExecuteHandler(3);
  exe().CancelHandler(1);
  exe().CancelHandler(0);  // not marked: nothing
  Pass();
  EXPECT_EQ(calls, std::vector<int>{3});
}

TEST_F(ExecuteTable, RequestForAnEmptySlotIsDroppedAndNotRemembered) {
  exe().RemoveHandler(1);
  exe().ExecuteHandler(1);
  // The handler is back before the pass, so an empty calls proves that the request was dropped
  // when it was made and not during the walk.
  exe().RegisterHandler(1, handlers[1]);
  Pass();
  EXPECT_TRUE(calls.empty());
  exe().ExecuteHandler(1);
  Pass();
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(ExecuteTable, SlotEmptiedAfterTheRequestIsSkipped) {
  exe().ExecuteHandler(0);
  exe().ExecuteHandler(2);
  exe().RemoveHandler(0);
  Pass();
  EXPECT_EQ(calls, std::vector<int>{2});
  // The skipped tag loses its mark too, so a handler registered later would not run for this old
  // request.
  EXPECT_FALSE(exe().IsMarked(0));
  exe().ExecuteImmediateHandler(0);  // empty slot: nothing to call
  EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(ExecuteTable, RequestsMadeByACallbackFollowTheWalk) {
  // Tag 1 asks for 3 (ahead of the walk), 0 (behind it) and itself (refused, then cleared).
  onRun[1] = [this] {
    exe().ExecuteHandler(3);
    exe().ExecuteHandler(0);
    exe().ExecuteHandler(1);
  };
  exe().ExecuteHandler(1);
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{1, 3, 0})) << "the own-tag request was lost";
}

TEST_F(ExecuteTable, ImmediateCallRunsNowAndClearsTheMark) {
  exe().ExecuteHandler(2);
  exe().ExecuteImmediateHandler(2);
  EXPECT_EQ(calls, std::vector<int>{2});
  Pass();
  EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(ExecuteTable, FailingCallbackDoesNotBlockLaterRequests) {
  int failures = 0;
  onRun[0] = [&] {
    if (++failures == 1) throw std::runtime_error("disk full");
  };
  exe().ExecuteHandler(0);
  Pass();
  EXPECT_TRUE(Vanto::Debug::Contains("disk full", Vanto::LogLevel::Error));
  exe().ExecuteHandler(0);
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{0, 0}));
}

TEST_F(ExecuteTable, TagsOutsideTheTableAreAnError) {
  // Init(4) makes tags 0 to 3 valid, so 4 is the first one past the end.
  EXPECT_THROW(exe().ExecuteHandler(4), Vanto::IndexError);
  EXPECT_THROW(exe().RegisterHandler(-1, handlers[0]), Vanto::IndexError);
}

TEST_F(ExecuteTable, InitRegistersOnePerFrameEntryAtPriority500) {
  const KDBasicSchedule* s =
      KDSchedule::SP().Find(KDLoopHandler::From<&KDExecuteMgr::update>(&exe()), &exe());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type(), KDScheduleType::SCHEDULE);
  EXPECT_EQ(s->priority(), 500);
  EXPECT_FALSE(s->pasued());
}

// A callback whose work failed keeps its tag marked and runs again in later passes, until it
// no longer asks to; outside a run the call is a plain request.
TEST_F(ExecuteTable, ACallbackThatAsksToRetryStaysMarked) {
  // Run one sees 2 and asks again, run two sees 1 and asks again, run three sees 0 and lets the
  // mark go: three calls, and the fourth pass adds none.
  int failuresLeft = 2;
  onRun[1] = [&] {
    if (failuresLeft-- > 0) exe().RetryHandler(1);
  };
  exe().ExecuteHandler(1);
  Pass();
  EXPECT_TRUE(exe().IsMarked(1));
  Pass();
  EXPECT_TRUE(exe().IsMarked(1));
  Pass();
  EXPECT_FALSE(exe().IsMarked(1));
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{1, 1, 1}));

  calls.clear();
  failuresLeft = 1;
  exe().ExecuteImmediateHandler(1);
  EXPECT_TRUE(exe().IsMarked(1)) << "an immediate run that failed is retried by the next pass";
  Pass();
  EXPECT_FALSE(exe().IsMarked(1));
  EXPECT_EQ(calls, (std::vector<int>{1, 1}));

  calls.clear();
  exe().RetryHandler(3);
  EXPECT_TRUE(exe().IsMarked(3));
  Pass();
  EXPECT_EQ(calls, (std::vector<int>{3}));
}
