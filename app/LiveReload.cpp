// lwgame --watch: reloads the shown scene when its content changes, reports broken content on
// screen instead of stopping.
#include "app/LiveReload.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/data/KDConfigTables.h"
#include "game/bag/BagItemVo.h"
#include "game/launch/LWAtlasManager.h"
#include "game/launch/LevelVo.h"
#include "game/panels/AnswerVo.h"
#include "game/panels/TipVo.h"
#include "game/stages/AchievementVo.h"

namespace {

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Reads a table anew only when every record of the changed text reads: a broken table keeps
// the records the game has, and says why.
template <class Manager, class Item>
void ReloadTable(const char* path, std::vector<std::string>& problems) {
  auto text = Vanto::Resources::LoadText(path);
  if (!text) return;  // a table the content does not have stays as the launch left it
  try {
    Kordo::detail::ReadTabRecords<Item>(*text);
  } catch (const std::exception& e) {
    problems.push_back(e.what());
    return;
  }
  Manager::SP().Clear();
  Manager::SP().Init(text);
}

// The atlases the launch loads (game/launch/Launch.cpp).
constexpr const char* kAtlases[] = {"SpriteAtlas/ItemAtlas", "SpriteAtlas/StageAtlas", "SpriteAtlas/Achievement"};

}  // namespace

LiveReload::LiveReload(Vanto::App& app) : app_(app), watch_(app.GetPlatform().ContentRoot()) {}

LiveReload::~LiveReload() {
  if (auto* r = report_.Get()) Vanto::Object::Destroy(r);
}

void LiveReload::Update(double interval) {
  const double now = Vanto::Time::RealtimeSinceStartup();
  if (lastPoll_ >= 0 && now - lastPoll_ < interval) return;
  lastPoll_ = now;
  Poll();
}

std::vector<std::string> LiveReload::reloadGameData(const std::vector<std::string>& changed) {
  std::vector<std::string> problems;
  const bool tables = std::any_of(changed.begin(), changed.end(), [](const std::string& f) { return StartsWith(f, "Configs/"); });
  const bool atlases = std::any_of(changed.begin(), changed.end(), [](const std::string& f) { return StartsWith(f, "SpriteAtlas/"); });
  if (tables) {
    ReloadTable<Game::BagItemVoCfgMgr, Game::BagItemVo>(Game::BagItemVoCfgMgr::ResourceName, problems);
    ReloadTable<Game::BagItemCombineVoCfgMgr, Game::BagItemCombineVo>(Game::BagItemCombineVoCfgMgr::ResourceName, problems);
    ReloadTable<Game::LevelVoCfgMgr, Game::LevelVo>(Game::LevelVoCfgMgr::ResourceName, problems);
    ReloadTable<Game::LevelNameVoCfgMgr, Game::LevelNameVo>(Game::LevelNameVoCfgMgr::ResourceName, problems);
    ReloadTable<Game::TipVoCfgMgr, Game::TipVo>(Game::TipVo::TableName, problems);
    ReloadTable<Game::AnswerVoCfgMgr, Game::AnswerVo>(Game::AnswerVo::TableName, problems);
    ReloadTable<Game::AchievementVoCfgMgr, Game::AchievementVo>(Game::AchievementVoCfgMgr::ResourceName, problems);
  }
  if (atlases) {
    // Only a whole set replaces the one in use, so a broken atlas leaves the icons drawable.
    bool sound = true;
    for (const char* a : kAtlases) {
      const std::string file = std::string(a) + ".atlas.json";
      if (!exists(file)) continue;
      for (auto& p : Vanto::ContentWatch::Check(file)) {
        problems.push_back(p);
        sound = false;
      }
    }
    if (sound) {
      Game::LWAtlasManager::SP().Clear();
      for (const char* a : kAtlases) Game::LWAtlasManager::SP().LoadAtlas(a);
    }
  }
  return problems;
}

