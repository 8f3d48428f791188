// Live content for the level maker: notices files below the content root that changed, forgets
// the app's cached copies of them so the next load reads them again, and checks a file the way
// the content checker does without touching the running scene. Polled (modification time and
// size of every file): no platform notifier is needed, and content packed into an app never
// changes. A poll stats every file, so call it a few times a second, not every frame.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Vanto {

class App;

class ContentWatch {
public:
  // Takes the first picture of the files below root.
  explicit ContentWatch(std::string root);

  // Files added, changed or removed since the last call (or since construction), relative to the
  // root with '/', sorted. A file being written may show as changed twice; that is harmless.
  std::vector<std::string> Changed();

  // Drops the app's cached resources loaded from these files (any kind: scenes, templates,
  // sprites, tables, sounds), so the next load reads the file anew. Objects already built keep
  // what they hold.
  static void Forget(App& app, const std::vector<std::string>& files);

  // The problems of one file as the content checker reports them: a scene is built (staged,
  // never shown) and freed, a template instantiated and freed, anything else read by its
  // loader; errors the load logs count too. Empty when it loads cleanly or no loader takes it.
  // Reads the file itself, not the cache.
  static std::vector<std::string> Check(const std::string& file);

private:
  struct Stamp {
    std::int64_t time = 0;
    std::uintmax_t size = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::map<std::string, Stamp> Scan() const;

  std::string root_;
  std::map<std::string, Stamp> files_;
};

}  // namespace Vanto
