/*
 * Work crosses threads in two directions here: Post and QueueOnMainThread feed one queue that is
 * drained on the main thread during a frame, and RunAsync hands actions to at most eight workers.
 * Frames pass only when a test calls Step, so it can look at the state just before and just after
 * the queue is drained. Actions capture locals by reference, so a test waits for its workers
 * before it returns. Copies of a shared token count the actions still alive and show that they are
 * released.
 */
#include "framework/core/Loom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

TEST(Loom, ActionsQueuedFromOtherThreadsRunOnTheMainThreadInQueueOrder) {
  VantoTest::TestApp t;
  ASSERT_NE(Loom::Current(), nullptr);
  const auto mainId = std::this_thread::get_id();
  constexpr int kThreads = 4, kEach = 250;
  std::map<int, std::vector<int>> seen;  // main thread only
  // Atomic because it is written in just the case where an action runs on a wrong thread.
  std::atomic<int> offMain{0};
  std::vector<std::thread> producers;
  for (int p = 0; p < kThreads; ++p)
    producers.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i)
        Loom::QueueOnMainThread(
            [&, p](const Vanto::Boxed& param) {
              if (std::this_thread::get_id() != mainId) ++offMain;
              seen[p].push_back(param.AsInt());
            },
            Vanto::Boxed(i));
    });
  // The main thread keeps stepping while the producers run.
  for (int frame = 0; frame < 10000; ++frame) {
    t.Step();
    std::size_t total = 0;
    for (auto& [p, v] : seen) total += v.size();
    if (total == std::size_t(kThreads * kEach)) break;
  }
  for (auto& th : producers) th.join();
  // Runs whatever was queued after the last step of the loop.
  t.Step();
  EXPECT_EQ(offMain.load(), 0);
  ASSERT_EQ(seen.size(), std::size_t(kThreads));
  // The threads interleave freely, so order is promised, and checked, only within one producer.
  for (auto& [p, v] : seen) {
    ASSERT_EQ(v.size(), std::size_t(kEach)) << "producer " << p;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(v[std::size_t(i)], i) << "producer " << p;
  }
}

TEST(Loom, DelayedActionRunsInTheFirstFrameAtItsDueTime) {
  VantoTest::TestApp t;
  t.platform().FrameDelta(0.1f);
  t.Step(2);
  const double queuedAt = Vanto::Time::GameTime();
  double ranAt = -1, ranNextAt = -1;
  Loom::QueueOnMainThread([&](const Vanto::Boxed&) { ranAt = Vanto::Time::GameTime(); }, {}, 0.5f);
  Loom::QueueOnMainThread([&](const Vanto::Boxed&) { ranNextAt = Vanto::Time::GameTime(); }, {}, 0.0f);
  t.Step();
  EXPECT_NEAR(ranNextAt, queuedAt + 0.1, 1e-6) << "time 0 queues for the next frame";
  EXPECT_LT(ranAt, 0);
  // Now 0.4 has passed since queuing. Two more steps reach 0.6, beyond the due time even if
  // rounding leaves the fifth step slightly short of 0.5.
  t.Step(3);
  EXPECT_LT(ranAt, 0) << "not before its due time";
  t.Step(2);
  EXPECT_GE(ranAt + 1e-6, queuedAt + 0.5);
  EXPECT_LT(ranAt, queuedAt + 0.5 + 0.1);
}

TEST(Loom, LivesOnItsOwnPersistentObjectAndIsNotRecreatedOnceDisabled) {
  VantoTest::TestApp t;
  Loom* loom = Loom::Current();
  ASSERT_NE(loom, nullptr);
  EXPECT_EQ(Loom::Current(), loom);
  EXPECT_EQ(loom->GetStagebit()->Name(), "Loom");
  EXPECT_TRUE(loom->GetStagebit()->SurvivesSceneLoad());
  EXPECT_TRUE(loom->GetStagebit()->Hidden());
  // After this initialized() stays true, so Current returns null and does not build a replacement.
  loom->Enabled(false);
  EXPECT_EQ(Loom::Current(), nullptr);
  EXPECT_TRUE(Loom::initialized());
  EXPECT_EQ(Vanto::Stagebit::FindStagebitsWithTag("Untagged").size(), 1u) << "no second dispatcher object";
}

