// The state machines of a level, as Graphviz DOT (and SVG when Graphviz's `dot` is installed):
// the scene is built as the game builds it, templates and all, so machines that come with a
// template are drawn too. One file per machine, named after its object and machine.
#pragma once

#include <string>
#include <vector>

#include "statecraft/FsmDot.h"

namespace LwCheck {

struct LevelMachine {
  std::string object;  // path of child names from the scene's root, "Stage3/Bell"
  Statecraft::FsmGraph graph;
};

// The scene a level is played in: a level id of "Configs/LevelCfg" gives its Path, anything
// else is taken as a scene name ("Level0", "Tests/ThreeStages").
std::string LevelScene(const std::string& level);

// The machines of the scene, in the order of its objects. Needs a running app; throws what the
// scene's load throws (a FormatError naming the place), or ArgumentError for a missing scene.
std::vector<LevelMachine> LevelMachines(const std::string& scene);

struct GraphFiles {
  std::vector<std::string> dot, svg;
  std::string svgProblem;  // why no SVG was made, when none was
};

// Writes "<dir>/<Object>.<Machine>.dot" for each machine and, when `dot` can be run, the SVG
// beside it. Throws std::runtime_error for a file that cannot be written.
GraphFiles WriteGraphs(const std::vector<LevelMachine>& machines, const std::string& dir);

}  // namespace LwCheck
