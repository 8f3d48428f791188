// A level's plain logic in standard actions against the same logic hand-written: 1,000 objects,
// each cycling through ten states, one state a frame; each state sets a variable, adds to a
// counter, compares (sending an event no transition takes) and waits a frame before sending
// the event that leads on. The hand-written component does the same work in its Update. Both
// run in the real frame loop, so the ratio is the cost of a frame of the whole app.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Debug.h"
#include "engine/core/Stagebit.h"
#include "statecraft/Fsm.h"

namespace {

constexpr int kObjects = 1000;
constexpr int kStates = 10;

Vanto::AppOptions Options() {
  Vanto::AppOptions o;
  o.runStartupHooks = false;
  return o;
}

// The machine's content, built once and read by every machine as a scene would.
Vanto::Json Graph() {
  Vanto::Json states = Vanto::Json::array();
  for (int i = 0; i < kStates; ++i) {
    const std::string next = "S" + std::to_string((i + 1) % kStates);
    states.push_back({{"name", "S" + std::to_string(i)},
                      {"actions",
                       {{{"type", "SetInt"}, {"inputs", {{"variable", {{"var", "x"}}}, {"value", i}}}},
                        {{"type", "AddInt"}, {"inputs", {{"variable", {{"var", "count"}}}, {"add", 1}}}},
                        {{"type", "CompareInt"}, {"inputs", {{"a", {{"var", "x"}}}, {"b", i}, {"equal", "Same"}}}},
                        {{"type", "WaitFrames"}, {"inputs", {{"frames", 1}, {"finishEvent", "Next"}}}}}},
                      {"transitions", {{"Next", next}}}});
  }
  return {{"name", "Cycle"},
          {"variables", {{{"name", "x"}, {"type", "int"}}, {{"name", "count"}, {"type", "int"}}}},
          {"states", states}};
}

// The same logic by hand.
class HandCycle : public Vanto::Component {
public:
  int state = -1, x = 0, count = 0, same = 0;
  bool waited = false;
  void Start() override { Enter(0); }
  void Update() override {
    if (waited) Enter((state + 1) % kStates);
    else waited = true;
  }

private:
  void Enter(int s) {
    state = s;
    x = s;
    ++count;
    if (x == s) ++same;  // the event nothing takes
    waited = false;
  }
};

void BM_StandardActionsFrame(benchmark::State& st) {
  Vanto::Debug::Echo(false);
  Vanto::App app(Options());
  const Vanto::Json graph = Graph();
  for (int i = 0; i < kObjects; ++i) {
    auto* fsm = Vanto::Stagebit::Create("m")->AddComponent<Statecraft::Fsm>();
    Vanto::ContentContext ctx;
    ctx.file = "bench";
    Vanto::FieldVisitor v(graph, ctx);
    fsm->Fields(v);
  }
  app.Step();
  for (auto _ : st) app.Step();
}
BENCHMARK(BM_StandardActionsFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_HandWrittenFrame(benchmark::State& st) {
  Vanto::Debug::Echo(false);
  Vanto::App app(Options());
  for (int i = 0; i < kObjects; ++i) Vanto::Stagebit::Create("m")->AddComponent<HandCycle>();
  app.Step();
  for (auto _ : st) app.Step();
}
BENCHMARK(BM_HandWrittenFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double machines = r.Ns("BM_StandardActionsFrame/repeats:9");
    const double hand = r.Ns("BM_HandWrittenFrame/repeats:9");
    BenchReport::Figure("standard_actions_frame_per_object", machines / kObjects, "ns");
    BenchReport::Figure("hand_written_frame_per_object", hand / kObjects, "ns");
    BenchReport::Ratio("standard_actions_machine_vs_hand_written", machines / hand, "<=", 10);
  });
}
