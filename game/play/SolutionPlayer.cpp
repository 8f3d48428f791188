/*
 * Runs a parsed script against the live game by working out where things are on screen, putting a
 * finger there and letting frames pass. Play hands each step to step(), which returns an empty
 * string on success or the reason for a failure, and the first failure ends the run. Positions are
 * worked out when a step runs, since earlier steps may have moved things. Waiting means stepping
 * frames and asking again, so time limits are counted in frames at 60 to the second and not by a
 * wall clock.
 */
#include "game/play/SolutionPlayer.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Scene.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Transform.h"
#include "engine/platform/null/NullPlatform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "framework/core/KDDirector.h"
#include "framework/ui/KDUIMananger.h"
#include "game/bag/BagItem.h"
#include "game/bag/BagItemPanel.h"
#include "game/bag/BagItemVo.h"
#include "game/bag/BagPanel.h"
#include "game/launch/LevelVo.h"
#include "game/launch/UIConfig.h"
#include "game/panels/GameLosePanelCtrl.h"
#include "game/panels/GameWinPanelCtrl.h"
#include "game/stages/CardPage.h"
#include "game/stages/CardStageItem.h"
#include "game/stages/CardStageScene.h"
#include "framework/ui/KDPageView.h"
#include "statecraft/Fsm.h"

namespace Game {

using Vanto::Vector2;
using Kind = SolutionStep::Kind;

void NullPlatformInput::Press(Vector2 at) { platform_.TouchDown(0, at); }
void NullPlatformInput::Move(Vector2 to) { platform_.TouchMove(0, to); }
void NullPlatformInput::Release() { platform_.TouchUp(0); }

namespace {

// The cast gives null for a controller of another type as well as for a null one, so callers need
// one test.
template <class Ctrl>
Ctrl* controller(int id) {
  return dynamic_cast<Ctrl*>(Kordo::KDUIMananger::SP().GetUICtrl(id));
}

// The panel's view while it is on screen, else null.
template <class Ctrl>
auto* shown(int id) {
  Ctrl* ctrl = controller<Ctrl>(id);
  auto* view = ctrl ? ctrl->View() : nullptr;
  return view && view->GetStagebit()->ActiveInHierarchy() ? view : nullptr;
}

// Averages two opposite corners, so the result does not depend on the pivot: corners at (100, 40)
// and (300, 80) give (200, 60), which is then converted to screen coordinates.
Vector2 centreOf(const Vanto::RectTransform* rect) {
  Vanto::Vector3 corners[4];
  rect->GetWorldCorners(corners);
  const Vanto::Vector3 centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2, corners[0].z};
  return rect->WorldToScreen(centre);
}

// Goes through the component's object to its transform, so a slot or a plain Transform serves as
// well as a button. Empty for null, for an object inactive in the hierarchy and for one without a
// rectangle.
std::optional<Vector2> buttonCentre(const Vanto::Component* button) {
  if (!button || !button->GetStagebit()->ActiveInHierarchy()) return std::nullopt;
  auto* rect = dynamic_cast<const Vanto::RectTransform*>(button->GetStagebit()->GetTransform());
  if (!rect) return std::nullopt;
  return centreOf(rect);
}

// The ids come in the child order of the list, and ExpectBag relies on that order. No bag or no
// view gives an empty list, the same as a bag without items.
std::vector<int> visibleSlots() {
  std::vector<int> ids;
  auto* bag = controller<BagPanelCtrl>(LWUIConfig::BagPanel);
  if (!bag || !bag->View() || !bag->View()->ScrollView) return ids;
  Vanto::Transform* content = bag->View()->ScrollView->Content();
  for (int i = 0; i < content->ChildCount(); ++i) {
    Vanto::Stagebit* go = content->GetChild(i)->GetStagebit();
    // This asks for the slot's own flag, so slots still count while a parent of theirs is hidden.
    if (!go->ActiveSelf()) continue;
    if (auto* item = go->GetComponent<BagItem>()) ids.push_back(item->Vo()->ID);
  }
  return ids;
}

std::string list(const std::vector<int>& ids) {
  std::ostringstream out;
  for (std::size_t i = 0; i < ids.size(); ++i) out << (i ? " " : "") << ids[i];
  return ids.empty() ? "nothing" : out.str();
}

}  // namespace

// Rounds to the nearest frame but gives at least one: 0.3 s is 18 frames and 0 s is 1.
int SolutionPlayer::frames(float seconds) { return std::max(1, int(std::lround(seconds * FramesPerSecond))); }

