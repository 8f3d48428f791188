/*
 * Simulates the mobile plugin on a desktop: ads with load delays, fill rate and a drawn overlay,
 * an analytics log, and message boxes for dialogs. CallStatic picks the service by class and
 * method name; InitAds returns an ads object whose later calls arrive at KDDesktopAds::Call. Loads
 * and shows become timed jobs on a KDSimWorker, which runs them on its own thread or, on the frame
 * clock, inside Step. The jobs change unit state under the lock, then report to the listener with
 * the lock released. Overlays and boxes are engine or modal work, so worker results that touch
 * them go through Loom to the main thread.
 */
#include "framework/ads/KDDesktopPlugin.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Language.h"
#include "engine/core/Platform.h"
#include "engine/core/Stagebit.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ads/KDADSListener.h"
#include "framework/ads/KDDialogManager.h"
#include "framework/ads/KDPluginSDKMgr.h"
#include "framework/core/Loom.h"

namespace Kordo {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

// ---------------------------------------------------------------------------------------------
// Worker

KDSimWorker::KDSimWorker(bool stepped) : stepped_(stepped) {
  // Started in the constructor's body, when the members that run() uses are already built. A
  // stepped worker has no thread; its jobs run inside Step.
  if (!stepped_) thread_ = std::thread([this] { run(); });
}

KDSimWorker::~KDSimWorker() {
  {
    // Set under the lock, so the thread cannot miss it between testing stop_ and going to sleep.
    // Jobs still queued are dropped, while join waits for one that is running.
    std::lock_guard<std::mutex> g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

Clock::time_point KDSimWorker::now() const { return stepped_ ? Clock::time_point(steppedTime_) : Clock::now(); }

void KDSimWorker::Post(double delaySeconds, std::function<void()> job) {
  // A negative delay counts as zero, so a job is never due before the moment it was posted.
  const auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, delaySeconds)));
  {
    std::lock_guard<std::mutex> g(lock_);
    jobs_.emplace(now() + delay, std::move(job));
  }
  // The new job may be due before the one the thread is sleeping for, so it has to look at the
  // queue again.
  if (!stepped_) wake_.notify_all();
}

// Takes the first job out and runs it with the lock released.
void KDSimWorker::runFirst(std::unique_lock<std::mutex>& lk) {
  auto job = std::move(jobs_.begin()->second);
  jobs_.erase(jobs_.begin());
  // Jobs may post further jobs, which takes this same lock; holding it here would deadlock.
  lk.unlock();
  // An exception that left the worker's thread would end the process.
  try {
    job();
  } catch (const std::exception& e) {
    Vanto::Debug::LogError(std::string("KDDesktopPlugin worker: ") + e.what());
  }
  lk.lock();
}

// A job due at 1.0 s waits through a first Step(0.6) and runs in the second, when the time is 1.2.
// If it posts a job with no delay, that one is due at 1.2 and runs in the same call; one with a
// delay of 0.5 waits until 1.7.
void KDSimWorker::Step(double seconds) {
  if (!stepped_) return;
  std::unique_lock<std::mutex> lk(lock_);
  steppedTime_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  // Jobs posted by a job run in the same step when they are already due.
  while (!stop_ && !jobs_.empty() && jobs_.begin()->first <= Clock::time_point(steppedTime_)) runFirst(lk);
}

// Every wake-up goes back to the top of the loop, so a spurious wake, an earlier job and a stop
// request are all handled by the same tests. The lock is held except while waiting and while a job
// runs.
void KDSimWorker::run() {
  std::unique_lock<std::mutex> lk(lock_);
  while (!stop_) {
    if (jobs_.empty()) {
      wake_.wait(lk);
      continue;
    }
    if (jobs_.begin()->first > Clock::now()) {
      wake_.wait_until(lk, jobs_.begin()->first);
      continue;
    }
    runFirst(lk);
  }
}

// ---------------------------------------------------------------------------------------------
// Analytics: one JSON object per line, appended.

