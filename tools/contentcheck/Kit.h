// The level maker's commands of lwcheck:
//   lwcheck [--content DIR] --graph LEVEL [--out DIR]   the level's machines as DOT (and SVG)
//   lwcheck [--content DIR] --schema DIR                editor schemas of the content
#pragma once

namespace LwCheck {

// Runs the command when argv names one; -1 when it names none (lwcheck then checks the content).
int RunKitCommand(int argc, char** argv);

}  // namespace LwCheck