std::optional<Vector2> SolutionPlayer::ScreenOf(const SolutionTarget& target, std::string* why) {
  // An empty path marks a fixed screen point, which is returned as it is, without the offset.
  if (target.path.empty()) return target.at;
  Vanto::Stagebit* go = Vanto::Stagebit::Find(target.path);
  if (!go || !go->ActiveInHierarchy()) {
    if (why) *why = "no active object \"" + target.path + "\"";
    return std::nullopt;
  }
  if (auto* rect = dynamic_cast<const Vanto::RectTransform*>(go->GetTransform())) {
    const Vector2 c = centreOf(rect);
    // For a UI object the offset is added after the conversion, so it is in screen units.
    return Vector2{c.x + target.offset.x, c.y + target.offset.y};
  }
  Vanto::Camera* camera = Kordo::KDDirector::SP().MainCamera();
  if (!camera) {
    if (why) *why = "no main camera to see \"" + target.path + "\" through";
    return std::nullopt;
  }
  Vanto::Vector3 world = go->GetTransform()->Position();
  // For a scene object the offset is added before the camera's conversion, so it is in world units
  // and its size on screen depends on the camera.
  world.x += target.offset.x;
  world.y += target.offset.y;
  return camera->WorldToScreenPoint(world).XY();
}

void SolutionPlayer::glide(Vector2 from, Vector2 to, int steps) {
  // Counting starts at 1 because the finger is already at `from`, and the last k is exactly 1, so
  // the glide ends on `to`. From x 0 to 160 in 8 steps the finger visits 20, 40 and so on up to
  // 160.
  for (int i = 1; i <= steps; ++i) {
    const float k = float(i) / float(steps);
    in_.Move({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k});
    in_.Frames(1);
  }
}

void SolutionPlayer::tap(Vector2 at) {
  in_.Press(at);
  // The frame between press and release lets the game see the finger down; the one after lets it
  // handle the release before the next step looks.
  in_.Frames(1);
  in_.Release();
  in_.Frames(1);
}

// Asks before stepping, so a condition that already holds costs no frame, and asks once more after
// the last frame. One second means at most 60 frames and 61 checks.
bool SolutionPlayer::waitFor(const std::function<bool()>& done, float seconds) {
  for (int i = frames(seconds); i > 0; --i) {
    if (done()) return true;
    in_.Frames(1);
  }
  return done();
}

bool SolutionPlayer::CloseGuide() {
  Vanto::Stagebit* guide = Vanto::Stagebit::Find("GuidePanel");
  if (!guide || !guide->ActiveInHierarchy()) return false;
  in_.Frames(30);  // the panel has popped up
  Vanto::Transform* ok = guide->GetTransform()->Find("Safe/Box/OkBtn");
  auto at = ok ? buttonCentre(ok) : std::nullopt;
  // By now the 30 frames have run, so the game has moved on even though nothing is tapped.
  if (!at) return false;
  tap(*at);
  in_.Frames(2);
  return true;
}

bool SolutionPlayer::TapUI(const Vanto::Component* onObject) {
  auto at = buttonCentre(onObject);
  if (!at) return false;
  tap(*at);
  return true;
}

bool SolutionPlayer::WaitForScene(const std::string& scene, float seconds) {
  return waitFor([&scene] { return Vanto::SceneManager::GetActiveScene().Name() == scene; }, seconds);
}

