// lwgame: runs the game from its first scene. Without a display (or with --headless) it runs
// on the headless platform for a number of frames.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/platform/null/NullPlatform.h"

namespace {

struct Options {
  bool headless = false;
  long frames = -1;
  std::string screenshot, lang, dataDir, content, settings, scene;
};

void Usage() {
  std::puts(
      "usage: lwgame [--headless] [--frames N] [--screenshot FILE] [--lang CODE]\n"
      "              [--data-dir DIR] [--content DIR] [--settings FILE] [--scene NAME]");
}

bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "lwgame: %s needs a value\n", a.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--frames") {
      if (!value(v)) return false;
      char* end = nullptr;
      o.frames = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || o.frames < 0) {
        std::fprintf(stderr, "lwgame: --frames needs a whole number, got %s\n", v.c_str());
        return false;
      }
    } else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
    else if (a == "--lang") { if (!value(o.lang)) return false; }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
    else if (a == "--content") { if (!value(o.content)) return false; }
    else if (a == "--settings") { if (!value(o.settings)) return false; }
    else if (a == "--scene") { if (!value(o.scene)) return false; }
    else if (a == "--help" || a == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "lwgame: unknown option %s\n", a.c_str());
      Usage();
      return false;
    }
  }
  return true;
}

// The first scene named by the content's settings, unless given on the command line.
std::string FirstScene(const Options& o) {
  if (!o.scene.empty()) return o.scene;
  auto text = Vanto::Resources::LoadText("Settings");
  if (!text) return "Sample";
  auto j = nlohmann::json::parse(text->Text(), nullptr, false);
  if (j.is_object() && j.contains("firstScene") && j["firstScene"].is_string()) return j["firstScene"].get<std::string>();
  Vanto::Debug::LogWarning("Settings has no \"firstScene\"; starting the sample scene.");
  return "Sample";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  bool hasDisplay = (display && *display) || (wayland && *wayland);
  if (!o.headless) {
    std::fprintf(stderr, hasDisplay ? "lwgame: the window platform is not built yet; running headless.\n"
                                    : "lwgame: no display found; running headless.\n");
    o.headless = true;
  }
  if (o.frames < 0) o.frames = 300;

  Vanto::NullPlatform::Options po;
  po.contentRoot = o.content;
  if (!o.lang.empty()) po.device.language = o.lang;
  po.device.persistentDataPath = o.dataDir;
  try {
    Vanto::AppOptions ao;
    ao.platform = std::make_unique<Vanto::NullPlatform>(po);
    Vanto::App app(std::move(ao));
    std::string first = FirstScene(o);
    std::fprintf(stderr, "lwgame: headless run of %ld frames from scene \"%s\" (content %s)\n", o.frames, first.c_str(),
                 app.GetPlatform().ContentRoot().c_str());
    Vanto::AppOptions unused;
    (void)unused;
    app.Start();
    Vanto::SceneManager::LoadScene(first);
    std::int64_t ran = app.RunUntilQuit(o.frames);
    if (!o.screenshot.empty())
      std::fprintf(stderr, "lwgame: --screenshot needs the renderer, which is not built yet; no file written.\n");
    std::fprintf(stderr, "lwgame: ran %lld frames, scene \"%s\"\n", static_cast<long long>(ran),
                 Vanto::SceneManager::GetActiveScene().Name().c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lwgame: %s\n", e.what());
    return 1;
  }
  return 0;
}
