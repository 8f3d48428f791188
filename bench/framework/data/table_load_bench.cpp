// Loading a 10,000-record one-key table from its JSON text: records per second, and how much
// of the time is the JSON parse alone (the floor no table reader can go below).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "bench/support/BenchReport.h"
#include "engine/core/Resources.h"
#include "framework/data/KDConfigTables.h"

namespace {

constexpr int kRecords = 10000;

struct ItemVo : Kordo::ITabItemWith1Key<int> {
  int ID = 0;
  std::string Path;
  int Order = 0;
  bool Pile = false;
  std::map<std::string, std::string> LangTxt;
  int GetKey1() const override { return ID; }
  void Fields(Vanto::FieldVisitor& v) {
    v("ID", ID);
    v("Path", Path);
    v("Order", Order);
    v("Pile", Pile);
    v("LangTxt", LangTxt);
  }
};

struct ItemVoCfgMgr : Kordo::CCfg1KeyMgrTemplate<ItemVoCfgMgr, int, ItemVo> {};

std::shared_ptr<Vanto::TextAsset> TableText() {
  std::string json = "[";
  for (int i = 0; i < kRecords; ++i) {
    if (i) json += ",\n";
    const std::string n = std::to_string(i);
    json += "{\"ID\":" + n + ",\"Path\":\"Sprites/Items/item" + n + "\",\"Order\":" + std::to_string(kRecords - i) +
            ",\"Pile\":" + (i % 3 ? "false" : "true") + ",\"LangTxt\":{\"en\":\"Item " + n + "\",\"jp\":\"アイテム" + n +
            "\",\"ko\":\"아이템" + n + "\",\"zh-cn\":\"物品" + n + "\",\"zh-hk\":\"物品" + n + "\"}}";
  }
  json += "]";
  return std::make_shared<Vanto::TextAsset>(std::vector<std::uint8_t>(json.begin(), json.end()));
}

void BM_TableLoad(benchmark::State& state) {
  const auto text = TableText();
  for (auto _ : state) {
    ItemVoCfgMgr mgr;
    if (!mgr.Init(text) || mgr.ItemTable().size() != std::size_t(kRecords)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(mgr.ItemTable().size());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * kRecords);
}

void BM_JsonParseOnly(benchmark::State& state) {
  const auto text = TableText();
  for (auto _ : state) {
    auto doc = Vanto::Json::parse(text->Bytes().begin(), text->Bytes().end());
    benchmark::DoNotOptimize(doc.size());
  }
}

BENCHMARK(BM_TableLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonParseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::Main(argc, argv, [](const BenchReport::Results& r) {
    // The console reporter leaves a colour reset at the start of the next line; begin a fresh one
    // so the first figure still starts its line.
    std::printf("\n");
    const double load = r.Ns("BM_TableLoad");
    BenchReport::Figure("table_load_10k_records_per_s", kRecords / load * 1e9, "records/s");
    BenchReport::Figure("table_load_10k_ms", load / 1e6, "ms");
    BenchReport::Figure("table_load_json_parse_share", 100.0 * r.Ns("BM_JsonParseOnly") / load, "%");
  });
}