std::string SolutionPlayer::StartFromCardBook(const std::string& levelID) {
  auto level = LevelVoCfgMgr::SP().GetConfig(levelID);
  if (!level) return "no level \"" + levelID + "\" in the level table";
  Vanto::Stagebit* root = Vanto::Stagebit::Find("StageScene");
  auto* book = root ? root->GetComponent<CardStageScene>() : nullptr;
  Kordo::KDPageView* pager = book ? book->m_KDPageView.Get() : nullptr;
  if (!pager) return "the card book is not on screen";

  // The page of the level from the pages' card counts (a page may not be built yet).
  const auto& order = LevelVoCfgMgr::SP().LevelVoLists;
  const auto at = std::find_if(order.begin(), order.end(), [&](const auto& l) { return l && l->ID == levelID; });
  if (at == order.end()) return "\"" + levelID + "\" is not in the book's play order";
  const int index = int(at - order.begin());
  Vanto::RectTransform* content = pager->Content();
  int page = -1;
  // `first` is the play-order index of the page's first card. With pages of 6 cards each, index 8
  // fails 8 < 6, then passes 8 < 12, so the page is 1. A child without a CardPage adds no cards
  // but still uses up a number, because `page` is a child index.
  for (int p = 0, first = 0; p < content->ChildCount() && page < 0; ++p) {
    auto* cards = content->GetChild(p)->GetStagebit()->GetComponent<CardPage>();
    if (!cards) continue;
    int count = cards->CardCount();
    // A negative count means the number is not known yet, so the page is built and its items are
    // counted instead.
    if (count < 0) {
      cards->Build();
      count = int(cards->StageItems.size());
    }
    if (index < first + count) page = p;
    first += count;
  }
  if (page < 0) return "the card book shows no card for \"" + levelID + "\"";
  auto findCard = [&]() -> CardStageItem* {
    auto* cards = content->GetChild(page)->GetStagebit()->GetComponent<CardPage>();
    for (auto& item : cards->StageItems)
      if (item && item->LevelID() == levelID) return dynamic_cast<CardStageItem*>(item.Get());
    return nullptr;
  };

  // Swipe across the book, a page at a time, as a player turns it.
  const Kordo::KDPageView* view = pager;
  auto* rect = dynamic_cast<const Vanto::RectTransform*>(view->GetStagebit()->GetTransform());
  if (!rect) return "the card book's pager has no rectangle to swipe";
  // The limit of 20 swipes ends the loop when the pager does not reach the page; the check after
  // the loop then reports it.
  for (int turns = 0; turns < 20 && pager->currentPage() != page; ++turns) {
    const Vector2 mid = centreOf(rect);
    // The swipe runs from mid.x - dx to mid.x + dx. For a later page dx is -160, so the finger
    // goes down 160 right of the middle and moves 320 to the left, 40 a frame.
    const float dx = pager->currentPage() < page ? -160.f : 160.f;
    in_.Press({mid.x - dx, mid.y});
    in_.Frames(1);
    glide({mid.x - dx, mid.y}, {mid.x + dx, mid.y}, 8);
    in_.Release();
    // currentPage() is read again only once the pager has come to rest or 2 s have passed; the
    // result is not needed, since the loop condition decides what follows.
    waitFor([pager] { return !pager->isEasing() && !pager->isDragging(); }, 2.f);
  }
  if (pager->currentPage() != page) return "the card book did not turn to page " + std::to_string(page + 1);
  in_.Frames(2);
  CardStageItem* card = findCard();
  auto spot = card ? buttonCentre(card->Button()) : std::nullopt;
  if (!spot) return "the card of \"" + levelID + "\" cannot be tapped";
  tap(*spot);  // selects
  tap(*spot);  // starts
  if (!WaitForScene(level->Path)) return "the level's scene \"" + level->Path + "\" did not come";
  in_.Frames(2);
  return {};
}

std::string SolutionPlayer::Play(const SolutionScript& script) {
  for (const SolutionStep& s : script.steps) {
    const std::string problem = step(s);
    // The step's own file comes first, so a failure inside an included script points at the line
    // where it was written and not at the outer script.
    if (!problem.empty()) return (s.file.empty() ? script.name : s.file) + ":" + std::to_string(s.line) + ": " + s.text + ": " + problem;
  }
  return {};
}

