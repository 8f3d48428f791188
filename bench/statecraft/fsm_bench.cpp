// The cost of one machine event that takes one transition (filters, exit, entry), over 1,000
// machines, against a direct virtual call of an action's entry step: the machine's bookkeeping
// per event must stay within 20 such calls.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "statecraft/Fsm.h"

namespace {

constexpr int kMachines = 1000;

struct Tick : Statecraft::FsmAction {
  int entries = 0;
  void OnEnter() override { ++entries; }
};

// 1,000 objects, each with a machine A <-> B on "Toggle", one Tick action per state.
struct Scene {
  Vanto::App app;
  std::vector<Statecraft::Fsm*> machines;
  std::vector<Statecraft::FsmAction*> actions;

  static Vanto::AppOptions Options() {
    Vanto::AppOptions o;
    o.runStartupHooks = false;
    return o;
  }
  Scene() : app(Options()) {
    Vanto::Debug::Echo(false);
    for (int i = 0; i < kMachines; ++i) {
      auto* fsm = Vanto::Stagebit::Create("m")->AddComponent<Statecraft::Fsm>();
      auto& a = fsm->AddState("A");
      auto& b = fsm->AddState("B");
      actions.push_back(&a.AddAction<Tick>());
      b.AddAction<Tick>();
      a.AddTransition("Toggle", "B");
      b.AddTransition("Toggle", "A");
      machines.push_back(fsm);
    }
    app.Step();
  }
};

void BM_DirectEntry(benchmark::State& state) {
  Scene s;
  for (auto _ : state)
    for (Statecraft::FsmAction* a : s.actions) {
      benchmark::DoNotOptimize(a);
      a->OnEnter();
    }
}
BENCHMARK(BM_DirectEntry)->Unit(benchmark::kMicrosecond);

void BM_FsmEvent(benchmark::State& state) {
  Scene s;
  const Statecraft::FsmEvent toggle("Toggle");
  for (auto _ : state)
    for (Statecraft::Fsm* m : s.machines) m->SendEvent(toggle);
}
BENCHMARK(BM_FsmEvent)->Unit(benchmark::kMicrosecond);

// The same sent by name, as content callers and animation events do.
void BM_FsmEventByName(benchmark::State& state) {
  Scene s;
  const std::string toggle = "Toggle";
  for (auto _ : state)
    for (Statecraft::Fsm* m : s.machines) m->SendEvent(std::string_view(toggle));
}
BENCHMARK(BM_FsmEventByName)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    double direct = r.Ns("BM_DirectEntry") / kMachines;
    double event = r.Ns("BM_FsmEvent") / kMachines;
    double byName = r.Ns("BM_FsmEventByName") / kMachines;
    BenchReport::Figure("fsm_direct_entry_call", direct, "ns");
    BenchReport::Figure("fsm_event_with_transition", event, "ns");
    BenchReport::Figure("fsm_event_by_name_with_transition", byName, "ns");
    BenchReport::Ratio("fsm_event_vs_direct_entry_call", event / direct, "<=", 20);
  });
}