TEST(Loom, NinthWorkerActionWaitsUntilOneOfEightFinishes) {
  VantoTest::TestApp t;
  std::mutex m;
  std::condition_variable cv;
  // Works as a number of permits guarded by m: a blocker waits until it is positive and takes one
  // before it ends.
  int released = 0;
  std::atomic<int> started{0};
  auto blocker = [&] {
    ++started;
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return released > 0; });
    --released;
  };
  for (int i = 0; i < Loom::maxThreads; ++i) Loom::RunAsync(blocker);
  // An action counts from the moment it is handed over, so 8 is reached without waiting for the
  // workers to start.
  EXPECT_EQ(Loom::numThreads(), Loom::maxThreads);

  std::atomic<bool> ninthReturned{false};
  std::atomic<bool> ninthRan{false};
  // RunAsync blocks its caller while the workers are full, so it gets a thread of its own; on the
  // main thread the test could never release a permit.
  std::thread caller([&] {
    Loom::RunAsync([&] { ninthRan = true; });
    ninthReturned = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  EXPECT_FALSE(ninthReturned.load()) << "all eight workers are busy";
  {
    std::lock_guard lock(m);
    released = 1;
  }
  cv.notify_all();
  caller.join();
  EXPECT_TRUE(ninthReturned.load());
  {
    std::lock_guard lock(m);
    // Seven blockers are left and the ninth action takes no permit, so eight are enough and one
    // stays unused.
    released = Loom::maxThreads;
  }
  cv.notify_all();
  // Polls for about two seconds at most, so a slot that is not freed fails the test instead of
  // hanging it.
  for (int i = 0; i < 200 && (Loom::numThreads() != 0 || !ninthRan); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Loom::numThreads(), 0);
  EXPECT_TRUE(ninthRan.load());
  EXPECT_EQ(started.load(), Loom::maxThreads);
}

TEST(Loom, WorkerResultsReachTheMainThreadThroughTheQueue) {
  VantoTest::TestApp t;
  // Creates the dispatcher on the main thread before a worker needs it for queuing.
  Loom::Current();
  std::atomic<bool> done{false};
  int result = 0;
  Loom::RunAsync([&] {
    Loom::QueueOnMainThread([&](const Vanto::Boxed& v) { result = v.AsInt(); }, Vanto::Boxed(42));
    // Set after queuing, so once the main thread sees it the action is in the queue and a single
    // step must run it.
    done = true;
  });
  for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_TRUE(done.load());
  t.Step();
  EXPECT_EQ(result, 42);
  // A failing worker action still frees its slot.
  Loom::RunAsync([] { throw std::runtime_error("worker failed"); });
  for (int i = 0; i < 500 && Loom::numThreads() != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(Loom::numThreads(), 0);
}

namespace {

// Moves may throw: kept on the heap rather than inside the queue's task.
struct ThrowingMove {
  std::shared_ptr<int> token;
  std::vector<int>* ran;
  int id;
  ThrowingMove(std::shared_ptr<int> t, std::vector<int>* r, int i) : token(std::move(t)), ran(r), id(i) {}
  ThrowingMove(ThrowingMove&& o) noexcept(false) : token(std::move(o.token)), ran(o.ran), id(o.id) {}
  void operator()() { ran->push_back(id); }
};

// Its move copies the token (a const member): a moved-from item left undestroyed leaks it.
struct CopiesOnMove {
  const std::shared_ptr<int> token;
  std::vector<int>* ran;
  int id;
  // Takes the parameter, unlike the other posted callables: Post accepts both forms.
  void operator()(const Vanto::Boxed&) const { ran->push_back(id); }
};

}  // namespace

TEST(Loom, PostedAndQueuedActionsShareOneOrderAndEachRunsAndIsReleasedOnce) {
  VantoTest::TestApp t;
  Loom::Initialize();
  std::vector<int> ran;
  auto token = std::make_shared<int>(0);  // every action holds a copy: counts the live ones
  // Enough items to make the queue grow several times (items move as it does).
  constexpr int kItems = 300;
  for (int i = 0; i < kItems; ++i) {
    // The five kinds alternate, so the final comparison also checks the order between differently
    // stored items.
    switch (i % 5) {
      case 0: {  // small, kept inside the task; given as an lvalue, so copied
        auto small = [&ran, token, i] { ran.push_back(i); };
        // The local object and its token copy end with this block, which leaves only the queued
        // copy to be counted.
        Loom::Post(small);
        break;
      }
      case 1: {  // move-only and too large for the item
        std::array<char, 200> pad{};
        // The 200 bytes only add size: pad[0] is 0, so the value recorded is i.
        Loom::Post([&ran, token, pad, p = std::make_unique<int>(i)] { ran.push_back(*p + pad[0]); });
        break;
      }
      case 2:  // through the action type, with its parameter
        Loom::QueueOnMainThread([&ran, token](const Vanto::Boxed& v) { ran.push_back(v.AsInt()); }, Vanto::Boxed(i));
        break;
      case 3:
        Loom::Post(ThrowingMove(token, &ran, i));
        break;
      case 4:
        Loom::Post(CopiesOnMove{token, &ran, i});
        break;
    }
  }
  EXPECT_TRUE(ran.empty()) << "nothing runs before the frame";
  // One for the local plus one per item makes 301; a moved-from item left behind when the queue
  // grew would push it higher.
  EXPECT_EQ(token.use_count(), 1 + kItems);
  t.Step();
  std::vector<int> expected(kItems);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(ran, expected);
  EXPECT_EQ(token.use_count(), 1) << "every action released after it ran";
  t.Step();
  EXPECT_EQ(ran.size(), std::size_t(kItems)) << "and runs only once";
}

TEST(Loom, AnActionQueuedByAnActionRunsInTheNextFrameAndAnEmptyOneIsSkipped) {
  VantoTest::TestApp t;
  Loom::Initialize();
  Vanto::Debug::ClearCaptured();
  std::vector<std::string> ran;
  Loom::Post([&] {
    ran.push_back("outer");
    // Queued while the frame's actions are running, so it waits for the next frame; an action that
    // keeps queuing itself cannot hold one frame up for ever.
    Loom::Post([&] { ran.push_back("posted inside"); });
    Loom::QueueOnMainThread([&](const Vanto::Boxed&) { ran.push_back("queued inside"); }, {});
  });
  Loom::QueueOnMainThread(LoomAction());
  Loom::Post([&] { ran.push_back("second"); });
  t.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "second"}));
  t.Step();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "second", "posted inside", "queued inside"}));
  EXPECT_FALSE(Vanto::Debug::Contains("Loom")) << "the empty action is no error";
}

TEST(Loom, ActionsThatCannotRunAreReleasedNotKept) {
  auto token = std::make_shared<int>(0);
  bool ran = false;
  {
    VantoTest::TestApp t;
    Loom::Initialize();
    Loom::Post([token, &ran] { ran = true; });
    // One small action and one with 200 extra bytes, so the release is checked for both sizes.
    Loom::Post([token, &ran, pad = std::array<char, 200>{}] { ran = pad[0] == 0; });
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_FALSE(ran);
  EXPECT_EQ(token.use_count(), 1) << "pending actions go with their app";

  VantoTest::TestApp t;
  Loom::Current()->Enabled(false);
  Vanto::Debug::ClearCaptured();
  Loom::Post([token, &ran] { ran = true; });
  // The temporary lambda is gone by now too, so the remaining reference is the test's own.
  EXPECT_EQ(token.use_count(), 1) << "dropped at once without a dispatcher";
  EXPECT_TRUE(Vanto::Debug::Contains("no main-thread dispatcher", Vanto::LogLevel::Error));
  t.Step();
  EXPECT_FALSE(ran);
}