std::string SolutionPlayer::step(const SolutionStep& s) {
  std::string why;
  switch (s.kind) {
  case Kind::Tap: {
    auto at = ScreenOf(s.a, &why);
    if (!at) return why;
    tap(*at);
    return {};
  }
  case Kind::Hold: {
    auto at = ScreenOf(s.a, &why);
    if (!at) return why;
    in_.Press(*at);
    // The finger stays down for at least one frame, even with a time of 0.
    in_.Frames(frames(s.seconds));
    in_.Release();
    in_.Frames(1);
    return {};
  }
  case Kind::Drag: {
    auto from = ScreenOf(s.a, &why);
    if (!from) return why;
    // Both ends are found before the press, so a missing target returns without leaving the finger
    // down.
    auto to = ScreenOf(s.b, &why);
    if (!to) return why;
    in_.Press(*from);
    in_.Frames(1);
    // At least 4 moves, so that a very short drag still passes through points in between: 0 s
    // gives 4 moves and 0.3 s gives 18.
    glide(*from, *to, std::max(4, frames(s.seconds)));
    in_.Release();
    in_.Frames(2);
    return {};
  }
  case Kind::Use: {
    auto* bag = controller<BagPanelCtrl>(LWUIConfig::BagPanel);
    BagItem* slot = bag ? bag->ItemOf(s.item) : nullptr;
    auto from = slot ? buttonCentre(slot) : std::nullopt;
    if (!from) return "item " + std::to_string(s.item) + " is not in the bag (it holds " + list(visibleSlots()) + ")";
    // The target, too, is found before the press, for the same reason as in a drag.
    auto to = ScreenOf(s.b, &why);
    if (!to) return why;
    // Up out of the list first: a sideways move would scroll the bag instead.
    Vector2 finger = *from;
    in_.Press(finger);
    in_.Frames(1);
    // Two moves in two frames lift the finger 15 and then 60 more, 75 in all, and the glide sets
    // out from there.
    for (float up : {15.f, 60.f}) {
      finger.y += up;
      in_.Move(finger);
      in_.Frames(1);
    }
    glide(finger, *to, 6);
    in_.Release();
    in_.Frames(2);  // the bag settles (a used slot goes at the end of the frame)
    return {};
  }
  case Kind::Confirm: {
    if (!waitFor([] { return shown<BagItemPanelCtrl>(LWUIConfig::BagItemPanel) != nullptr; }, 1.f))
      return "no item panel came up";
    in_.Frames(30);  // the box has popped up to its full size
    // The view is fetched again because the panel may have closed during those 30 frames.
    auto* panel = shown<BagItemPanelCtrl>(LWUIConfig::BagItemPanel);
    auto at = panel ? buttonCentre(panel->okBtn.Get()) : std::nullopt;
    if (!at) return "the item panel has no confirm button";
    tap(*at);
    return {};
  }
  case Kind::Wait:
    in_.Frames(frames(s.seconds));
    return {};
  // Looks once, without waiting, so a machine that needs time to change needs a wait step before
  // this one.
  case Kind::ExpectState: {
    Vanto::Stagebit* go = Vanto::Stagebit::Find(s.object);
    Statecraft::Fsm* fsm = go ? Statecraft::Fsm::Find(go, s.machine) : nullptr;
    if (!fsm) return "no machine \"" + s.machine + "\" on an active \"" + s.object + "\"";
    if (fsm->ActiveStateName() != s.state) return "the machine is in \"" + fsm->ActiveStateName() + "\"";
    return {};
  }
  case Kind::ExpectActive:
  case Kind::ExpectGone: {
    Vanto::Stagebit* go = Vanto::Stagebit::Find(s.object);
    // An object that is not found and one that is inactive in the hierarchy both count as gone.
    const bool active = go && go->ActiveInHierarchy();
    if (active != (s.kind == Kind::ExpectActive)) return active ? "it is still there" : "it is not there";
    return {};
  }
  case Kind::ExpectBag: {
    const auto held = visibleSlots();
    // Compares ids and order: a bag showing 3 then 1 does not match "1 3". An empty expectation
    // matches an empty bag.
    if (held != s.items) return "the bag holds " + list(held);
    return {};
  }
  case Kind::ExpectWin:
    if (!waitFor([] { return shown<GameWinPanelCtrl>(LWUIConfig::GameWinPanel) != nullptr; }, 10.f))
      return "no win panel within 10 s";
    // Half a second passes here before a following step can tap one of the panel's buttons.
    in_.Frames(30);
    return {};
  case Kind::ExpectLose:
    if (!waitFor([] { return shown<GameLosePanelCtrl>(LWUIConfig::GameLosePanel) != nullptr; }, 10.f))
      return "no lose panel within 10 s";
    in_.Frames(30);
    return {};
  case Kind::ExpectScene:
    if (!WaitForScene(s.object)) return "the scene is \"" + Vanto::SceneManager::GetActiveScene().Name() + "\" after 10 s";
    in_.Frames(2);
    return {};
  case Kind::Level:
    return StartFromCardBook(s.object);
  case Kind::Home:
  case Kind::Next: {
    auto* panel = shown<GameWinPanelCtrl>(LWUIConfig::GameWinPanel);
    const Kordo::KDButtonScale* button = panel ? (s.kind == Kind::Home ? panel->HomeBtn.Get() : panel->NextBtn.Get()) : nullptr;
    auto at = button ? buttonCentre(button) : std::nullopt;
    if (!at) return "no win panel with that button";
    // The handle is compared and not the name, so a change to another scene counts even if it has
    // the same name.
    const int handle = Vanto::SceneManager::GetActiveScene().Handle();
    tap(*at);
    if (!waitFor([handle] { return Vanto::SceneManager::GetActiveScene().Handle() != handle; }, 10.f)) return "no other scene came";
    in_.Frames(2);
    return {};
  }
  case Kind::Retry: {
    auto* panel = shown<GameLosePanelCtrl>(LWUIConfig::GameLosePanel);
    auto at = panel ? buttonCentre(panel->ResetBtn.Get()) : std::nullopt;
    if (!at) return "no lose panel with a retry button";
    const Vanto::Scene before = Vanto::SceneManager::GetActiveScene();
    // Handle and name are taken before the tap, as the active scene may be replaced by it.
    const int handle = before.Handle();
    const std::string name = before.Name();
    tap(*at);
    if (!waitFor([&] {
          const Vanto::Scene now = Vanto::SceneManager::GetActiveScene();
          // Both tests are needed: the old scene still has the right name until it is replaced,
          // and a different level would have a new handle too.
          return now.Handle() != handle && now.Name() == name;
        }, 10.f))
      return "the level did not start again";
    in_.Frames(2);
    return {};
  }
  }
  return "unknown step";
}

}  // namespace Game
