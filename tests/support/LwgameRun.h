// Test support: runs the built lwgame headless on a scene and reads its screenshot back. Tests
// run from the build directory, where lwgame is app/lwgame.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Resources.h"
#include "engine/render/Texture.h"
#include "tests/support/TestApp.h"

namespace VantoTest {

struct LwgameShot {
  int exitCode = -1;
  std::string log;                       // what lwgame printed
  std::shared_ptr<Vanto::Texture> image;  // the screenshot, or null
};

inline bool LwgameBuilt() { return std::filesystem::exists("app/lwgame"); }

// Runs `lwgame --headless --frames N --content ROOT --data-dir DIR/data --scene SCENE
// --screenshot DIR/NAME.png [EXTRA]` (EXTRA: further options, e.g. "--lang ja")
// and loads the picture through a short-lived app whose content root is `dir`.
inline LwgameShot RunLwgameShot(const TempDir& dir, const std::string& contentRoot, const std::string& scene, int frames,
                                const std::string& name, const std::string& extra = "") {
  LwgameShot out;
  std::filesystem::path png = dir.Path() / (name + ".png");
  // Its own data directory, so the run never touches the player's saved progress.
  std::filesystem::create_directories(dir.Path() / "data");
  std::string cmd = "app/lwgame --headless --frames " + std::to_string(frames) + " --content '" + contentRoot +
                    "' --data-dir '" + (dir.Path() / "data").string() + "' --scene " + scene + " --screenshot '" +
                    png.string() + "' " + extra + " > '" + dir.Str() + "/" + name + ".log' 2>&1";
  out.exitCode = std::system(cmd.c_str());
  std::ifstream log(dir.Path() / (name + ".log"));
  out.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  if (!std::filesystem::exists(png)) return out;
  if (const char* keep = std::getenv("VANTO_KEEP_SHOT"))
    std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
  TestApp reader({.contentRoot = dir.Str()});
  out.image = Vanto::Resources::Load<Vanto::Texture>(name);
  return out;
}

}  // namespace VantoTest
