// Runs a program's Google Benchmark cases, keeps their results by name, and prints the figures
// that bench/run collects, one per line:
//   RATIO <name> <value> goal <op> <target>
//   FIGURE <name> <value> <unit>
#pragma once

#include <functional>
#include <map>
#include <string>

namespace BenchReport {

struct Result {
  double realNs = 0;  // real time per iteration, nanoseconds
  double cpuNs = 0;
  std::map<std::string, double> counters;
};

class Results {
public:
  // Time per iteration of the named case (its full name, e.g. "BM_Frame/1000"); throws if absent.
  double Ns(const std::string& name) const;
  double Counter(const std::string& name, const std::string& counter) const;
  bool Has(const std::string& name) const { return results_.count(name) != 0; }
  std::map<std::string, Result>& All() { return results_; }

private:
  std::map<std::string, Result> results_;
};

void Ratio(const std::string& name, double value, const std::string& op, double target);
void Figure(const std::string& name, double value, const std::string& unit);

// Runs the registered benchmarks, then report(results).
int Main(int argc, char** argv, const std::function<void(const Results&)>& report);
// The same with the repetitions of all cases interleaved, for side-by-side ratios compared by
// medians: on a shared machine a burst of load then falls on both sides instead of on one.
int MainInterleaved(int argc, char** argv, const std::function<void(const Results&)>& report);

}  // namespace BenchReport
