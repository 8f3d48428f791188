/*
 * Runs the registered benchmarks through a console reporter that also stores single runs and
 * medians under their run name, with times in nanoseconds. Main fills one Results this way, then
 * hands it to the caller's report function, which looks values up by name and prints them. A
 * lookup of an absent name throws, and Main turns that into exit code 1.
 */
#include <vector>
#include "bench/support/BenchReport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace BenchReport {
namespace {

// Brings a time to nanoseconds from the unit its case reports in: 2.5 milliseconds become 2.5 *
// 1e6 = 2,500,000.
double ToNs(double value, benchmark::TimeUnit unit) {
  switch (unit) {
    case benchmark::kNanosecond: return value;
    case benchmark::kMicrosecond: return value * 1e3;
    case benchmark::kMillisecond: return value * 1e6;
    case benchmark::kSecond: return value * 1e9;
  }
  return value;
}

class Collector : public benchmark::ConsoleReporter {
public:
  explicit Collector(Results& out) : ConsoleReporter(OO_Tabular), out_(out) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      // The aggregates of a case share one run name, without the statistic in it, so a mean or
      // deviation let through here could overwrite the median.
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string name = run.run_name.str();
      Result r;
      r.realNs = ToNs(run.GetAdjustedRealTime(), run.time_unit);
      r.cpuNs = ToNs(run.GetAdjustedCPUTime(), run.time_unit);
      for (auto& [k, c] : run.counters) r.counters[k] = c.value;
      // A later run of the same name replaces the earlier one.
      out_.All()[name] = r;
    }
  }

private:
  Results& out_;
};

}  // namespace

double Results::Ns(const std::string& name) const {
  auto it = results_.find(name);
  if (it == results_.end()) throw std::runtime_error("no benchmark result named " + name);
  return it->second.realNs;
}

double Results::Counter(const std::string& name, const std::string& counter) const {
  auto it = results_.find(name);
  if (it == results_.end()) throw std::runtime_error("no benchmark result named " + name);
  auto c = it->second.counters.find(counter);
  if (c == it->second.counters.end()) throw std::runtime_error("no counter " + counter + " in " + name);
  return c->second;
}

void Ratio(const std::string& name, double value, const std::string& op, double target) {
  std::printf("RATIO %s %.4g goal %s %.4g\n", name.c_str(), value, op.c_str(), target);
  std::fflush(stdout);
}

void Figure(const std::string& name, double value, const std::string& unit) {
  std::printf("FIGURE %s %.4g %s\n", name.c_str(), value, unit.c_str());
  std::fflush(stdout);
}

int Main(int argc, char** argv, const std::function<void(const Results&)>& report) {
  benchmark::Initialize(&argc, argv);
  Results results;
  Collector collector(results);
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  // The console table may end without a line break (or with a colour reset): start clean.
  std::printf("\n");
  try {
    report(results);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench report failed: %s\n", e.what());
    return 1;
  }
  return 0;
}

int MainInterleaved(int argc, char** argv, const std::function<void(const Results&)>& report) {
  std::vector<char*> args(argv, argv + argc);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  // Goes right after the program name, which must be present, so that the same flag given on the
  // command line is parsed later and wins.
  args.insert(args.begin() + 1, interleave);
  return Main(int(args.size()), args.data(), report);
}

}  // namespace BenchReport
