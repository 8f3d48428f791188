// The content checker: reads every file below the content root with the loader of its ending,
// and builds every scene and object template (then frees them), so a broken file is found by
// the tests instead of by a player. Subsystems may add deeper checks for their own endings, for
// the objects of every built scene and template, and passes over the whole content (tables and
// references between files), before and after the files are read.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace Vanto {

class Stagebit;

enum class ProblemLevel { Error, Warning };

struct ContentProblem {
  std::string file;     // relative to the content root
  std::string message;  // the problem, naming the place
  ProblemLevel level = ProblemLevel::Error;
  std::string place;    // "object 'A', machine 'B', state 'C'", when the message does not begin with it
  std::string code;     // a short kind for tools ("load", "table-duplicate-key", ...)
};

struct ContentCheckOptions {
  // Problems of these codes are reported as warnings (a fault known and accepted for now).
  std::set<std::string> asWarnings;
};

// Collects the problems of one run; checks add to it.
class ContentReport {
public:
  explicit ContentReport(const ContentCheckOptions& options) : options_(options) {}
  void Error(std::string file, std::string place, std::string message, std::string code);
  void Warning(std::string file, std::string place, std::string message, std::string code);
  std::vector<ContentProblem>& Problems() { return problems_; }

private:
  const ContentCheckOptions& options_;
  std::vector<ContentProblem> problems_;
};

// A deeper check for files with this ending; throws to report a problem.
void RegisterContentCheck(std::string ending, std::function<void(const std::string& file)> check);

// Sees the objects of every scene and template the check builds, before they are freed.
using BuiltCheck = std::function<void(const std::string& file, const std::vector<Stagebit*>& roots, ContentReport&)>;
void RegisterBuiltCheck(BuiltCheck check);

// A pass over the whole content: Before runs ahead of the files (what is read at start-up),
// After once every file has been read and built (references between files).
enum class ContentPhase { Before, After };
void RegisterContentPass(ContentPhase phase, std::function<void(ContentReport&)> pass);

// Checks the content root of the running app. Files whose ending no loader takes are skipped
// (listed in `skipped` when given).
std::vector<ContentProblem> CheckContent(std::vector<std::string>* skipped = nullptr, std::vector<std::string>* checked = nullptr,
                                         const ContentCheckOptions& options = {});

std::size_t CountErrors(const std::vector<ContentProblem>& problems);

}  // namespace Vanto
