// A player who taps and drags anywhere: seeded random touches for minutes of game time from a
// fresh start, through whatever screens they lead to. Nothing may log an error or throw, and the
// progress on disk must always load.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/launch/LWUserDataManager.h"
#include "tests/game/play/PlayedGame.h"

namespace {

class Soak : public PlayTest::PlayedGame {};

TEST_F(Soak, RandomTouchesForFiveMinutesLogNoErrorAndKeepTheSaveReadable) {
  StartGame();
  const char* seedText = std::getenv("VANTO_SOAK_SEED");  // another seed for a longer hunt
  Vanto::RandomSource dice(seedText ? std::strtoull(seedText, nullptr, 10) : 20261225);
  std::set<std::string> scenes;
  Vanto::Debug::ClearCaptured();
  const int frames = 5 * 60 * 60;
  for (int f = 0; f < frames;) {
    const Vanto::Vector2 at{dice.Range(0.f, 540.f), dice.Range(0.f, 960.f)};
    const int kind = dice.Range(0, 9);
    input_->Press(at);
    input_->Frames(1);
    if (kind >= 7) {  // a drag somewhere else
      const Vanto::Vector2 to{dice.Range(0.f, 540.f), dice.Range(0.f, 960.f)};
      for (int i = 1; i <= 8; ++i) {
        input_->Move({at.x + (to.x - at.x) * float(i) / 8.f, at.y + (to.y - at.y) * float(i) / 8.f});
        input_->Frames(1);
      }
      f += 8;
    } else if (kind == 6) {  // a long press
      input_->Frames(40);
      f += 40;
    }
    input_->Release();
    const int rest = dice.Range(2, 20);
    input_->Frames(rest);
    f += 2 + rest;
    scenes.insert(Vanto::SceneManager::GetActiveScene().Name());
  }
  for (const auto& e : Vanto::Debug::Captured()) EXPECT_NE(e.level, Vanto::LogLevel::Error) << e.message;
  if (!seedText) {
    EXPECT_GE(scenes.size(), 3u) << "the touches of the usual seed get through the introduction";
  }
  Game::LWUserDataManager::SP().Init();  // the progress on disk reads back
  EXPECT_FALSE(Game::LWUserDataManager::SP().IsSaveHeld());
  std::string seen;
  for (const auto& s : scenes) seen += s + " ";
  std::printf("soak visited: %s\n", seen.c_str());
}

}  // namespace
