// The game started headless for a bench: the game's content, a fresh data folder, the software
// renderer drawing offscreen at 540 x 960, the launch run and its first frames stepped.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"

namespace BenchGame {

struct HeadlessGame {
  std::string dir;  // the data folder, removed with the game
  std::unique_ptr<Vanto::App> app;
  explicit HeadlessGame(const char* prefix) {
    Vanto::Debug::Echo(false);
    dir = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(dir.data())) std::abort();
    Vanto::NullPlatform::Options po;
    po.device.screenWidth = 540;
    po.device.screenHeight = 960;
    po.device.persistentDataPath = dir;
    Vanto::AppOptions ao;
    ao.platform = std::make_unique<Vanto::NullPlatform>(po);
    app = std::make_unique<Vanto::App>(std::move(ao));
    Vanto::SdlRenderDevice::InstallOffscreen(*app);
    app->Start();
    app->Run(3);
  }
  ~HeadlessGame() {
    app.reset();
    std::filesystem::remove_all(dir);
  }
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;
};

}  // namespace BenchGame
