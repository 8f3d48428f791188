/*
 * Shows the HUD and listens for the end of the level in Awake, then in Start prepares the stage
 * transition, the guide and the ads. After that, work arrives through the event bus: a stage
 * change updates m_CurStage, and a game over starts the routine that empties the scene. OnDestroy
 * takes down the HUD and the subscriptions.
 */
#include "game/launch/LevelScene.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Debug.h"
#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "framework/ui/KDUIEvent.h"
#include "game/ads/LWADSManager.h"
#include "game/launch/LWEvent.h"
#include "game/launch/LWUserDataManager.h"

namespace Game {

static Vanto::RegisterComponent<LevelScene> registerLevelScene("LevelScene");

namespace {

// Level content may send stage numbers as ints or floats.
int StageArg(const Vanto::Boxed& b) { return int(std::lround(b.AsFloat())); }

}  // namespace

void LevelScene::Awake() {
  auto& bus = Kordo::KDEventManager::SP();
  bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{GameUIId});
  bus.AddEvent(LWEvent::GameOver, Kordo::KDEventHandler::From<&LevelScene::onGameOver>(this), this);
}

void LevelScene::Start() {
  auto& bus = Kordo::KDEventManager::SP();
  // A level with a single stage never subscribes, so onChangeStage does not run for it.
  if (m_TotalStage > 1)
    bus.AddEvent(LWEvent::ChangeStage, Kordo::KDEventHandler::From<&LevelScene::onChangeStage>(this), this);

  LWStageTransitionBase* transition = GetComponent<LWStageTransitionBase>();
  // A scene without a transition component gets the default one; either way m_Transition is
  // overwritten here.
  if (!transition) transition = GetStagebit()->AddComponent<LWStageTransitionDefault>();
  m_Transition = transition;
  transition->Init(m_CurStage, m_TotalStage);

  auto& user = LWUserDataManager::SP();
  if (!user.IsGuide()) {
    bus.ExecuteEvent(Kordo::KDUIEvent::UIShow, Kordo::KDEventArgs{GuidePanelId});
    user.IsGuide(true);
  }
  showAds();
}

void LevelScene::showAds() {
  LWADSManager::ShowBanner(LWADSManager::BannerAdsID);
  // The interstitial unit decides (at most one every 180 s).
  LWADSManager::ShowInterstitial();
}

void LevelScene::onChangeStage(const std::string& /*tag*/, const Kordo::KDEventArgs& args) {
  if (args.empty()) return;
  // Two arguments name a stage; one is a step from the HUD's stage buttons.
  m_CurStage = args.size() == 2 ? StageArg(args[1]) : m_CurStage + StageArg(args[0]);
  if (LWStageTransitionBase* transition = m_Transition.Get()) {
    m_CurStage = transition->Transform(m_CurStage);
  } else {
    // With 3 stages, a step of +1 from stage 3 gives 4 and is held at 3. The inner max keeps the
    // upper bound from dropping below 1, which std::clamp does not allow.
    m_CurStage = std::clamp(m_CurStage, 1, std::max(1, m_TotalStage));
  }
}

void LevelScene::onGameOver(const std::string& /*tag*/, const Kordo::KDEventArgs& /*args*/) { StartRoutine(delay()); }

Vanto::Routine LevelScene::delay() {
  co_await Vanto::WaitFrame{};
  const std::vector<Vanto::Stagebit*> roots = Vanto::SceneManager::GetActiveScene().GetRootStagebits();
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    if (!(*it)->CompareTag(KeepTag)) Vanto::Object::Destroy(*it);
  }
}

void LevelScene::OnDestroy() {
  auto& bus = Kordo::KDEventManager::SP();
  bus.ExecuteEvent(Kordo::KDUIEvent::UIDestory, Kordo::KDEventArgs{GameUIId});
  // The handlers are bound to this object, so they must leave the bus before it goes; the owner
  // passed to AddEvent finds them.
  bus.RemoveAllEvent(this);
}

void LevelScene::Fields(Vanto::FieldVisitor& v) {
  v("m_TotalStage", m_TotalStage);
  v("m_CurStage", m_CurStage);
  v("m_Transition", m_Transition);
}

}  // namespace Game
