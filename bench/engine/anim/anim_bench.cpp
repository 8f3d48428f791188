// Cost of the frame's animation work: advancing 1,000 tweens by one frame, and one animator
// update that drives 100 curves on 20 objects. Each is set against a hand-written loop doing
// the same transform writes, measured in the same run (nine repetitions each, interleaved,
// compared by their medians).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/anim/Animator.h"
#include "engine/core/App.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

using namespace Vanto;

namespace {

constexpr int kTweens = 1000;
constexpr float kFrame = 1.0f / 60.0f;

// Built with append: GCC 12 warns falsely (-Wrestrict) on literal + string in optimised builds.
std::string Numbered(const char* prefix, int i) {
  std::string s(prefix);
  s.append(std::to_string(i));
  return s;
}

std::vector<Transform*> MakeObjects(int n, const char* prefix, Transform* parent = nullptr) {
  std::vector<Transform*> out;
  for (int i = 0; i < n; ++i) out.push_back(Stagebit::Create(Numbered(prefix, i), parent)->GetTransform());
  return out;
}

void BM_TweenAdvance(benchmark::State& state) {
  App app;
  auto objects = MakeObjects(kTweens, "o");
  auto& tweens = TweenSystem::Current();
  for (int i = 0; i < kTweens; ++i)
    Tween::LocalMoveTo(objects[i], {float(i), 1, 0}, 1e9f).SetEase(i % 2 ? Ease::OutBack : Ease::OutSine);
  for (auto _ : state) tweens.Advance(kFrame);
  state.counters["tweens"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_TweenAdvance)->Repetitions(9)->ReportAggregatesOnly(true);

// The same eased writes without the tween system: the floor it is measured against.
void BM_TweenBaseline(benchmark::State& state) {
  App app;
  auto objects = MakeObjects(kTweens, "o");
  std::vector<float> elapsed(kTweens, 0);
  for (auto _ : state)
    for (int i = 0; i < kTweens; ++i) {
      elapsed[i] += kFrame;
      float e = Easing::Evaluate(i % 2 ? Ease::OutBack : Ease::OutSine, elapsed[i] / 1e9f);
      objects[i]->LocalPosition(Vector3{0, 0, 0} + (Vector3{float(i), 1, 0} * e));
    }
}
BENCHMARK(BM_TweenBaseline)->Repetitions(9)->ReportAggregatesOnly(true);

// 20 children with 5 curves each (position x/y, scale x/y, rotation z), 8 keys per curve.
std::string HundredCurveClip() {
  std::string out = R"({"length": 2, "loop": true, "curves": [)";
  const char* props[] = {"position.x", "position.y", "scale.x", "scale.y", "rotation.z"};
  bool first = true;
  for (int c = 0; c < 20; ++c)
    for (const char* p : props) {
      out.append(first ? "" : ",").append(R"({"path": ")").append(Numbered("c", c));
      out.append(R"(", "property": ")").append(p).append(R"(", "keys": [)");
      for (int k = 0; k < 8; ++k)
        out.append(k ? "," : "").append("[").append(std::to_string(k * 0.25)).append(",").append(std::to_string(k % 3)).append("]");
      out.append("]}");
      first = false;
    }
  return out.append("]}");
}

void BM_Animator100Curves(benchmark::State& state) {
  App app;
  auto* root = Stagebit::Create("rig");
  MakeObjects(20, "c", root->GetTransform());
  auto clip = AnimationClip::FromText(HundredCurveClip(), "bench.anim.json");
  auto ctrl = AnimatorController::FromText(R"({"states": [{"name": "Run", "clip": "x"}]})", "bench.controller.json",
                                           [&](const std::string&) { return clip; });
  auto* animator = root->AddComponent<Animator>();
  animator->Controller(ctrl);
  animator->Update(0);
  for (auto _ : state) animator->Update(kFrame);
  state.counters["curves"] = double(clip->Curves().size());
}
BENCHMARK(BM_Animator100Curves)->Repetitions(9)->ReportAggregatesOnly(true);

// The same 100 values written straight to the 20 transforms.
void BM_AnimatorBaseline(benchmark::State& state) {
  App app;
  auto* root = Stagebit::Create("rig");
  auto children = MakeObjects(20, "c", root->GetTransform());
  float t = 0;
  for (auto _ : state) {
    t += kFrame;
    for (Transform* c : children) {
      c->LocalPosition({t, t, 0});
      c->LocalScale({t, t, 1});
      Vector3 e = c->LocalEulerAngles();
      e.z = t;
      c->LocalEulerAngles(e);
    }
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_AnimatorBaseline)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    // The console reporter leaves a colour reset without a line end; start the figures on a
    // line of their own so that line-based readers see the first one.
    std::fputs("\n", stdout);
    const double tween = r.Ns("BM_TweenAdvance/repeats:9") / kTweens;
    BenchReport::Figure("tween_advance_per_tween", tween, "ns");
    BenchReport::Ratio("tween_advance_vs_hand_loop", r.Ns("BM_TweenAdvance/repeats:9") / r.Ns("BM_TweenBaseline/repeats:9"), "<=", 3);
    BenchReport::Figure("animator_update_100_curves", r.Ns("BM_Animator100Curves/repeats:9"), "ns");
    BenchReport::Ratio("animator_100_curves_vs_hand_writes", r.Ns("BM_Animator100Curves/repeats:9") / r.Ns("BM_AnimatorBaseline/repeats:9"), "<=", 3);
  });
}
