#include "game/launch/Launch.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/core/Debug.h"
#include "engine/core/Input.h"
#include "engine/core/Resources.h"
#include "framework/ads/KDAdsManager.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/audio/KDAudioManager.h"
#include "framework/core/KDExecuteMgr.h"
#include "framework/data/KDEncrypt.h"
#include "framework/data/KDSaveData.h"
#include "framework/input/DragManager.h"
#include "framework/ui/KDUIMananger.h"
#include "game/ads/ChannelManager.h"
#include "game/ads/KDAdsToLWAdsAdpater.h"
#include "game/ads/LWADSManager.h"
#include "game/bag/BagItemPanel.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/BagPanel.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LWConfig.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"
#include "game/launch/LevelManager.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/AnswerPanelCtrl.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/GameLosePanelCtrl.h"
#include "game/panels/GameUICtrl.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "game/panels/GuidePanelCtrl.h"
#include "game/panels/SetUpPanelCtrl.h"
#include "game/panels/TipPanelCtrl.h"
#include "game/panels/TipVo.h"
#include "game/stages/AchievementMgr.h"
#include "game/stages/AchievementVo.h"
#include "game/stages/CardStageScene.h"

namespace Game {

static Kordo::RegisterLaunchClass<Launch> registerLaunch("game", "Launch");

namespace {

// The decrypted text of a plugin configuration resource; nothing when it is not packed, or when
// it does not decrypt: then the service that needs it stays off, with an error that names the
// file and where the key came from.
std::optional<std::string> DecryptedText(const char* resource, const char* service) {
  if (!Vanto::Resources::Exists<Vanto::TextAsset>(resource)) return std::nullopt;
  auto text = Vanto::Resources::LoadText(resource);
  if (!text) return std::nullopt;
  try {
    return Kordo::KDEncrypt::DecryptToString(text->Bytes(), Launch::Key);
  } catch (const std::exception& e) {
    Vanto::Debug::LogError(std::string("Launch: \"") + resource + ".bytes\" does not decrypt with the launch key from " +
                           GameSettings::LaunchKeySource() + " (" + e.what() + "); " + service + " is off");
    return std::nullopt;
  }
}

// A run without a data directory (a headless tool run) keeps its progress in a directory of its
// own for the run, so that the launch still reaches its first scene.
void EnsureDataDirectory() {
  Kordo::KDSaveData& store = Kordo::KDSaveData::SP();
  if (!store.Directory().empty()) return;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("lwgame-progress-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Vanto::Debug::LogWarning("Launch: the app has no data directory; this run keeps its progress in " + dir.string());
  store.Directory(dir.string());
}

// A table that does not load is left out with its path in the log; the game goes on with the
// tables it has.
// Every launch starts with empty tables: the managers outlive an app, and a table kept from an
// earlier launch (tests and tools start several in one process) would refuse the new text.
template <class TMgr>
void LoadTable(TMgr& mgr, const std::string& resource) {
  mgr.Clear();
  try {
    mgr.Init(Vanto::Resources::LoadText(resource));
  } catch (const std::exception& e) {
    Vanto::Debug::LogError("Launch: the table \"" + resource + "\" is left out: " + e.what());
  }
}

}  // namespace

bool Launch::step(const char* what, const std::function<void()>& run) {
  try {
    run();
    return true;
  } catch (const std::exception& e) {
    Vanto::Debug::LogError(std::string("Launch: ") + what + " failed: " + e.what() + "; the launch goes on without it");
    return false;
  }
}

void Launch::StartUp() {
  fatal_.clear();
  Key = GameSettings::LaunchKey();
  Vanto::Input::MultiTouchEnabled(false);
  step("the UI table", [] { UIConfig::Init(); });
  step("the panels", [this] { _initUI(); });
  _initLatchway();
  step("the music", [] {
    if (Vanto::Resources::Exists<Vanto::AudioClip>("Sounds/bgm1")) Kordo::KDAudioManager::SP().PlayMusic("Sounds/bgm1");
  });
  // Without levels there is nothing to play: the first scene says so instead of going on.
  if (LevelVoCfgMgr::SP().LevelVoLists.empty())
    fatal_ = "Its level table \"Configs/LevelCfg\" is missing or broken, so there is no level to play.";
  else if (!progressReady_)
    fatal_ = "Its saved progress could not be set up (the log says why).";
  if (!fatal_.empty()) Vanto::Debug::LogError("Launch: the game cannot start: " + fatal_);
}

namespace {

// The in-level pop-ups, each with its record of the UI table.
template <class TCtrl>
void Register(int uiid) {
  Kordo::KDUIMananger::SP().RegisterUICtrl(uiid, std::make_shared<TCtrl>(*UIConfig::GetKDUIVo(uiid)));
}

}  // namespace

void Launch::_initUI() {
  // The HUD, bag, win, lose, item, tip, settings, answer and guide controllers, in that order.
  Register<GameUICtrl>(LWUIConfig::GameUI);
  Register<BagPanelCtrl>(LWUIConfig::BagPanel);
  Register<GameWinPanelCtrl>(LWUIConfig::GameWinPanel);
  Register<GameLosePanelCtrl>(LWUIConfig::GameLosePanel);
  Register<BagItemPanelCtrl>(LWUIConfig::BagItemPanel);
  Register<TipPanelCtrl>(LWUIConfig::TipPanel);
  Register<SetUpPanelCtrl>(LWUIConfig::SetUpPanel);
  Register<AnswerPanelCtrl>(LWUIConfig::AnswerPanel);
  Register<GuidePanelCtrl>(LWUIConfig::GuidePanel);
}

// Each step that fails is logged and skipped: only what depends on it is missing.
void Launch::_initLatchway() {
  step("the plugin", [] { Kordo::KDPluginSDKMgr::Init(); });
  step("the analytics", [this] { _initAnalytics(); });
  step("the further SDKs", [this] { _initOtherSDKCfg(); });
  step("the level manager", [] { LevelManager::SP().Init(std::make_unique<LevelTransitionSceneCommand>("LevelName")); });
  step("the drag manager", [] { Kordo::DragManager::SP().Init(); });
  step("the execute table", [] { Kordo::KDExecuteMgr::SP().Init(LWExecuteTag::TagMaxNum); });
  step("the achievements", [] { AchievementMgr::SP().Init(); });
  step("the game configuration and atlases", [this] { _initRes(); });
  _initCfg();
  progressReady_ = step("the saved progress", [] {
    EnsureDataDirectory();
    LWUserDataManager::SP().Init();
  });
  // The level manager outlives an app in the same process: subscribe once, not once per launch.
  LevelManager::SP().LevelOverAction().Unsubscribe(LevelOverHandle::From<&CardStageScene::LevelOverAction>());
  LevelManager::SP().LevelOverAction().Subscribe(LevelOverHandle::From<&CardStageScene::LevelOverAction>());
  step("the store channel", [this] { _initChannel(); });
  Kordo::KDDirector::SP().StartRoutine(delayInitADS());
}

void Launch::_initAnalytics() {
  if (auto text = DecryptedText("KDAnalyticsCfg", "analytics")) Kordo::KDPluginSDKMgr::InitAnalysis(*text);
}

void Launch::_initOtherSDKCfg() {
  auto text = DecryptedText("KDOtherSDKCfg", "the further SDKs and the back key's exit");
  if (!text) return;
  Kordo::KDPluginSDKMgr::InitOtherSDK(*text);
  Kordo::KDDirector::EscapeButtonMethod().Subscribe(Kordo::EscapeButtonHandle::From<&Kordo::KDPluginSDKMgr::ExiteGame>());
}

std::string Launch::ChannelTable(const std::string& channelName) {
  static const std::map<std::string, std::string, std::less<>> tables = {
      {"appstore", "Configs/ChannelAppStoreCfg"}, {"googleplay", "Configs/ChannelGooglePlayCfg"},
      {"taptap", "Configs/ChannelTapTapCfg"},     {"oppo", "Configs/ChannelOppoCfg"},
      {"meizu", "Configs/ChannelOppoCfg"},        {"vivo", "Configs/ChannelOppoCfg"},
      {"review", "Configs/ChannelReviewNoAdsCfg"}};
  auto it = tables.find(channelName);
  return it != tables.end() ? it->second : "Configs/ChannelDefualtCfg";
}

void Launch::_initChannel() {
  chosenChannelTable_ = ChannelTable(Kordo::KDPluginSDKMgr::ChannelName());
  ChannelManager::SP().Init(chosenChannelTable_);
}

void Launch::_initRes() {
  LWConfig::SP().Init();
  LWAtlasManager::SP().Clear();
  for (const char* atlas : {"SpriteAtlas/ItemAtlas", "SpriteAtlas/StageAtlas", "SpriteAtlas/Achievement"})
    step(atlas, [atlas] { LWAtlasManager::SP().LoadAtlas(atlas); });
}

void Launch::_initCfg() {
  LoadTable(BagItemVoCfgMgr::SP(), BagItemVoCfgMgr::ResourceName);
  BagItemCombineVoCfgMgr::SP().Clear();
  step("the table \"Configs/BagItemCombineCfg\"", [] { BagItemCombineVoCfgMgr::SP().LoadResource(); });
  LoadTable(LevelVoCfgMgr::SP(), "Configs/LevelCfg");
  LoadTable(TipVoCfgMgr::SP(), TipVo::TableName);
  LoadTable(AnswerVoCfgMgr::SP(), AnswerVo::TableName);
  LoadTable(LevelNameVoCfgMgr::SP(), "Configs/LevelNameCfg");
  // Content without achievements (a tool's or a test's) simply has none.
  AchievementVoCfgMgr::SP().Clear();
  if (Vanto::Resources::Exists<Vanto::TextAsset>(AchievementVoCfgMgr::ResourceName))
    LoadTable(AchievementVoCfgMgr::SP(), AchievementVoCfgMgr::ResourceName);
}

Vanto::Routine Launch::delayInitADS() {
  co_await Vanto::WaitSeconds{0.1f};
  step("the ads", [] {
    Kordo::KDAdsManager::SP().KeyOrigin("the launch key from " + GameSettings::LaunchKeySource());
    Kordo::KDAdsManager::SP().Init(KDAdsToLWAdsAdpater::createKDAdsUnit(false), Key);
    LWADSManager::Init(std::make_shared<KDAdsToLWAdsAdpater>());
  });
}

}  // namespace Game
