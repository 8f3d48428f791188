#include "framework/core/Loom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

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
  t.Step();
  EXPECT_EQ(offMain.load(), 0);
  ASSERT_EQ(seen.size(), std::size_t(kThreads));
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
  loom->Enabled(false);
  EXPECT_EQ(Loom::Current(), nullptr);
  EXPECT_TRUE(Loom::initialized());
  EXPECT_EQ(Vanto::Stagebit::FindStagebitsWithTag("Untagged").size(), 1u) << "no second dispatcher object";
}

TEST(Loom, NinthWorkerActionWaitsUntilOneOfEightFinishes) {
  VantoTest::TestApp t;
  std::mutex m;
  std::condition_variable cv;
  int released = 0;
  std::atomic<int> started{0};
  auto blocker = [&] {
    ++started;
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return released > 0; });
    --released;
  };
  for (int i = 0; i < Loom::maxThreads; ++i) Loom::RunAsync(blocker);
  EXPECT_EQ(Loom::numThreads(), Loom::maxThreads);

  std::atomic<bool> ninthReturned{false};
  std::atomic<bool> ninthRan{false};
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
    released = Loom::maxThreads;
  }
  cv.notify_all();
  for (int i = 0; i < 200 && (Loom::numThreads() != 0 || !ninthRan); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(Loom::numThreads(), 0);
  EXPECT_TRUE(ninthRan.load());
  EXPECT_EQ(started.load(), Loom::maxThreads);
}

TEST(Loom, WorkerResultsReachTheMainThreadThroughTheQueue) {
  VantoTest::TestApp t;
  Loom::Current();
  std::atomic<bool> done{false};
  int result = 0;
  Loom::RunAsync([&] {
    Loom::QueueOnMainThread([&](const Vanto::Boxed& v) { result = v.AsInt(); }, Vanto::Boxed(42));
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
