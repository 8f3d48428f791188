// lwgame --watch: when a content file changes, the game reloads the scene it shows, keeping
// the saved progress (nothing of the player's record is read or written again). Changed tables
// and atlases are read anew first. A change that breaks the content keeps the scene as it was
// and shows the checker's report on screen until a later change mends it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/ContentWatch.h"
#include "engine/core/Object.h"

namespace Vanto {
class App;
class Stagebit;
class Text;
}  // namespace Vanto

class LiveReload {
public:
  explicit LiveReload(Vanto::App& app);
  ~LiveReload();

  // Call once a frame; looks at the files every `interval` seconds of real time.
  void Update(double interval = 0.3);
  // Looks now. True when it asked for a reload of the scene.
  bool Poll();

  // The problems on screen; empty while the content is sound.
  const std::vector<std::string>& Problems() const { return problems_; }
  // The on-screen report's text, empty when none is shown.
  std::string ShownReport() const;

private:
  std::vector<std::string> reloadGameData(const std::vector<std::string>& changed);
  void show(const std::vector<std::string>& problems);
  bool exists(const std::string& file) const;

  Vanto::App& app_;
  Vanto::ContentWatch watch_;
  double lastPoll_ = -1;
  std::vector<std::string> problems_;
  Vanto::Ref<Vanto::Stagebit> report_;
  Vanto::Ref<Vanto::Text> reportText_;
};
