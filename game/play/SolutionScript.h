// A level's solution as a short text of inputs: taps and drags aimed at objects by name, waits,
// and checks. Level makers write one per level; the tests play every level by it, and a person
// can read and edit it. The format is described in docs/solutions.md.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Game {

// Where an input lands: an object by name or path (with an offset in world units for a scene
// object, in pixels for a UI object), or a point on the screen.
struct SolutionTarget {
  std::string path;  // empty: `at` is a screen point
  Vanto::Vector2 offset{};
  Vanto::Vector2 at{};
  std::string text;  // as written, for messages
};

struct SolutionStep {
  enum class Kind {
    Tap, Hold, Drag, Use, Confirm, Wait, ExpectState, ExpectActive, ExpectGone, ExpectBag, ExpectWin, ExpectLose,
    ExpectScene, Retry, Level, Home, Next
  };
  Kind kind = Kind::Wait;
  std::string file;  // the script the step was written in (an included one keeps its own)
  int line = 0;
  std::string text;  // the line as written, for messages
  SolutionTarget a, b;
  float seconds = 0;
  int item = 0;
  std::vector<int> items;
  std::string object, machine, state;
};

class SolutionError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

struct SolutionScript {
  std::string name;  // the file, for messages
  std::vector<SolutionStep> steps;

  // Throws SolutionError naming the file and line of the first mistake; a solution ends with
  // "expect win".
  static SolutionScript Parse(std::string_view text, std::string name);
  // The same for a run of steps that need not win (tests that stop on the way, a whole game).
  // `include FILE` splices another script's steps in (FILE relative to `dir`).
  static SolutionScript ParseSteps(std::string_view text, std::string name, const std::string& dir = {});
  static SolutionScript Load(const std::string& file);
  // A script that need not end with a win; its includes are read beside it.
  static SolutionScript LoadSteps(const std::string& file);
};

}  // namespace Game
