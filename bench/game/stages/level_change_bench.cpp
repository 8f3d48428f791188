// A level change against loading the next level's files alone. With the game's content and
// launch, drawn by the software renderer at 640 x 1136 (the content's reference size, where
// sprites and laid-out images are drawn at their own size): Level6 is won as the game wins it
// (the win panel shown, the scene cleared a frame later), then "next" is tapped through the
// platform's touches and the frames run until the first frame of Level7 has been presented.
// The baseline loads the same files (Level7's scene file parsed, its sprites, textures, sounds
// and other resources read) and rasterises the textures that the level's first frame made.
// Both sides first drop those resources from the cache, so each change is a first visit.
//
// The title card between the levels ("LevelName") is a fixed 1.9 s slide and animation; its
// frames run at the longest frame step the engine allows (1/3 s) so the change is measured by
// the work it does, not by the card's duration. Every other frame steps 1/60 s.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/BenchReport.h"
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/App.h"
#include "engine/core/Content.h"
#include "engine/core/Debug.h"
#include "engine/core/ResourceCache.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneTable.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/platform/sdl/SdlRenderDevice.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "framework/ads/KDDesktopPlugin.h"
#include "framework/core/KDDirector.h"
#include "framework/core/KDEventManager.h"
#include "framework/data/KDSaveData.h"
#include "framework/ui/KDUIEvent.h"
#include "framework/ui/KDUIMananger.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameWinPanel.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "game/play/SolutionPlayer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kWon = "Level6";
constexpr const char* kNext = "Level7";
constexpr float kFrame = 1.0f / 60.0f;
constexpr float kLongestFrame = 1.0f / 3.0f;

using Key = std::pair<const void*, std::string>;

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "level_change_bench: %s\n", why.c_str());
  std::abort();
}

// Loads a resource by the kind its cache key names; false for a kind this bench does not know.
bool LoadByKind(const Key& key) {
  const std::string& path = key.second;
  auto load = [&]<class T>(T*) {
    if (key.first != Vanto::TagOf<T>()) return false;
    Vanto::Resources::Load<T>(path);
    return true;
  };
  return load((Vanto::SceneAsset*)nullptr) || load((Vanto::TemplateAsset*)nullptr) || load((Vanto::Sprite*)nullptr) ||
         load((Vanto::Texture*)nullptr) || load((Vanto::SpriteAtlas*)nullptr) || load((Vanto::AudioClip*)nullptr) ||
         load((Vanto::TextAsset*)nullptr) || load((Vanto::AnimationClip*)nullptr) ||
         load((Vanto::AnimatorController*)nullptr) || load((Vanto::Font*)nullptr);
}

struct Session {
  std::string dir;
  std::unique_ptr<Vanto::App> app;
  Vanto::NullPlatform* platform = nullptr;
  std::unique_ptr<::Game::NullPlatformInput> input;
  std::unique_ptr<::Game::SolutionPlayer> player;
  std::vector<Key> nextLevel;         // what the change loads that nothing before it had
  std::vector<std::string> rastered;  // textures among them that its first frame rasterised
  int frames = 0;                     // frames of the last change

  Session() {
    Vanto::Debug::Echo(false);
    dir = (fs::temp_directory_path() / "lwchange-XXXXXX").string();
    if (!::mkdtemp(dir.data())) std::abort();
    Kordo::KDSaveData::SP().Directory(dir);
    auto& ads = Kordo::KDDesktopPlugin::DefaultSettings();
    ads.ads.frameClock = true;  // ad answers at set frames, not from a worker on the wall clock
    ads.overlay = false;        // the simulated ads draw nothing over the game
    Vanto::NullPlatform::Options po;
    po.device.screenWidth = 640;
    po.device.screenHeight = 1136;
    po.device.persistentDataPath = dir;
    po.device.touchSupported = true;
    Vanto::AppOptions ao;
    auto owned = std::make_unique<Vanto::NullPlatform>(po);
    platform = owned.get();
    ao.platform = std::move(owned);
    app = std::make_unique<Vanto::App>(std::move(ao));
    Vanto::SdlRenderDevice::InstallOffscreen(*app);
    input = std::make_unique<::Game::NullPlatformInput>(*platform, [this](int n) { step(n); });
    player = std::make_unique<::Game::SolutionPlayer>(*input);
    app->Start();
    ::Game::LWUserDataManager::SP().IsGuide(true);  // the guide belongs to the first level ever played
    Kordo::KDDirector::SP().LoadScene("LaunchScene");  // the launch as lwgame starts it
    step(10);
    // The way in once through the title card, so its scene and the HUD are loaded like after any
    // earlier level.
    ::Game::LevelManager::SP().CreateLevel(kWon);
    if (!player->WaitForScene(kWon, 30)) Fail(std::string("the game did not reach ") + kWon);
    WinPanelUp();
    std::set<Key> before;
    for (auto& [key, asset] : app->Cache().assets) before.insert(key);
    Change();
    for (auto& [key, asset] : app->Cache().assets) {
      if (before.count(key)) continue;
      nextLevel.push_back(key);
      if (!LoadByKind(key)) Fail("a resource of a kind the bench does not load: " + key.second);
      if (key.first == Vanto::TagOf<Vanto::Texture>() &&
          std::static_pointer_cast<Vanto::Texture>(asset)->RasterCount() > 0)
        rastered.push_back(key.second);
    }
    if (nextLevel.empty()) Fail("the change loaded nothing");
  }
  ~Session() {
    player.reset();
    input.reset();
    app.reset();
    Kordo::KDSaveData::SP().Directory("");
    fs::remove_all(dir);
  }

