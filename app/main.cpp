// lwgame: runs the game from its first scene in a window. Without a display (or with
// --headless) it runs on the headless platform for a number of frames, drawing with the
// software renderer offscreen; --screenshot writes the last frame as PNG.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Language.h"
#include "engine/core/Resources.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlAudio.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/RenderSystem.h"
#include "app/LiveReload.h"
#include "app/MemoryUse.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "game/play/SolutionPlayer.h"
#include "engine/core/InputRecording.h"

namespace {

struct Options {
  bool headless = false, fullscreen = false, watch = false, memory = false, framesGiven = false;
  int width = 0, height = 0;
  std::array<int, 4> safeArea{};
  bool hasSafeArea = false;
  long frames = -1;
  std::string screenshot, lang, dataDir, content, settings, scene, channel, record, replay;
  std::vector<std::string> plays;  // played one after the other
  int repeat = 1;                  // times the last of them is played
};

void Usage() {
  std::puts(
      "usage: lwgame [--headless] [--frames N] [--screenshot FILE] [--lang CODE]\n"
      "              [--data-dir DIR] [--content DIR] [--settings FILE] [--scene NAME]\n"
      "              [--channel NAME] [--size WxH] [--safe-area L,T,R,B] [--fullscreen]\n"
      "              [--play SOLUTION]   (headless: plays a level's solution script, then the\n"
      "                                   screenshot; exit 1 when the script does not win;\n"
      "                                   given again, the scripts play one after the other)\n"
      "              [--repeat N]        (plays the last --play script N times in all)\n"
      "              [--memory]          (tells the resident memory after each script and at\n"
      "                                   the end of the run)\n"
      "              [--record FILE]     (writes the run's input, frame times and seed)\n"
      "              [--replay FILE]     (headless: the recorded run again, then the screenshot;\n"
      "                                   exit 1 when it goes another way than recorded)\n"
      "              [--watch]           (reloads the scene shown when a content file changes;\n"
      "                                   broken content is reported on screen, the scene kept)");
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
      o.framesGiven = true;
    } else if (a == "--repeat") {
      if (!value(v)) return false;
      char* end = nullptr;
      const long n = std::strtol(v.c_str(), &end, 10);
      if (!end || *end || n < 1 || n > 100000) {
        std::fprintf(stderr, "lwgame: --repeat needs a whole number from 1 to 100000, got %s\n", v.c_str());
        return false;
      }
      o.repeat = int(n);
    } else if (a == "--screenshot") { if (!value(o.screenshot)) return false; }
    else if (a == "--lang") { if (!value(o.lang)) return false; }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return false; }
    else if (a == "--content") { if (!value(o.content)) return false; }
    else if (a == "--settings") { if (!value(o.settings)) return false; }
    else if (a == "--scene") { if (!value(o.scene)) return false; }
    else if (a == "--channel") { if (!value(o.channel)) return false; }
    else if (a == "--play") {
      if (!value(v)) return false;
      o.plays.push_back(v);
    } else if (a == "--memory") o.memory = true;
    else if (a == "--record") { if (!value(o.record)) return false; }
    else if (a == "--replay") { if (!value(o.replay)) return false; }
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--watch") o.watch = true;
    else if (a == "--size") {
      if (!value(v)) return false;
      char x = 0, rest = 0;
      if (std::sscanf(v.c_str(), "%d%c%d%c", &o.width, &x, &o.height, &rest) != 3 || (x != 'x' && x != 'X') || o.width <= 0 ||
          o.height <= 0 || o.width > 16384 || o.height > 16384) {
        std::fprintf(stderr, "lwgame: --size needs WIDTHxHEIGHT in pixels, got %s\n", v.c_str());
        return false;
      }
    } else if (a == "--safe-area") {
      if (!value(v)) return false;
      auto& [l, t, r, b] = o.safeArea;
      char rest = 0;
      if (std::sscanf(v.c_str(), "%d,%d,%d,%d%c", &l, &t, &r, &b, &rest) != 4 || l < 0 || t < 0 || r < 0 || b < 0) {
        std::fprintf(stderr, "lwgame: --safe-area needs LEFT,TOP,RIGHT,BOTTOM insets in pixels, got %s\n", v.c_str());
        return false;
      }
      o.hasSafeArea = true;
    }
    else if (a == "--help" || a == "-h") {
      Usage();
      std::exit(0);
    } else {
      std::fprintf(stderr, "lwgame: unknown option %s\n", a.c_str());
      Usage();
      return false;
    }
  }
  if (o.repeat > 1 && o.plays.empty()) {
    std::fprintf(stderr, "lwgame: --repeat repeats a --play script; give one\n");
    return false;
  }
  return true;
}

