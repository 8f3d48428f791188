/*
 * Checks that ad callbacks made on any thread are queued by the proxy and reach the real listener
 * on the main thread, when a frame is stepped. Each test starts Loom, hands a recorder to a shared
 * proxy, calls the proxy and then steps the app to deliver what was queued. The recorder's list of
 * lines is then compared with the expected calls, which covers order, arguments, nested calls and
 * calls made around Detach.
 */
#include "framework/ads/KDADSListener.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/Loom.h"
#include "tests/support/TestApp.h"

using namespace Kordo;

namespace {

// Writes down every call as one line, and on which thread it came.
struct Recorder : IKDADSListener {
  std::vector<std::string> calls;
  // Taken when the recorder is constructed, so it has to be created on the thread that steps the
  // app.
  std::thread::id mainThread = std::this_thread::get_id();
  int offMain = 0;
  std::function<void(const std::string&)> onLoaded;  // optional, for calls made from a callback

  // The list and the counter have no lock: the recorder depends on the proxy to bring all calls to
  // one thread, and offMain tells whether it did.
  void add(std::string line) {
    if (std::this_thread::get_id() != mainThread) ++offMain;
    calls.push_back(std::move(line));
  }
  void onAdLoaded(const std::string& id) override {
    add("loaded " + id);
    // Runs after the line is stored, so a call made from the hook cannot be listed ahead of its
    // cause.
    if (onLoaded) onLoaded(id);
  }
  void onAdFailedToLoad(const std::string& id, const std::string& r) override { add("failed " + id + " " + r); }
  void onAdStarted(const std::string& id) override { add("started " + id); }
  void onAdOpened(const std::string& id) override { add("opened " + id); }
  void onAdClosed(const std::string& id) override { add("closed " + id); }
  void onAdLeftApplication(const std::string& id) override { add("left " + id); }
  void onAdRewarded(const std::string& id, const std::string& type, float amount) override {
    // The amount is written in tenths as a whole number, so 2.5 becomes 25 and no float formatting
    // enters the comparison.
    add("rewarded " + id + " " + type + " " + std::to_string(int(amount * 10)));
  }
  void onAdCompleted(const std::string& id) override { add("completed " + id); }
};

}  // namespace

TEST(KDADSListener, EveryCallbackFromAnotherThreadArrivesOnTheMainThreadInOrderWithItsArguments) {
  VantoTest::TestApp t;
  Loom::Initialize();
  Recorder r;
  auto proxy = std::make_shared<KDADSListener>(&r);
  // Ids longer than a short string's own buffer take the same path as short ones.
  const std::string longId = "rewardedvideo-with-a-long-placement-name";
  // The strings built from literals die as each call returns, and the thread has ended before
  // delivery, so queued calls need their own copies of the arguments.
  std::thread plugin([&] {
    proxy->onAdLoaded("banner");
    proxy->onAdFailedToLoad("interstitial", "no fill");
    proxy->onAdStarted(longId);
    proxy->onAdOpened(longId);
    proxy->onAdRewarded(longId, "coins with a long reward name", 2.5f);
    proxy->onAdCompleted(longId);
    proxy->onAdLeftApplication("rect");
    proxy->onAdClosed(longId);
  });
  // Joining first means that all eight calls were made before the empty check, so an empty list
  // shows queueing and not a slow thread.
  plugin.join();
  EXPECT_TRUE(r.calls.empty()) << "nothing is called on the plugin's thread";
  t.Step();
  EXPECT_EQ(r.offMain, 0);
  EXPECT_EQ(r.calls, (std::vector<std::string>{
                         "loaded banner", "failed interstitial no fill", "started " + longId, "opened " + longId,
                         "rewarded " + longId + " coins with a long reward name 25", "completed " + longId,
                         "left rect", "closed " + longId}));
}

TEST(KDADSListener, CallbacksFromSeveralThreadsKeepEachThreadsOrder) {
  VantoTest::TestApp t;
  Loom::Initialize();
  Recorder r;
  auto proxy = std::make_shared<KDADSListener>(&r);
  // That makes 4 * 300 = 1200 calls in total, none of which may be lost or doubled.
  constexpr int kThreads = 4, kEach = 300;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int p = 0; p < kThreads; ++p)
    threads.emplace_back([&, p] {
      for (int i = 0; i < kEach; ++i) proxy->onAdLoaded(std::to_string(p) + ":" + std::to_string(i));
      ++done;
    });
  // The main thread drains while the threads post.
  for (int frame = 0; frame < 100000 && (done < kThreads || r.calls.size() < std::size_t(kThreads * kEach)); ++frame)
    t.Step();
  // The loop above gives up after a fixed number of frames so that a lost call cannot hang the
  // test. The threads are joined before anything can fail, because destroying a joinable thread
  // ends the program.
  for (auto& th : threads) th.join();
  t.Step();
  EXPECT_EQ(r.offMain, 0);
  ASSERT_EQ(r.calls.size(), std::size_t(kThreads * kEach));
  // Holds the next index expected from each thread, starting at 0. How the threads interleave is
  // left open.
  std::map<int, int> next;
  for (const std::string& c : r.calls) {
    // "loaded " is seven characters long, so "loaded 2:17" gives p = 2, where stoi stops at the
    // colon, and i = 17.
    int p = std::stoi(c.substr(7)), i = std::stoi(c.substr(c.find(':') + 1));
    ASSERT_EQ(i, next[p]++) << "thread " << p;
  }
}

TEST(KDADSListener, ACallbackMadeFromACallbackArrivesInTheNextFrame) {
  VantoTest::TestApp t;
  Loom::Initialize();
  Recorder r;
  auto proxy = std::make_shared<KDADSListener>(&r);
  // Only "first" posts again, during delivery, so the test can tell whether a frame also drains
  // what is added while it runs.
  r.onLoaded = [&](const std::string& id) {
    if (id == "first") proxy->onAdClosed(id);
  };
  // These come from the main thread and are still queued rather than passed straight on.
  proxy->onAdLoaded("first");
  proxy->onAdLoaded("second");
  t.Step();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"loaded first", "loaded second"}));
  t.Step();
  EXPECT_EQ(r.calls, (std::vector<std::string>{"loaded first", "loaded second", "closed first"}));
}

// Covers calls queued before Detach as well as one made after it. The proxy holds a plain pointer
// to the recorder, so Detach is what cuts the tie.
TEST(KDADSListener, LateCallbacksReachNobodyAndDoNotKeepTheProxy) {
  VantoTest::TestApp t;
  Loom::Initialize();
  Recorder r;
  auto proxy = std::make_shared<KDADSListener>(&r);
  // Watches the proxy's lifetime without extending it.
  std::weak_ptr<KDADSListener> alive = proxy;
  proxy->onAdLoaded("queued before the listener went");
  proxy->onAdRewarded("rewardedvideo", "a reward type too long for a short string", 1);
  proxy->Detach();
  proxy->onAdClosed("after");
  proxy.reset();  // the plugin's handle goes too; queued calls keep the proxy until they ran
  EXPECT_FALSE(alive.expired());
  // Running the queue drops its last references to the proxy, and the calls find no listener to
  // pass on to.
  t.Step();
  EXPECT_TRUE(r.calls.empty());
  EXPECT_TRUE(alive.expired());
}