class KDAnalyticsSink {
public:
  void Open(const std::string& path, const std::string& config) {
    std::lock_guard<std::mutex> g(lock_);
    path_ = path;
    open_ = true;
    Json line = {{"event", "init"}};
    Json cfg = Json::parse(config, nullptr, false);
    // A configuration that is not JSON is logged as plain text instead of being lost.
    line["config"] = cfg.is_discarded() ? Json(config) : cfg;
    writeLocked(std::move(line));
  }
  void Write(Json line) {
    std::lock_guard<std::mutex> g(lock_);
    // Events from before Open are dropped, since there is no path to write them to yet.
    if (open_) writeLocked(std::move(line));
  }
  std::string Path() const {
    std::lock_guard<std::mutex> g(lock_);
    return path_;
  }

private:
  // The caller holds lock_, which also keeps lines from different threads from mixing. An empty
  // path means that nothing is written.
  void writeLocked(Json line) {
    if (path_.empty()) return;
    line["time"] = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    // Opened and closed again for each line, so what was logged so far is handed to the system
    // even if the game ends abruptly.
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    if (!out) {
      // Warned once per sink, or a folder that cannot be written would fill the log with one
      // warning per event.
      if (!warned_) Vanto::Debug::LogWarning("KDDesktopPlugin: cannot write the analytics file " + path_);
      warned_ = true;
      return;
    }
    out << line.dump() << '\n';
  }
  mutable std::mutex lock_;
  std::string path_;
  bool open_ = false, warned_ = false;
};

