// lwcheck's --graph and --schema.
#include "tools/contentcheck/Kit.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "tools/contentcheck/Graph.h"
#include "tools/contentcheck/Schema.h"

namespace LwCheck {

// Reads all the options first, then builds an app and runs the one command asked for. Returns 0
// when done, 1 when the command failed or the scene has no machine, 2 for a wrong command line.
int RunKitCommand(int argc, char** argv) {
  std::string graph, schema, out = ".", content;
  bool kit = false;
  // Arguments it does not know are passed over in silence, so the content check can have options
  // of its own.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--graph" || a == "--schema" || a == "--out" || a == "--content") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lwcheck: %s needs a value\n", a.c_str());
        return 2;
      }
      // Taken whatever it looks like: "--graph --out" asks for a level called "--out".
      std::string v = argv[++i];
      if (a == "--graph") graph = v, kit = true;
      else if (a == "--schema") schema = v, kit = true;
      else if (a == "--out") out = v;
      else content = v;
    }
  }
  if (!kit) return -1;
  if (!graph.empty() && !schema.empty()) {
    std::fprintf(stderr, "lwcheck: give --graph or --schema, not both\n");
    return 2;
  }
  Vanto::NullPlatform::Options po;
  if (!content.empty()) po.contentRoot = content;
  Vanto::Debug::Echo(false);
  Vanto::AppOptions ao;
  ao.platform = std::make_unique<Vanto::NullPlatform>(po);
  ao.runStartupHooks = false;
  // Has to outlive both commands; LevelMachines builds the scene in this app's world.
  Vanto::App app(std::move(ao));
  try {
    if (!schema.empty()) {
      for (const auto& f : WriteSchemas(schema)) std::printf("%s\n", f.c_str());
      return 0;
    }
    const std::string scene = LevelScene(graph);
    auto machines = LevelMachines(scene);
    if (machines.empty()) {
      std::fprintf(stderr, "lwcheck: the scene \"%s\" has no state machine\n", scene.c_str());
      return 1;
    }
    GraphFiles files = WriteGraphs(machines, out);
    for (const auto& f : files.dot) std::printf("%s\n", f.c_str());
    for (const auto& f : files.svg) std::printf("%s\n", f.c_str());
    // Without Graphviz the DOT files are still there, so this is a note and the result stays 0.
    if (files.svg.empty() && !files.svgProblem.empty()) std::fprintf(stderr, "lwcheck: %s\n", files.svgProblem.c_str());
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lwcheck: %s\n", e.what());
    return 1;
  }
}

}  // namespace LwCheck