void TellMemory(const Options& o, const std::string& label) {
  if (!o.memory) return;
  if (auto use = ReadMemoryUse()) std::fprintf(stderr, "%s\n", MemoryLine(label, *use).c_str());
  else std::fprintf(stderr, "lwgame: memory %s: not known here (no /proc/self/status)\n", label.c_str());
}

// The settings: --settings FILE, else Settings.json of the content root. Empty when absent.
std::string ReadSettings(const Options& o, const std::string& contentRoot) {
  std::string file = o.settings.empty() ? contentRoot + "/Settings.json" : o.settings;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (!o.settings.empty()) std::fprintf(stderr, "lwgame: settings file %s cannot be read; using the defaults\n", file.c_str());
    return "";
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first scene named by the settings, unless given on the command line.
std::string FirstScene(const Options& o, const nlohmann::json& settings) {
  if (!o.scene.empty()) return o.scene;
  if (settings.is_object() && settings.contains("firstScene") && settings["firstScene"].is_string())
    return settings["firstScene"].get<std::string>();
  Vanto::Debug::LogWarning("Settings have no \"firstScene\"; starting the sample scene.");
  return "Sample";
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!Parse(argc, argv, o)) return 2;
  std::string contentRoot = o.content.empty() ? Vanto::DirectoryContent::DefaultRoot() : o.content;
  // Said before anything starts: without its content the game could only show an empty window.
  {
    std::error_code ec;
    if (!std::filesystem::is_directory(contentRoot, ec)) {
      std::fprintf(stderr, "lwgame: the content folder %s does not exist or cannot be read; give --content the game's content folder\n",
                   contentRoot.c_str());
      return 2;
    }
  }
  // A language the game has no texts in is shown in English: said, not taken silently.
  if (!o.lang.empty() && Vanto::Language::KeyOf(o.lang) == Vanto::Language::En) {
    std::string primary = o.lang.substr(0, o.lang.find_first_of("-_."));
    for (char& c : primary) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (primary != "en")
      std::fprintf(stderr, "lwgame: the game has no texts in the language \"%s\"; it shows English (en, ja, ko, zh-Hans, zh-Hant)\n",
                   o.lang.c_str());
  }
  std::string settingsText = ReadSettings(o, contentRoot);
  nlohmann::json settings = nlohmann::json::parse(settingsText, nullptr, false);
  if (!settingsText.empty() && settings.is_discarded()) std::fprintf(stderr, "lwgame: the settings are not valid JSON; using the defaults\n");

  // A data directory given on the command line is made when missing.
  if (!o.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(o.dataDir, ec);
    if (ec) std::fprintf(stderr, "lwgame: the data directory %s cannot be made: %s\n", o.dataDir.c_str(), ec.message().c_str());
  }

  // A replay is the recorded run: its screen, first scene and seed.
  std::optional<Vanto::InputRecording> replay;
  if (!o.replay.empty()) {
    try {
      replay = Vanto::InputRecording::Load(o.replay);
    } catch (const Vanto::RecordingError& e) {
      std::fprintf(stderr, "lwgame: %s\n", e.what());
      return 1;
    }
    if (o.width <= 0) {
      o.width = replay->width;
      o.height = replay->height;
    }
    if (o.scene.empty()) o.scene = replay->scene;
    o.frames = replay->frames;
  }

  Vanto::SdlPlatform::Options wo;
  wo.contentRoot = contentRoot;
  if (!settingsText.empty()) wo.ApplySettings(settingsText);
  if (!o.lang.empty()) wo.language = o.lang;
  wo.dataDir = o.dataDir;
  if (o.width > 0) {
    wo.width = o.width;
    wo.height = o.height;
  }
  if (o.hasSafeArea) wo.safeAreaInsets = o.safeArea;
  if (o.fullscreen) wo.fullscreen = true;

  // One game at a time on a data directory: a second would overwrite the first one's progress.
  // The lock is held by the open descriptor for the whole run and goes with the process.
  {
    const std::string data = Vanto::SdlPlatform::DataDirectory(o.dataDir, wo.organisation, wo.application);
    if (!data.empty()) {
      const std::string lockFile = data + "/.lwgame.lock";
      const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::string msg = "The game is already running with the progress in " + data +
                                ". Close it first: two games on one progress would overwrite each other's saves.";
        std::fprintf(stderr, "lwgame: %s\n", msg.c_str());
        if (!o.headless) Vanto::ShowMessageBox("Little Wonders", msg, {"OK"}, true);
        return 3;
      }
    }
  }

  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  bool hasDisplay = (display && *display) || (wayland && *wayland) || (driver && *driver && std::string(driver) != "dummy");
  std::unique_ptr<Vanto::Platform> platform;
  if (!o.headless) {
    if (!hasDisplay) {
      std::fprintf(stderr, "lwgame: no display found; running headless.\n");
    } else {
      auto window = std::make_unique<Vanto::SdlPlatform>(wo);
      if (window->Ok()) {
        // Which renderer SDL chose (SDL_RENDER_DRIVER picks one) matters for speed and memory.
        SDL_RendererInfo info{};
        if (SDL_GetRendererInfo(SDL_GetRenderer(window->Window()), &info) == 0)
          std::fprintf(stderr, "lwgame: the window draws with SDL's %s renderer\n", info.name);
        platform = std::move(window);
      }
      else std::fprintf(stderr, "lwgame: the window could not be opened; running headless.\n");
    }
  }
  bool headless = !platform;
  if ((!o.plays.empty() || replay) && !headless) {
    // The script's or the recording's input goes through the headless platform.
    std::fprintf(stderr, "lwgame: --play and --replay run headless\n");
    platform.reset();
    headless = true;
  }
  if (headless) {
    Vanto::NullPlatform::Options po;
    po.contentRoot = contentRoot;
    po.device.language = wo.language.empty() ? "en" : wo.language;
    // The same data directory as the window's, so a headless run continues the same progress.
    po.device.persistentDataPath = Vanto::SdlPlatform::DataDirectory(o.dataDir, wo.organisation, wo.application);
    po.device.cachePath = Vanto::SdlPlatform::CacheDirectory(po.device.persistentDataPath);
    po.device.packageIdentifier = wo.packageIdentifier;
    po.device.screenWidth = wo.width;
    po.device.screenHeight = wo.height;
    auto [l, t, r, b] = wo.safeAreaInsets;
    po.device.safeArea = {float(l), float(b), float(std::max(0, wo.width - l - r)), float(std::max(0, wo.height - t - b))};
    // A solution is played with a finger, as on a phone; a replay is on the recorded device.
    po.device.touchSupported = replay ? replay->touch : !o.plays.empty();
    platform = std::make_unique<Vanto::NullPlatform>(po);
  }
  if (o.frames < 0 && (headless || !o.screenshot.empty())) o.frames = headless ? 300 : 60;

  // The desktop plugin: the store channel from the command line, dialogs as message boxes.
  if (!o.channel.empty()) Kordo::KDDesktopPlugin::DefaultSettings().channel = o.channel;
  // Headless and recorded runs get their simulated ad answers by game time at set frames, so a
  // replay sees the same answers; a window otherwise answers from a worker as a device does.
  Kordo::KDDesktopPlugin::DefaultSettings().ads.frameClock = headless || !o.record.empty();
  if (!headless) Kordo::KDDesktopPlugin::DefaultSettings().messageBox = &Vanto::ShowMessageBox;

  bool playFailed = false;
  try {
    Vanto::AppOptions ao;
    ao.platform = std::move(platform);
    if (replay) ao.randomSeed = replay->seed;
    Vanto::App app(std::move(ao));
    std::optional<Vanto::InputReplayer> replayer;
    if (replay) {
      replayer.emplace(app, *replay);
      app.SetFrameHook(&*replayer);
    }
    // Every 60th frame's digest goes into the recording, so a replay that goes another way is
    // told at the frame where it does.
    std::optional<Vanto::InputRecorder> recorder;
    if (!o.record.empty()) {
      recorder.emplace(app, 60);
      recorder->Recording().scene = FirstScene(o, settings);
      app.SetFrameHook(&*recorder);
    }
    // Headless frames are drawn by the SDL software renderer on an offscreen surface.
    if (headless && !Vanto::SdlRenderDevice::InstallOffscreen(app))
      std::fprintf(stderr, "lwgame: no offscreen renderer; frames are not drawn.\n");
    // Sound: the SDL audio device plays the app's mixer; without one the game runs silent.
    if (!headless && !Vanto::OpenSdlAudioDevice(app)) std::fprintf(stderr, "lwgame: no audio device; running silent.\n");
    std::string first = FirstScene(o, settings);
    std::fprintf(stderr, "lwgame: %s run from scene \"%s\" (content %s, %d x %d)\n", headless ? "headless" : "window",
                 first.c_str(), app.GetPlatform().ContentRoot().c_str(), Vanto::Screen::Width(), Vanto::Screen::Height());
    if (!Vanto::SceneManager::SceneExists(first)) {
      std::fprintf(stderr, "lwgame: the content has no scene \"%s\" (Scenes/%s.scene.json)\n", first.c_str(), first.c_str());
      return 1;
    }
    app.Start();
    Vanto::SceneManager::LoadScene(first);
    std::unique_ptr<LiveReload> live;
    if (o.watch) {
      live = std::make_unique<LiveReload>(app);
      std::fprintf(stderr, "lwgame: watching %s for changes\n", app.GetPlatform().ContentRoot().c_str());
    }
    // Steps until quit or the frame limit, looking at the content between frames when watching.
    auto run = [&](std::int64_t maxFrames) -> std::int64_t {
      if (!live) return app.RunUntilQuit(maxFrames);
      std::int64_t n = 0;
      while (!app.QuitRequested() && (maxFrames < 0 || n < maxFrames)) {
        app.Step();
        live->Update();
        ++n;
      }
      return n;
    };
    std::int64_t ran = 0;
    if (!o.plays.empty()) {
      auto& null = static_cast<Vanto::NullPlatform&>(app.GetPlatform());
      Game::NullPlatformInput input(null, [&app, &ran](int n) {
        for (int i = 0; i < n && !app.QuitRequested(); ++i, ++ran) app.Step();
      });
      Game::SolutionPlayer player(input);
      input.Frames(2);
      player.CloseGuide();
      std::string problem, last;
      bool wins = false;
      // Every script is read before the first plays, so a mistake in a later one is told at once.
      std::vector<Game::SolutionScript> scripts;
      try {
        for (const std::string& file : o.plays) scripts.push_back(Game::SolutionScript::LoadSteps(file));
      } catch (const Game::SolutionError& e) {
        problem = e.what();
      }
      if (problem.empty()) {
        // A level's solution ends with its win; a longer script (a whole game) need not.
        const auto& steps = scripts.back().steps;
        wins = !steps.empty() && steps.back().kind == Game::SolutionStep::Kind::ExpectWin;
        const int plays = int(scripts.size()) - 1 + o.repeat;
        for (int k = 0; k < plays && problem.empty() && !app.QuitRequested(); ++k) {
          const std::size_t i = std::min<std::size_t>(std::size_t(k), scripts.size() - 1);
          try {
            problem = player.Play(scripts[i]);
          } catch (const Game::SolutionError& e) {
            problem = e.what();
          }
          last = o.plays[i];
          if (problem.empty()) TellMemory(o, "after play " + std::to_string(k + 1) + " of " + std::to_string(plays) + " (" + last + ")");
        }
      }
      // Frames after the scripts only when asked for; the screenshot is the last of them.
      const long after = o.framesGiven ? std::max(1L, o.frames) : 1;
      if (!problem.empty()) {
        std::fprintf(stderr, "lwgame: %s\n", problem.c_str());
        o.frames = 1;  // the screenshot shows where it stopped
      } else {
        std::fprintf(stderr, "lwgame: %s %s after %lld frames\n", last.c_str(), wins ? "won the level" : "played to its end",
                     static_cast<long long>(ran));
        o.frames = after;
      }
      if (!problem.empty() && o.screenshot.empty()) return 1;
      if (!problem.empty()) playFailed = true;
    }
    if (o.frames < 0) {
      ran += run(-1);
    } else {
      ran += run(std::max<long>(0, o.frames - 1));
      if (!app.QuitRequested() && o.frames > 0) {
        auto* rs = app.GetSystem<Vanto::RenderSystem>();
        if (rs && !o.screenshot.empty()) rs->RequestScreenshot(o.screenshot);
        app.Step();
        ++ran;
        if (rs && !o.screenshot.empty()) {
          if (!rs->ScreenshotWritten()) {
            std::fprintf(stderr, "lwgame: the screenshot %s was not written\n", o.screenshot.c_str());
            return 1;
          }
          std::fprintf(stderr, "lwgame: frame %lld written to %s\n", static_cast<long long>(ran), o.screenshot.c_str());
        }
      }
    }
    if (recorder) {
      app.SetFrameHook(nullptr);
      try {
        recorder->Recording().Save(o.record);
        std::fprintf(stderr, "lwgame: %lld frames recorded to %s\n", static_cast<long long>(recorder->Recording().frames), o.record.c_str());
      } catch (const Vanto::RecordingError& e) {
        std::fprintf(stderr, "lwgame: %s\n", e.what());
        return 1;
      }
    }
    if (replayer) {
      app.SetFrameHook(nullptr);
      if (!replayer->Divergence().empty()) {
        std::fprintf(stderr, "lwgame: %s: %s\n", o.replay.c_str(), replayer->Divergence().c_str());
        return 1;
      }
      std::fprintf(stderr, "lwgame: replayed %s (%lld frames)\n", o.replay.c_str(), static_cast<long long>(replay->frames));
    }
    if (playFailed) return 1;
    const std::string open = Vanto::SceneManager::GetActiveScene().Name();
    TellMemory(o, "at the end (scene \"" + open + "\")");
    std::fprintf(stderr, "lwgame: ran %lld frames, scene \"%s\"\n", static_cast<long long>(ran), open.c_str());
    if (open.empty()) {
      // A run that never got a scene open is a failure, not a success.
      std::fprintf(stderr, "lwgame: no scene is open: the scene \"%s\" did not load (see the errors above)\n", first.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lwgame: %s\n", e.what());
    // A window that vanished would say nothing: the reason goes into a message box as well.
    if (!headless) Vanto::ShowMessageBox("Little Wonders", std::string("The game cannot start: ") + e.what(), {"OK"}, true);
    return 1;
  }
  return 0;
}