bool LiveReload::exists(const std::string& file) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(std::filesystem::path(app_.GetPlatform().ContentRoot()) / file, ec);
}

bool LiveReload::Poll() {
  const std::vector<std::string> changed = watch_.Changed();
  if (changed.empty()) return false;
  Vanto::ContentWatch::Forget(app_, changed);
  std::vector<std::string> problems;
  for (const std::string& f : changed) {
    if (!exists(f)) continue;  // removed: what still names it fails below
    for (auto& p : Vanto::ContentWatch::Check(f)) problems.push_back(p);
  }
  for (auto& p : reloadGameData(changed)) problems.push_back(p);
  // A changed template, sprite or table may break the scene on screen without a fault of its own.
  const std::string scene = Vanto::SceneManager::GetActiveScene().Name();
  if (problems.empty() && !scene.empty())
    for (auto& p : Vanto::ContentWatch::Check("Scenes/" + scene + ".scene.json")) problems.push_back(p);
  // One line per problem, said once even when two checks found it.
  std::vector<std::string> unique;
  for (auto& p : problems)
    if (std::find(unique.begin(), unique.end(), p) == unique.end()) unique.push_back(p);
  show(unique);
  if (!unique.empty()) {
    for (auto& p : unique) Vanto::Debug::LogWarning("lwgame --watch: " + p);
    return false;
  }
  if (scene.empty()) return false;
  Vanto::Debug::Log("lwgame --watch: " + changed.front() + (changed.size() > 1 ? " and more changed" : " changed") +
                    "; reloading the scene \"" + scene + "\"");
  Vanto::SceneManager::LoadScene(scene);
  return true;
}

std::string LiveReload::ShownReport() const {
  auto* s = report_.Get();
  auto* t = reportText_.Get();
  return s && t && s->ActiveSelf() ? t->GetText() : std::string();
}

void LiveReload::show(const std::vector<std::string>& problems) {
  problems_ = problems;
  if (problems.empty()) {
    if (auto* s = report_.Get()) s->SetActive(false);
    return;
  }
  if (!report_.Get()) {
    // A canvas of its own above everything, kept over scene loads; it takes no touches, so the
    // scene under it can still be played.
    Vanto::RectTransform* root = Vanto::RectTransform::CreateUIObject("LiveReloadReport");
    Vanto::Stagebit* s = root->GetStagebit();
    Vanto::Stagebit::DontDestroyOnLoad(s);
    auto* canvas = s->AddComponent<Vanto::Canvas>();
    // Above the game's own UI layer, which is drawn over the default one.
    canvas->SortingLayerName("KDUILayer");
    canvas->SortingOrder(32000);
    Vanto::RectTransform* box = Vanto::RectTransform::CreateUIObject("Box", root);
    box->SetLayout({0, 1}, {1, 1}, {0.5f, 1}, {0, -12}, {-24, 240});
    auto* back = box->GetStagebit()->AddComponent<Vanto::Image>();
    back->SetColor({0.36f, 0.12f, 0.14f, 0.95f});
    back->RaycastTarget(false);
    Vanto::RectTransform* line = Vanto::RectTransform::CreateUIObject("Text", box);
    line->SetLayout({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-24, -20});
    auto* text = line->GetStagebit()->AddComponent<Vanto::Text>();
    text->FontSize(17);
    text->SetColor({1, 0.95f, 0.9f, 1});
    text->RaycastTarget(false);
    report_ = s;
    reportText_ = text;
  }
  std::string body = "The content has a problem; the scene is kept as it was. Fix it and save:";
  const std::size_t shown = std::min<std::size_t>(problems.size(), 4);
  for (std::size_t i = 0; i < shown; ++i) body += "\n" + problems[i];
  if (problems.size() > shown) body += "\n(" + std::to_string(problems.size() - shown) + " more in the log)";
  reportText_->SetText(body);
  report_->SetActive(true);
}
