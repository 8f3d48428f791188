// What the hand-off of plugin callbacks to the main thread costs: 100 "onAdLoaded" callbacks
// through the listener proxy and Loom (queued, then run by one frame's Loom update) against
// the least such a hand-off needs (a locked vector of closures carrying the id, swapped out and
// run), and the same calls made directly for scale. Both queues call the listener through its
// interface with the same copied id; the cases run interleaved and are compared by medians.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/platform/null/NullPlatform.h"
#include "framework/ads/KDAdsManager.h"
#include "framework/core/Loom.h"

using namespace Kordo;

namespace {

constexpr int kCallbacks = 100;

// A manager-shaped listener that only counts, so both sides pay for the same work after the hand-off.
struct Counter : IKDADSListener {
  long n = 0;
  void onAdLoaded(const std::string& id) override { n += long(id.size()); }
  void onAdFailedToLoad(const std::string&, const std::string&) override {}
  void onAdStarted(const std::string&) override {}
  void onAdOpened(const std::string&) override {}
  void onAdClosed(const std::string&) override {}
  void onAdLeftApplication(const std::string&) override {}
  void onAdRewarded(const std::string&, const std::string&, float) override {}
  void onAdCompleted(const std::string&) override {}
};

std::unique_ptr<Vanto::App> MakeApp() {
  Vanto::AppOptions ao;
  ao.platform = std::make_unique<Vanto::NullPlatform>(Vanto::NullPlatform::Options{});
  return std::make_unique<Vanto::App>(std::move(ao));
}

void BM_ThroughLoom100(benchmark::State& state) {
  auto app = MakeApp();
  Loom::Initialize();
  Counter c;
  auto proxy = std::make_shared<KDADSListener>(&c);
  const std::string id = "rewardedvideo";
  for (auto _ : state) {
    for (int i = 0; i < kCallbacks; ++i) proxy->onAdLoaded(id);
    Loom::Current()->Update();
  }
  benchmark::DoNotOptimize(c.n);
}
BENCHMARK(BM_ThroughLoom100)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_PlainQueue100(benchmark::State& state) {
  Counter c;
  IKDADSListener* l = &c;
  benchmark::DoNotOptimize(l);  // as in the proxy, the listener's type is not known at the call
  std::mutex lock;
  std::vector<std::function<void()>> queue, running;
  const std::string id = "rewardedvideo";
  for (auto _ : state) {
    for (int i = 0; i < kCallbacks; ++i) {
      std::lock_guard<std::mutex> g(lock);
      queue.emplace_back([l, id] { l->onAdLoaded(id); });
    }
    {
      std::lock_guard<std::mutex> g(lock);
      running.swap(queue);
    }
    for (auto& f : running) f();
    running.clear();
  }
  benchmark::DoNotOptimize(c.n);
}
BENCHMARK(BM_PlainQueue100)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_Direct100(benchmark::State& state) {
  Counter c;
  IKDADSListener* l = &c;
  const std::string id = "rewardedvideo";
  for (auto _ : state) {
    for (int i = 0; i < kCallbacks; ++i) {
      benchmark::DoNotOptimize(l);  // a real caller does not know the listener's type
      l->onAdLoaded(id);
    }
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(c.n);
}
BENCHMARK(BM_Direct100)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double loom = r.Ns("BM_ThroughLoom100/repeats:9");
    const double plain = r.Ns("BM_PlainQueue100/repeats:9");
    BenchReport::Figure("framework_ads_callback_through_loom", loom / kCallbacks, "ns");
    BenchReport::Figure("framework_ads_callback_direct", r.Ns("BM_Direct100/repeats:9") / kCallbacks, "ns");
    BenchReport::Ratio("framework_ads_callback_through_loom_vs_plain_queue", loom / plain, "<=", 1.5);
  });
}