  // Frames: the title card's at the longest step; the frame that will load a scene at 1/60.
  void step(int n) {
    for (int i = 0; i < n; ++i) {
      const bool loads = app->Scenes().pending.has_value();
      const bool card = Vanto::SceneManager::GetActiveScene().Name() == "LevelName";
      platform->FrameDelta(card && !loads ? kLongestFrame : kFrame);
      app->Step();
      ++frames;
    }
  }

  // Back in the won level with its win panel up, as the level's win action leaves it.
  void WinPanelUp() {
    if (Vanto::SceneManager::GetActiveScene().Name() != kWon) {
      // Straight into the level: the title card is not part of what is set up here.
      ::Game::LevelManager::SP().CreateLevel(kWon);
      Kordo::KDDirector::SP().LoadScene(kWon);
      step(1);
    }
    step(5);
    auto& bus = Kordo::KDEventManager::SP();
    bus.ExecuteEvent(::Game::LWEvent::GameTouchBan, Kordo::KDEventArgs{false});
    bus.ExecuteEvent(::Game::LWEvent::LevelWin);
    bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{::Game::LWUIConfig::GameWinPanel});
    bus.ExecuteEvent(::Game::LWEvent::GameOver);
    step(60);  // the panel has popped in, the scene is cleared and the progress saved
  }

  // Tap "next" and run to the next level's first presented frame.
  void Change() {
    auto* ctrl = dynamic_cast<::Game::GameWinPanelCtrl*>(
        Kordo::KDUIMananger::SP().GetUICtrl(::Game::LWUIConfig::GameWinPanel));
    ::Game::GameWinPanel* view = ctrl ? ctrl->View() : nullptr;
    frames = 0;
    if (!view || !player->TapUI(view->NextBtn.Get())) Fail("the win panel's next button is not on screen");
    if (!player->WaitForScene(kNext, 10)) Fail(std::string("the change did not reach ") + kNext);
  }

  void DropNextLevel() {
    for (const Key& key : nextLevel) app->Cache().assets.erase(key);
  }
  void LoadNextLevelAlone() {
    for (const Key& key : nextLevel) LoadByKind(key);
    for (const std::string& path : rastered) Vanto::Resources::Load<Vanto::Texture>(path)->Pixels();
  }
};

void BM_LevelChange(benchmark::State& state) {
  Session game;
  for (auto _ : state) {
    state.PauseTiming();
    game.WinPanelUp();
    game.DropNextLevel();
    state.ResumeTiming();
    game.Change();
  }
  state.counters["frames"] = game.frames;
}

void BM_LoadNextLevelAlone(benchmark::State& state) {
  Session game;
  for (auto _ : state) {
    state.PauseTiming();
    game.WinPanelUp();
    game.DropNextLevel();
    state.ResumeTiming();
    game.LoadNextLevelAlone();
  }
  state.counters["resources"] = double(game.nextLevel.size());
  state.counters["rasterised"] = double(game.rastered.size());
}

BENCHMARK(BM_LevelChange)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadNextLevelAlone)->Unit(benchmark::kMillisecond)->Iterations(12)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return BenchReport::MainInterleaved(argc, argv, [](const BenchReport::Results& r) {
    const double change = r.Ns("BM_LevelChange/iterations:12/repeats:9");
    const double load = r.Ns("BM_LoadNextLevelAlone/iterations:12/repeats:9");
    BenchReport::Figure("level_change_level6_to_level7_640x1136", change / 1e6, "ms");
    BenchReport::Figure("load_level7_files_alone", load / 1e6, "ms");
    BenchReport::Ratio("level_change_vs_scene_load", change / load, "<=", 2);
  });
}
