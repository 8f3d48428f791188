// Delivery of one bus event to 10 listeners against a plain loop over the same delegates.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "framework/core/KDEventManager.h"

using namespace Kordo;

namespace {

// Times an event bus against direct delegate calls, with a cheap handler so that dispatch makes up
// most of the difference. Both benchmarks size their vector of sinks before taking pointers into
// it, and it never grows, so the delegates stay valid. The main function divides the two times;
// each covers ten handler calls, so 30 ns against 20 ns gives 1.5, just at the limit.
struct Sink {
  int hits = 0;
  void on(const std::string&, const KDEventArgs& args) { hits += int(args.size()) + 1; }
};

constexpr int kListeners = 10;

void BM_ExecuteEvent10(benchmark::State& state) {
  KDEventManager bus;
  std::vector<Sink> sinks(kListeners);
  for (auto& s : sinks) bus.AddEvent("LevelWin", KDEventHandler::From<&Sink::on>(&s), &s);
  // Twenty unrelated events keep the bus from holding a single name; they are never fired in the
  // loop.
  for (int i = 0; i < 20; ++i) bus.AddEvent("Other" + std::to_string(i), KDEventHandler::From<&Sink::on>(&sinks[0]), &sinks[0]);
  const KDEventArgs args{Vanto::Boxed(3)};
  for (auto _ : state) {
    bus.ExecuteEvent("LevelWin", args);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sinks[0].hits);
}
BENCHMARK(BM_ExecuteEvent10);

void BM_PlainLoop10(benchmark::State& state) {
  std::vector<Sink> sinks(kListeners);
  std::vector<KDEventHandler> handlers;
  for (auto& s : sinks) handlers.push_back(KDEventHandler::From<&Sink::on>(&s));
  const std::string tag = "LevelWin";
  const KDEventArgs args{Vanto::Boxed(3)};
  for (auto _ : state) {
    // The test runs before the decrement, so the unsigned index goes 9 to 0 and the body never
    // sees a wrapped value.
    for (std::size_t i = handlers.size(); i-- > 0;) handlers[i](tag, args);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(sinks[0].hits);
}
BENCHMARK(BM_PlainLoop10);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    BenchReport::Ratio("framework_core_execute_event_10_vs_plain_loop", r.Ns("BM_ExecuteEvent10") / r.Ns("BM_PlainLoop10"),
                       "<=", 1.5);
    BenchReport::Figure("framework_core_execute_event_10", r.Ns("BM_ExecuteEvent10"), "ns");
  });
}
