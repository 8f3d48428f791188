// A headless app with a scheduler, a bus and an audio manager of its own, the save store in the
// app's data directory and a level table whose file order, id order and Order all differ.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDEventManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/core/KDSchedule.h"
#include "framework/data/KDSaveData.h"
#include "game/launch/LWConfig.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelVo.h"
#include "tests/support/TestApp.h"

namespace ProgressTest {

// Has to equal the key the saves are encrypted with: SavedText decrypts with it, and tests encrypt
// the damaged files they plant with it.
inline const char* kKey = "com.kordo.lwgame";
inline const char* kFile = "UserData.kordo";

// Sequence by Order: Zeta, Alpha, Mid, Beta.
inline const char* kLevels = R"([
  {"ID": "Mid", "Path": "SceneMid", "Order": 2, "NextID": "Beta"},
  {"ID": "Zeta", "Path": "SceneZeta", "Order": 0, "NextID": "Alpha"},
  {"ID": "Beta", "Path": "SceneBeta", "Order": 3, "NextID": ""},
  {"ID": "Alpha", "Path": "SceneAlpha", "Order": 1, "NextID": "Mid"}])";

// Base for tests of saved progress. SetUp gives each test fresh singletons and an empty data
// directory, and TearDown takes them back; a derived fixture calls both around its own hooks. A
// typical test writes Config, initialises user(), changes progress, calls Pass to let the save
// run, and then reads the file back through SavedText.
class Progress : public ::testing::Test {
protected:
  void SetUp() override {
    // The old app is destroyed before the new one is built; assignment alone would have both alive
    // at once when Fresh runs.
    app_.reset();
    app_ = std::make_unique<VantoTest::TestApp>();
    writes = 0;
    Kordo::KDSchedule::ReplaceSP(std::make_unique<Kordo::KDSchedule>());
    Kordo::KDEventManager::ReplaceSP(std::make_unique<Kordo::KDEventManager>());
    Kordo::KDAudioManager::ReplaceSP(std::make_unique<Kordo::KDAudioManager>(nullptr));
    Kordo::KDExecuteMgr::SP().Init(Game::LWExecuteTag::TagMaxNum);
    store().Directory(t().data().Str());
    // One write passes through several steps; counting only TempWritten makes writes go up once
    // for an attempt that gets that far. Returning true lets the write go on, while false stops it
    // there.
    store().SetWriteHook([this](Kordo::KDSaveData::WriteStep step) {
      if (step == Kordo::KDSaveData::WriteStep::TempWritten) ++writes;
      return true;
    });
    Game::LevelVoCfgMgr::SP().Clear();
    t().content().Write("Configs/LevelCfg.json", kLevels);
    ASSERT_TRUE(Game::LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg")));
    // Messages logged during the set-up are dropped, so tests count their own.
    Vanto::Debug::ClearCaptured();
  }
  void TearDown() override {
    // The hook captures this fixture and the store outlives it, so it must not stay installed.
    store().SetWriteHook(nullptr);
    store().Directory("");
    Game::LevelVoCfgMgr::SP().Clear();
    Kordo::KDAudioManager::ReplaceSP(nullptr);
    Kordo::KDEventManager::ReplaceSP(nullptr);
    Kordo::KDSchedule::ReplaceSP(nullptr);
  }
  // A new app with empty content and data, for one case of a table.
  void Fresh() {
    // Both calls are virtual, so a derived fixture's clock and hooks are renewed too. Saved files,
    // Config and writes are gone afterwards; write the configuration again before user().Init().
    TearDown();
    SetUp();
  }
  VantoTest::TestApp& t() { return *app_; }
  const VantoTest::TestApp& t() const { return *app_; }

  static Kordo::KDSaveData& store() { return Kordo::KDSaveData::SP(); }
  static Game::LWUserDataManager& user() { return Game::LWUserDataManager::SP(); }

  // The type goes into the JSON unescaped, so pass plain names.
  void Config(const std::string& type, int openLevelNum = 3) {
    t().content().Write("LWConfig.asset.json", R"({"type": "LWConfig", "fields": {"m_Type": ")" + type +
                                                 R"(", "m_OpenLevelNum": )" + std::to_string(openLevelNum) + "}}");
  }
  // The end of a frame: the scheduler's pass runs the execute table.
  void Pass() { Kordo::KDSchedule::SP().Tick(1.0f / 60); }

  std::string PathOf(const std::string& name) const { return t().data().Str() + "/" + name; }
  bool Exists(const std::string& name) const { return std::ifstream(PathOf(name)).good(); }
  // A file that cannot be opened gives an empty result, the same as an empty file; use Exists to
  // tell them apart.
  Kordo::KDBytes Bytes(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return Kordo::KDBytes(std::istreambuf_iterator<char>(in), {});
  }
  // Replaces the whole file directly, past the store, so neither the write hook nor the backup
  // takes part.
  void WriteBytes(const std::string& name, const Kordo::KDBytes& bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // Reads what is on disk and not the progress in memory, so call Pass first.
  std::string SavedText(const std::string& name = kFile) const {
    return Kordo::KDEncrypt::DecryptToString(Bytes(name), kKey);
  }

  // Held by pointer so that SetUp can replace the app within one test.
  std::unique_ptr<VantoTest::TestApp> app_;
  int writes = 0;
};

}  // namespace ProgressTest
