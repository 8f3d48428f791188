#include "game/launch/Launch.h"

#include <unistd.h>

#include <filesystem>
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

// The decrypted text of a plugin configuration resource, or nothing when it is not packed.
std::optional<std::string> DecryptedText(const char* resource) {
  if (!Vanto::Resources::Exists<Vanto::TextAsset>(resource)) return std::nullopt;
  auto text = Vanto::Resources::LoadText(resource);
  if (!text) return std::nullopt;
  return Kordo::KDEncrypt::DecryptToString(text->Bytes(), Launch::Key);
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

}  // namespace

void Launch::StartUp() {
  Key = GameSettings::LaunchKey();
  Vanto::Input::MultiTouchEnabled(false);
  UIConfig::Init();
  _initUI();
  _initLatchway();
  if (Vanto::Resources::Exists<Vanto::AudioClip>("Sounds/bgm1")) Kordo::KDAudioManager::SP().PlayMusic("Sounds/bgm1");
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

void Launch::_initLatchway() {
  Kordo::KDPluginSDKMgr::Init();
  _initAnalytics();
  _initOtherSDKCfg();
  LevelManager::SP().Init(std::make_unique<LevelTransitionSceneCommand>("LevelName"));
  Kordo::DragManager::SP().Init();
  Kordo::KDExecuteMgr::SP().Init(LWExecuteTag::TagMaxNum);
  AchievementMgr::SP().Init();
  _initRes();
  _initCfg();
  EnsureDataDirectory();
  LWUserDataManager::SP().Init();
  // The level manager outlives an app in the same process: subscribe once, not once per launch.
  LevelManager::SP().LevelOverAction().Unsubscribe(LevelOverHandle::From<&CardStageScene::LevelOverAction>());
  LevelManager::SP().LevelOverAction().Subscribe(LevelOverHandle::From<&CardStageScene::LevelOverAction>());
  _initChannel();
  Kordo::KDDirector::SP().StartRoutine(delayInitADS());
}

void Launch::_initAnalytics() {
  if (auto text = DecryptedText("KDAnalyticsCfg")) Kordo::KDPluginSDKMgr::InitAnalysis(*text);
}

void Launch::_initOtherSDKCfg() {
  auto text = DecryptedText("KDOtherSDKCfg");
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
  LWAtlasManager::SP().LoadAtlas("SpriteAtlas/ItemAtlas");
  LWAtlasManager::SP().LoadAtlas("SpriteAtlas/StageAtlas");
  LWAtlasManager::SP().LoadAtlas("SpriteAtlas/Achievement");
}

void Launch::_initCfg() {
  // The item tables start empty in every run (tests and tools start several in one process).
  BagItemVoCfgMgr::SP().Clear();
  BagItemVoCfgMgr::SP().Init(Vanto::Resources::LoadText(BagItemVoCfgMgr::ResourceName));
  BagItemCombineVoCfgMgr::SP().Clear();
  BagItemCombineVoCfgMgr::SP().LoadResource();
  LevelVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelCfg"));
  TipVoCfgMgr::SP().Init(Vanto::Resources::LoadText(TipVo::TableName));
  AnswerVoCfgMgr::SP().Init(Vanto::Resources::LoadText(AnswerVo::TableName));
  LevelNameVoCfgMgr::SP().Init(Vanto::Resources::LoadText("Configs/LevelNameCfg"));
  // Content without achievements (a tool's or a test's) simply has none.
  if (Vanto::Resources::Exists<Vanto::TextAsset>(AchievementVoCfgMgr::ResourceName))
    AchievementVoCfgMgr::SP().Init(Vanto::Resources::LoadText(AchievementVoCfgMgr::ResourceName));
}

Vanto::Routine Launch::delayInitADS() {
  co_await Vanto::WaitSeconds{0.1f};
  Kordo::KDAdsManager::SP().Init(KDAdsToLWAdsAdpater::createKDAdsUnit(false), Key);
  LWADSManager::Init(std::make_shared<KDAdsToLWAdsAdpater>());
}

}  // namespace Game