namespace {

// Handed out for services that are not simulated beyond their start; each call on it answers an
// empty value.
class KDPlainObject : public KDPluginObject {
public:
  KDPluginValue Call(const std::string&, KDPluginType, const KDPluginArgs&) override { return {}; }
};

// A value of the wrong kind would throw out of the plugin's start, a number outside a float's
// range would not convert; either keeps the default instead.
template <class T>
void simulationSetting(const Json& simulation, const char* key, T& into) {
  auto it = simulation.find(key);
  if (it == simulation.end()) return;
  bool ok = false;
  if constexpr (std::is_floating_point_v<T>) {
    // Whole numbers pass too, so 1 serves as well as 1.0.
    if (it->is_number()) {
      const double v = it->get<double>();
      // For a float setting 1e40 is refused, as the largest float is about 3.4e38. The range is
      // tested on the double, before the conversion.
      ok = std::isfinite(v) && std::fabs(v) <= double(std::numeric_limits<T>::max());
      if (ok) into = T(v);
    }
  } else if constexpr (std::is_same_v<T, bool>) {
    ok = it->is_boolean();
    if (ok) into = it->get<bool>();
  } else {
    ok = it->is_string();
    if (ok) into = it->get<std::string>();
  }
  if (!ok)
    Vanto::Debug::LogWarning(std::string("KDDesktopPlugin: the ad simulation's \"") + key + "\" (" + it->type_name() +
                             ") is not usable; its default applies");
}

// A missing argument reads as an empty string, and as 0 in argInt, so a short argument list never
// reads out of range.
std::string argText(const KDPluginArgs& args, std::size_t i) {
  return i < args.size() ? KDPluginString(args[i]) : std::string();
}
int argInt(const KDPluginArgs& args, std::size_t i) { return i < args.size() ? KDPluginInt(args[i]) : 0; }

// The fallback for ids that the configuration does not list. The order matters:
// "reward_interstitial" counts as rewarded because that test comes first. The match is
// case-sensitive, and a name with neither word is a banner.
KDDesktopAds::Kind kindByName(const std::string& name) {
  if (name.find("reward") != std::string::npos) return KDDesktopAds::Kind::RewardedVideo;
  if (name.find("interstitial") != std::string::npos) return KDDesktopAds::Kind::Interstitial;
  return KDDesktopAds::Kind::Banner;
}

// The countdown of a full-screen ad; it only draws, the worker decides when the ad ends.
class KDAdOverlay : public Vanto::Component {
public:
  Clock::time_point end;
  Vanto::Ref<Vanto::Text> countdown;
  void Update() override {
    if (Vanto::Text* t = countdown.Get()) {
      const double left = std::chrono::duration<double>(end - Clock::now()).count();
      // Rounded up, so 4.2 seconds left reads 5 and the 0 appears when the time is over; the
      // maximum keeps a late frame from showing a negative number.
      t->SetText("Ad  " + std::to_string(int(std::ceil(std::max(0.0, left)))));
    }
  }
};

Vanto::RectTransform* uiChild(const std::string& name, Vanto::Transform* parent, Vanto::Vector2 anchorMin,
                              Vanto::Vector2 anchorMax, Vanto::Vector2 pos, Vanto::Vector2 size) {
  auto* rt = Vanto::RectTransform::CreateUIObject(name, parent);
  rt->SetLayout(anchorMin, anchorMax, {0.5f, 0.5f}, pos, size);
  return rt;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Ads

// The close button's click (a delegate target); the press goes to the worker like a real close.
struct KDAdCloser {
  // Weak, so a button that outlives the ads object does nothing when pressed.
  std::weak_ptr<KDDesktopAds> ads;
  std::string name;
  // The showing this button belongs to; finish ignores a press whose number is no longer the
  // current one.
  std::uint64_t show;
  void press() {
    // The job runs on the worker the ads object owns, so it must not hold the object itself.
    if (auto a = ads.lock()) a->worker_.Post(0, [raw = a.get(), n = name, s = show] { raw->finish(n, s, false); });
  }
};

namespace {

std::uint32_t adSeed(const KDDesktopAdSettings& s) {
  // Zero means that no seed was given.
  if (s.seed) return s.seed;
  // On the frame clock the fill follows the app's seed, so a replay fills the same loads.
  if (s.frameClock && Vanto::App::Current()) return Vanto::App::Current()->GetRandom().Next();
  return std::random_device{}();
}

// Lets game time pass for a frame-clocked simulated network, once a frame on the game's thread.
class KDDesktopAdsClock : public Vanto::Component {
public:
  // Weak, so the clock does not keep the ads object alive; once that is gone, the next Update
  // destroys the clock's own Stagebit.
  std::weak_ptr<KDDesktopAds> ads;
  void Update() override {
    if (auto a = ads.lock()) a->Step(Vanto::Time::UnscaledDeltaTime());
    else Vanto::Object::Destroy(GetStagebit());
  }
};

}  // namespace

// random_ and worker_ are built from the member settings_, because the parameter has been moved
// from by then. This needs settings_ to be declared before both of them.
KDDesktopAds::KDDesktopAds(KDDesktopAdSettings settings, bool overlay, std::shared_ptr<KDADSListener> listener,
                           std::map<std::string, Kind> kinds, std::shared_ptr<KDAnalyticsSink> analytics)
    : settings_(std::move(settings)), overlay_(overlay), listener_(std::move(listener)), kinds_(std::move(kinds)),
      analytics_(std::move(analytics)), random_(adSeed(settings_)), worker_(settings_.frameClock) {}

// Separate from the constructor because weak_from_this yields nothing until a shared_ptr owns the
// object. Without a running app no clock is made, and a stepped worker moves only when Step is
// called by hand.
void KDDesktopAds::StartClock() {
  if (!worker_.Stepped() || !Vanto::App::Current()) return;
  Vanto::Stagebit* go = Vanto::Stagebit::Create("KDDesktopAdsClock");
  Vanto::Stagebit::DontDestroyOnLoad(go);
  go->AddComponent<KDDesktopAdsClock>()->ads = weak_from_this();
}

KDDesktopAds::~KDDesktopAds() = default;

// The caller holds lock_. A name seen for the first time gets a unit, with its kind from the
// configuration or else guessed from the name.
KDDesktopAds::Unit& KDDesktopAds::unit(const std::string& name) {
  auto it = units_.find(name);
  if (it != units_.end()) return it->second;
  Unit& u = units_[name];
  auto k = kinds_.find(name);
  u.kind = k != kinds_.end() ? k->second : kindByName(name);
  return u;
}

// Each branch takes the lock for itself: load, show and IsReady lock it too, and a std::mutex must
// not be locked twice by one thread.
KDPluginValue KDDesktopAds::Call(const std::string& method, KDPluginType, const KDPluginArgs& args) {
  const std::string name = argText(args, 0);
  {
    std::lock_guard<std::mutex> g(lock_);
    calls_.push_back(method + "(" + name + ")");
  }
  if (method == "Create" || method == "CreateCustom") {
    std::lock_guard<std::mutex> g(lock_);
    Unit& u = unit(name);
    if (method == "CreateCustom") {
      u.x = argInt(args, 1), u.y = argInt(args, 2), u.width = argInt(args, 3), u.height = argInt(args, 4);
    }
  } else if (method == "LoadAds") {
    load(name);
  } else if (method == "ShowAds") {
    show(name);
  } else if (method == "HideAds") {
    std::lock_guard<std::mutex> g(lock_);
    // Only the visible flag changes; a full-screen ad that is showing still ends through finish.
    unit(name).visible = false;
  } else if (method == "AdsIsReady") {
    return IsReady(name);
  } else if (method == "ForceUpdatePosition") {
    std::lock_guard<std::mutex> g(lock_);
    Unit& u = unit(name);
    u.x = argInt(args, 1), u.y = argInt(args, 2);
  } else if (method == "Destory") {
    std::lock_guard<std::mutex> g(lock_);
    // Jobs already posted for this unit look it up again by name and stop when they do not find
    // it.
    units_.erase(name);
  } else if (method == "IsPermission") {
    std::lock_guard<std::mutex> g(lock_);
    return settings_.permission;
  } else {
    Vanto::Debug::LogWarning("KDDesktopPlugin: the ads object has no method " + method);
  }
  return {};
}

void KDDesktopAds::load(const std::string& name) {
  double latency;
  {
    std::lock_guard<std::mutex> g(lock_);
    Unit& u = unit(name);
    if (u.loading || u.showing) return;  // one request at a time, as ad networks do
    u.loading = true;
    latency = settings_.loadLatency;
  }
  // Only the name is captured, not the Unit, because the unit may be erased before the job runs.
  worker_.Post(latency, [this, name] {
    bool filled;
    {
      std::lock_guard<std::mutex> g(lock_);
      auto it = units_.find(name);
      if (it == units_.end() || !it->second.loading) return;  // destroyed meanwhile
      it->second.loading = false;
      // The draw lies in [0, 1), so a rate of 1 fills every load and 0 none. With 0.8, a draw of
      // 0.35 fills and 0.9 fails.
      filled = std::uniform_real_distribution<double>(0.0, 1.0)(random_) < settings_.fillRate;
      it->second.ready = filled;
    }
    // The lock is released by now, so a listener that calls back into this object cannot deadlock.
    record(filled ? "ad_loaded" : "ad_failed", name);
    if (filled) listener_->onAdLoaded(name);
    else listener_->onAdFailedToLoad(name, "no fill");
  });
}

void KDDesktopAds::show(const std::string& name) {
  std::uint64_t id;
  double duration;
  Kind kind;
  {
    std::lock_guard<std::mutex> g(lock_);
    Unit& u = unit(name);
    kind = u.kind;
    if (kind == Kind::Banner) {
      u.visible = true;
      id = 0;
      duration = 0;
    } else {
      // An ad that is not loaded or is already up ignores the request, and no callback follows.
      if (!u.ready || u.showing) return;
      // A load is good for one showing; the next one needs a new LoadAds.
      u.ready = false;
      u.showing = true;
      // A fresh number for each showing lets finish tell a late job or press from the current one.
      id = u.show = ++shows_;
      duration = settings_.showDuration;
    }
  }
  record("ad_show", name);
  if (kind == Kind::Banner) return;
  worker_.Post(0, [this, name] {
    listener_->onAdOpened(name);
    listener_->onAdStarted(name);
  });
  // The natural end. If showing 7 is closed early and showing 8 has begun when this job for 7
  // runs, finish sees that 8 is not 7 and leaves the new ad up.
  worker_.Post(duration, [this, name, id] { finish(name, id, true); });
  if (overlay_ && Vanto::App::Current()) openOverlay(name, id);
}

// Reached from both the timer and the close button; the first to arrive ends the showing and the
// other returns at the test below. An ad that ran its full time reports reward (rewarded units),
// completed and closed, in that order. One closed early reports only closed.
void KDDesktopAds::finish(const std::string& name, std::uint64_t show, bool watched) {
  Kind kind;
  std::string reward;
  {
    std::lock_guard<std::mutex> g(lock_);
    auto it = units_.find(name);
    if (it == units_.end() || !it->second.showing || it->second.show != show) return;
    // Cleared before the callbacks, because units load again on onAdClosed and load refuses a unit
    // that is still showing.
    it->second.showing = false;
    kind = it->second.kind;
    reward = settings_.rewardType;
  }
  // An empty reward type in the settings makes a fully watched video end without a reward.
  if (kind == Kind::RewardedVideo && watched && !reward.empty()) {
    record("ad_rewarded", name);
    listener_->onAdRewarded(name, reward, 1.0f);
  }
  if (watched) listener_->onAdCompleted(name);
  record("ad_closed", name);
  listener_->onAdClosed(name);
  std::weak_ptr<KDDesktopAds> self = weak_from_this();
  // overlays_ is not guarded by lock_, so the worker leaves it alone and lets the main thread
  // remove the entry.
  Loom::QueueOnMainThread([self, name] {
    auto ads = self.lock();
    if (!ads) return;
    auto it = ads->overlays_.find(name);
    if (it == ads->overlays_.end()) return;
    if (Vanto::Stagebit* go = it->second.Get()) Vanto::Object::Destroy(go);
    ads->overlays_.erase(it);
  });
}

void KDDesktopAds::openOverlay(const std::string& name, std::uint64_t show) {
  // An overlay left from an earlier showing of this id would stay on screen with nothing pointing
  // to it.
  if (Vanto::Stagebit* old = Overlay(name)) Vanto::Object::Destroy(old);
  auto* root = Vanto::RectTransform::CreateUIObject("KDDesktopAd " + name);
  Vanto::Stagebit* go = root->GetStagebit();
  // The ad has to stay up when the game changes scenes during the showing.
  Vanto::Stagebit::DontDestroyOnLoad(go);
  auto* canvas = go->AddComponent<Vanto::Canvas>();
  canvas->SetRenderMode(Vanto::RenderMode::ScreenSpaceOverlay);
  canvas->SortingOrder(Vanto::Canvas::kMaxSortingOrder);
  // Without a raycaster on this canvas the close button would get no clicks.
  go->AddComponent<Vanto::GraphicRaycaster>();

  auto* back = uiChild("Background", root, {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetStagebit()->AddComponent<Vanto::Image>();
  back->SetColor(Vanto::Color(0.05f, 0.05f, 0.08f, 0.92f));  // catches every touch under it

  auto* title = uiChild("Title", root, {0, 0.5f}, {1, 0.5f}, {0, 40}, {0, 80})->GetStagebit()->AddComponent<Vanto::Text>();
  title->SetText(std::string(KindOf(name) == Kind::RewardedVideo ? "Rewarded video" : "Interstitial") + " \"" +
                 name + "\"");
  title->FontSize(36);
  title->Alignment(Vanto::TextAnchor::MiddleCenter);
  title->SetColor(Vanto::Color::White());

  auto* count = uiChild("Countdown", root, {0, 0.5f}, {1, 0.5f}, {0, -40}, {0, 60})->GetStagebit()->AddComponent<Vanto::Text>();
  count->FontSize(30);
  count->Alignment(Vanto::TextAnchor::MiddleCenter);
  count->SetColor(Vanto::Color::White());

  // Anchored to the top right corner. The centre is 60 in from both edges and the size is 80,
  // which leaves a margin of 20.
  auto* closeRt = uiChild("Close", root, {1, 1}, {1, 1}, {-60, -60}, {80, 80});
  closeRt->GetStagebit()->AddComponent<Vanto::Image>()->SetColor(Vanto::Color(0.3f, 0.3f, 0.3f, 1));
  auto* button = closeRt->GetStagebit()->AddComponent<Vanto::Button>();
  auto* x = uiChild("Label", closeRt, {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetStagebit()->AddComponent<Vanto::Text>();
  x->SetText("X");
  x->FontSize(40);
  x->Alignment(Vanto::TextAnchor::MiddleCenter);
  x->SetColor(Vanto::Color::White());
  // The label lies over the button and would otherwise be the top-most hit under the pointer.
  x->RaycastTarget(false);

  auto* ov = go->AddComponent<KDAdOverlay>();
  {
    // SetSettings may change the duration from another thread.
    std::lock_guard<std::mutex> g(lock_);
    ov->end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(settings_.showDuration));
  }
  ov->countdown = count;
  // Fills in the number at once, so the text is not empty before the component's first own update.
  ov->Update();
  overlays_[name] = go;
  // The delegate is bound to this object's address, so the closer is kept in closers_ and must not
  // be freed while the button can still call it.
  auto* closer = new KDAdCloser{weak_from_this(), name, show};
  closers_.emplace_back(closer);
  button->onClick.Subscribe(Vanto::Delegate<void()>::From<&KDAdCloser::press>(closer));
}

// Null both for an id without an overlay and for one whose Stagebit has been destroyed meanwhile.
Vanto::Stagebit* KDDesktopAds::Overlay(const std::string& name) const {
  auto it = overlays_.find(name);
  return it == overlays_.end() ? nullptr : it->second.Get();
}

// Presses the real button, so the close takes the same way through KDAdCloser as a player's click.
// The name looked up must match the one given in openOverlay.
void KDDesktopAds::PressClose(const std::string& name) {
  Vanto::Stagebit* go = Overlay(name);
  if (!go) return;
  if (auto* t = go->GetTransform()->Find("Close"))
    if (auto* b = t->GetStagebit()->GetComponent<Vanto::Button>()) b->Press();
}

void KDDesktopAds::record(const std::string& event, const std::string& name) {
  if (analytics_) analytics_->Write({{"event", event}, {"id", name}});
}

std::vector<std::string> KDDesktopAds::Calls() const {
  std::lock_guard<std::mutex> g(lock_);
  return calls_;
}
void KDDesktopAds::ClearCalls() {
  std::lock_guard<std::mutex> g(lock_);
  calls_.clear();
}
// A new latency or duration applies from the next load or show, and a new fill rate even to loads
// still waiting. The seed and the choice of clock are fixed at construction.
void KDDesktopAds::SetSettings(const KDDesktopAdSettings& settings) {
  std::lock_guard<std::mutex> g(lock_);
  settings_ = settings;
}
KDDesktopAdSettings KDDesktopAds::Settings() const {
  std::lock_guard<std::mutex> g(lock_);
  return settings_;
}
// The queries use find rather than unit(), so asking about an unknown id does not create it.
bool KDDesktopAds::IsReady(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(name);
  return it != units_.end() && it->second.ready;
}
bool KDDesktopAds::IsShowing(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(name);
  return it != units_.end() && it->second.showing;
}
bool KDDesktopAds::IsVisible(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(name);
  return it != units_.end() && it->second.visible;
}
std::pair<int, int> KDDesktopAds::Position(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(name);
  return it == units_.end() ? std::pair<int, int>{0, 0} : std::pair<int, int>{it->second.x, it->second.y};
}
// Gives the same answer as unit() would, without adding a unit.
KDDesktopAds::Kind KDDesktopAds::KindOf(const std::string& name) const {
  std::lock_guard<std::mutex> g(lock_);
  auto it = units_.find(name);
  if (it != units_.end()) return it->second.kind;
  auto k = kinds_.find(name);
  return k != kinds_.end() ? k->second : kindByName(name);
}

// ---------------------------------------------------------------------------------------------
// Dialogs: shown in the next frame on the main thread, answered as messages to the manager.

struct KDDesktopPlugin::Dialogs {
  struct Box {
    std::string title, msg;
    std::vector<std::string> buttons;
    int submit;  // the button that confirms; -1: none does
  };
  // Guards the fields below. Queued actions hold this struct weakly, so one that runs after the
  // plugin is gone finds nothing and returns.
  std::mutex lock;
  int nextId = 0;
  std::map<int, Box> pending;
  bool exitAsked = false;  // an exit question is waiting or on screen
};

KDDesktopPlugin::ExitTexts KDDesktopPlugin::ExitTextsFor(const std::string& languageKey) {
  static const std::map<std::string, ExitTexts> texts = {
      {Vanto::Language::En, {"Quit", "Do you want to quit the game?", "Quit", "Stay"}},
      {Vanto::Language::Jp, {"終了", "ゲームを終了しますか？", "終了する", "続ける"}},
      {Vanto::Language::Ko, {"종료", "게임을 종료할까요?", "종료", "계속하기"}},
      {Vanto::Language::ZhCn, {"退出", "要退出游戏吗？", "退出", "继续游戏"}},
      {Vanto::Language::ZhHk, {"退出", "要退出遊戲嗎？", "退出", "繼續遊戲"}}};
  auto it = texts.find(languageKey);
  return it != texts.end() ? it->second : texts.at(Vanto::Language::En);
}

void KDDesktopPlugin::askExit() {
  // Copied, so the queued action does not need the plugin to be alive.
  const KDMessageBoxFn fn = settings_.messageBox;
  // Nobody to ask (a headless run): leave at once, as before.
  if (!fn) {
    Vanto::Application::Quit();
    return;
  }
  {
    std::lock_guard<std::mutex> g(dialogs_->lock);
    if (dialogs_->exitAsked) return;  // a second back press while the question is up
    dialogs_->exitAsked = true;
  }
  std::weak_ptr<Dialogs> weak = dialogs_;
  // Asked from the next frame, like the dialogs: the box is modal and the back press arrives
  // in the middle of the director's update.
  Loom::QueueOnMainThread([weak, fn] {
    auto d = weak.lock();
    if (!d) return;
    const ExitTexts t = ExitTextsFor(Vanto::Language::SystemKey());
    // The order of the buttons fixes the answer: 0 is quit and 1 is stay.
    const int chosen = fn(t.title, t.message, {t.quit, t.stay}, false);
    {
      std::lock_guard<std::mutex> g(d->lock);
      // Cleared only after the box has been answered, so back presses made while it was open are
      // swallowed.
      d->exitAsked = false;
    }
    // Only the quit button leaves; "stay" or closing the box changes nothing.
    if (chosen == 0) Vanto::Application::Quit();
  });
}

// Queues a box and returns its id at once; the answer follows later as a message carrying that id.
// With KDShowDialogOK, button 0 sends OnSubmit, while button 1 or closing the box sends OnCancel.
KDPluginValue KDDesktopPlugin::dialog(const std::string& method, const KDPluginArgs& args) {
  if (method == "KDDissmissDialog") {
    // A box already on screen is modal and cannot be taken away; a waiting one is dropped.
    std::lock_guard<std::mutex> g(dialogs_->lock);
    dialogs_->pending.erase(argInt(args, 0));
    return {};
  }
  Dialogs::Box box{argText(args, 0), argText(args, 1), {}, -1};
  if (method == "KDShowDialog") box.buttons = {"OK"}, box.submit = 0;
  else if (method == "KDShowDialogClose") box.buttons = {argText(args, 2)};
  else if (method == "KDShowDialogOK") box.buttons = {argText(args, 2), argText(args, 3)}, box.submit = 0;
  else {
    Vanto::Debug::LogWarning("KDDesktopPlugin: the dialog class has no method " + method);
    return {};
  }
  int id;
  {
    std::lock_guard<std::mutex> g(dialogs_->lock);
    // Ids start at 1, so a dismiss call without an argument, which reads as 0, matches no box.
    id = ++dialogs_->nextId;
    dialogs_->pending[id] = box;
  }
  std::weak_ptr<Dialogs> weak = dialogs_;
  const KDMessageBoxFn fn = settings_.messageBox;
  Loom::QueueOnMainThread([weak, id, fn] {
    auto d = weak.lock();
    if (!d) return;
    Dialogs::Box b;
    {
      std::lock_guard<std::mutex> g(d->lock);
      auto it = d->pending.find(id);
      if (it == d->pending.end()) return;  // dismissed before it was shown
      // Taken out under the lock but shown without it: the box blocks until it is answered, and
      // other threads must still be able to queue or dismiss dialogs.
      b = std::move(it->second);
      d->pending.erase(it);
    }
    // Without a message box function the dialog is answered as cancelled, so the game is not left
    // waiting.
    const int chosen = fn ? fn(b.title, b.msg, b.buttons, false) : -1;
    // The test for a negative answer is needed because submit is -1 for a box without a confirming
    // button; -1 would otherwise equal -1 and count as a confirmation.
    const bool submit = chosen >= 0 && chosen == b.submit;
    if (Vanto::Stagebit* target = Vanto::Stagebit::Find(KDDialogManager::ObjectName))
      target->SendMessage(submit ? "OnSubmit" : "OnCancel", Vanto::Boxed(std::to_string(id)), false);
  });
  return id;
}

// ---------------------------------------------------------------------------------------------
// Plugin

KDDesktopPluginSettings& KDDesktopPlugin::DefaultSettings() {
  // Never deleted, so the settings stay usable while other static objects are destroyed at exit.
  static KDDesktopPluginSettings* s = new KDDesktopPluginSettings();
  return *s;
}

KDDesktopPlugin::KDDesktopPlugin(KDDesktopPluginSettings settings)
    : settings_(std::move(settings)), analytics_(std::make_shared<KDAnalyticsSink>()),
      dialogs_(std::make_shared<Dialogs>()) {}

KDDesktopPlugin::~KDDesktopPlugin() = default;

bool KDDesktopPlugin::FindClass(const std::string& className) {
  return className == KDPluginSDKMgr::PluginClass || className == KDDialogManager::DialogClass;
}

KDPluginValue KDDesktopPlugin::CallStatic(const std::string& className, const std::string& method, KDPluginType,
                                          const KDPluginArgs& args) {
  if (className == KDDialogManager::DialogClass) return dialog(method, args);
  if (className != KDPluginSDKMgr::PluginClass) {
    Vanto::Debug::LogWarning("KDDesktopPlugin: no class " + className);
    return {};
  }
  if (method == "InitAds") {
    // get_if gives null when the third argument holds another type, so a wrong call ends in the
    // error below instead of an exception.
    const auto* listener = args.size() > 2 ? std::get_if<std::shared_ptr<KDADSListener>>(&args[2]) : nullptr;
    if (!listener || !*listener) {
      Vanto::Debug::LogError("KDDesktopPlugin: InitAds without a listener");
      return {};
    }
    // The plain configuration names each unit's kind and may tune the simulation.
    KDDesktopAdSettings ads = settings_.ads;
    std::map<std::string, KDDesktopAds::Kind> kinds;
    // Parsed without exceptions: broken text yields a discarded value, which is not an object and
    // leads to the defaults.
    const Json cfg = Json::parse(argText(args, 0), nullptr, false);
    if (cfg.is_object()) {
      if (auto u = cfg.find("units"); u != cfg.end() && u->is_object())
        for (auto& [id, kind] : u->items()) {
          const std::string k = kind.is_string() ? kind.get<std::string>() : "";
          // The kind must match exactly, unlike the guess in kindByName. An unknown or non-string
          // kind makes the unit a banner.
          kinds[id] = k == "rewardedvideo" ? KDDesktopAds::Kind::RewardedVideo
                      : k == "interstitial" ? KDDesktopAds::Kind::Interstitial
                                            : KDDesktopAds::Kind::Banner;
        }
      if (auto s = cfg.find("simulation"); s != cfg.end() && s->is_object()) {
        simulationSetting(*s, "fillRate", ads.fillRate);
        simulationSetting(*s, "loadLatency", ads.loadLatency);
        simulationSetting(*s, "showDuration", ads.showDuration);
        simulationSetting(*s, "rewardType", ads.rewardType);
        simulationSetting(*s, "permission", ads.permission);
      }
    } else {
      Vanto::Debug::LogWarning("KDDesktopPlugin: the ad configuration is not a JSON object; defaults apply");
    }
    auto obj = std::make_shared<KDDesktopAds>(ads, settings_.overlay, *listener, std::move(kinds), analytics_);
    // Possible only now that make_shared has returned, since the clock takes a weak reference to
    // the object.
    obj->StartClock();
    std::lock_guard<std::mutex> g(lock_);
    ads_ = obj;
    return std::shared_ptr<KDPluginObject>(obj);
  }
  if (method == "InitAnalysis") {
    const std::string dir = Vanto::Application::PersistentDataPath();
    // Without a data folder the path stays empty and the sink writes nothing, instead of writing
    // to the root folder.
    analytics_->Open(dir.empty() ? std::string() : dir + "/" + settings_.analyticsFile, argText(args, 0));
    return std::shared_ptr<KDPluginObject>(std::make_shared<KDPlainObject>());
  }
  if (method == "InitOtherSDK") return std::shared_ptr<KDPluginObject>(std::make_shared<KDPlainObject>());
  if (method == "GetChannelName") return settings_.channel;
  if (method == "ExiteGame") {
    askExit();
    return {};
  }
  Vanto::Debug::LogWarning("KDDesktopPlugin: " + className + " has no method " + method);
  return {};
}

// Null until InitAds has succeeded; after a repeated InitAds it is the latest object.
std::shared_ptr<KDDesktopAds> KDDesktopPlugin::Ads() const {
  std::lock_guard<std::mutex> g(lock_);
  return ads_;
}

std::string KDDesktopPlugin::AnalyticsPath() const { return analytics_->Path(); }

// Counts the waiting boxes; one that is on screen has already been taken out of pending.
std::size_t KDDesktopPlugin::PendingDialogs() const {
  std::lock_guard<std::mutex> g(dialogs_->lock);
  return dialogs_->pending.size();
}

}  // namespace Kordo
