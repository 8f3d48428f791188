// A scheduler pass over 10,000 per-frame entries against a plain loop calling the same
// handlers, and the cost of adding and removing registrations every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/BenchReport.h"
#include "framework/core/KDSchedule.h"

using namespace Kordo;

namespace {

struct Ticker {
  float total = 0;
  void tick(float dt) { total += dt; }
};

constexpr int kEntries = 10000;
constexpr int kChurn = 1000;

void BM_SchedulePass10k(benchmark::State& state) {
  KDSchedule s;
  std::vector<Ticker> ts(kEntries);
  for (std::size_t i = 0; i < ts.size(); ++i)
    s.AddScheduleEntry(KDLoopHandler::From<&Ticker::tick>(&ts[i]), &ts[i], 500 + int(i % 3) * 500, false);
  s.Tick(0);  // sort once
  for (auto _ : state) {
    s.Tick(0.016f);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(ts[0].total);
}
BENCHMARK(BM_SchedulePass10k);

void BM_PlainLoop10k(benchmark::State& state) {
  std::vector<Ticker> ts(kEntries);
  std::vector<KDLoopHandler> hs;
  for (auto& t : ts) hs.push_back(KDLoopHandler::From<&Ticker::tick>(&t));
  for (auto _ : state) {
    for (std::size_t i = hs.size(); i-- > 0;) hs[i](0.016f);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(ts[0].total);
}
BENCHMARK(BM_PlainLoop10k);

// One frame: 1,000 new registrations (each for its own target) and the removal of all of them,
// over a background of 10,000 live entries that the frame's pass also runs.
void BM_AddRemove1000PerFrame(benchmark::State& state) {
  KDSchedule s;
  std::vector<Ticker> live(kEntries), churn(kChurn);
  for (auto& t : live) s.AddScheduleEntry(KDLoopHandler::From<&Ticker::tick>(&t), &t);
  s.Tick(0);
  for (auto _ : state) {
    for (auto& t : churn) s.AddScheduleEntry(KDLoopHandler::From<&Ticker::tick>(&t), &t);
    for (auto& t : churn) s.RemoveSchedule(KDLoopHandler::From<&Ticker::tick>(&t), &t);
    s.Tick(0.016f);
  }
  benchmark::DoNotOptimize(live[0].total);
}
BENCHMARK(BM_AddRemove1000PerFrame);

// The same frame without the churn, to take the pass itself out of the figure.
void BM_PassOnly10k(benchmark::State& state) {
  KDSchedule s;
  std::vector<Ticker> live(kEntries);
  for (auto& t : live) s.AddScheduleEntry(KDLoopHandler::From<&Ticker::tick>(&t), &t);
  s.Tick(0);
  for (auto _ : state) s.Tick(0.016f);
  benchmark::DoNotOptimize(live[0].total);
}
BENCHMARK(BM_PassOnly10k);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    BenchReport::Ratio("framework_core_schedule_pass_10k_vs_plain_loop",
                       r.Ns("BM_SchedulePass10k") / r.Ns("BM_PlainLoop10k"), "<=", 1.5);
    BenchReport::Figure("framework_core_schedule_add_remove_per_registration",
                        (r.Ns("BM_AddRemove1000PerFrame") - r.Ns("BM_PassOnly10k")) / kChurn, "ns");
  });
}
