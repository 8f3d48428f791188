// The content checker: reads every file below the content root with the loader of its ending,
// and builds every scene and object template (then frees them), so a broken file is found by
// the tests instead of by a player. Subsystems may add deeper checks for their own endings.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Vanto {

struct ContentProblem {
  std::string file;     // relative to the content root
  std::string message;  // the error, naming the place
};

// A deeper check for files with this ending; throws to report a problem.
void RegisterContentCheck(std::string ending, std::function<void(const std::string& file)> check);

// Checks the content root of the running app. Files whose ending no loader takes are skipped
// (listed in `skipped` when given).
std::vector<ContentProblem> CheckContent(std::vector<std::string>* skipped = nullptr, std::vector<std::string>* checked = nullptr);

}  // namespace Vanto
