// The plugin on desktop: the Java plugin's class and method names served by a simulated ad
// network, a JSON-lines analytics file in the data directory, a channel name setting, exit
// after a quit-or-stay question, and native dialogs as message boxes. Ad callbacks come from
// a worker thread of the plugin, as they do on the device, so they really travel through Loom.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Object.h"
#include "framework/ads/KDPluginBridge.h"

namespace Vanto {
class Stagebit;
}

namespace Kordo {

// A native message box: the index of the button chosen, -1 when it was closed or could not be
// shown. The SDL platform's ShowMessageBox has this shape; framework code never includes SDL.
using KDMessageBoxFn = int (*)(const std::string& title, const std::string& message,
                               const std::vector<std::string>& buttons, bool error);

struct KDDesktopAdSettings {
  double fillRate = 1.0;     // chance that a load fills, 0..1
  float loadLatency = 0.5f;  // seconds from "LoadAds" to its callback
  float showDuration = 5.0f; // seconds a full-screen ad runs before it closes by itself
  // The reward type of a video watched to the end ("complete" counts as watched); empty: no
  // reward callback at all. A video closed early never rewards.
  std::string rewardType = "complete";
  bool permission = true;    // the answer of "IsPermission"
  std::uint32_t seed = 0;    // 0: seeded from the system (from the app's source with frameClock)
  // Answers by game time on the game's thread, frame by frame, instead of from a worker thread
  // by the wall clock: the same run always gets the same answers at the same frames (tests,
  // recordings and their replays).
  bool frameClock = false;
};

struct KDDesktopPluginSettings {
  std::string channel;  // "GetChannelName"
  KDDesktopAdSettings ads;
  bool overlay = true;  // full-screen ads draw an overlay with a countdown and a close button
  std::string analyticsFile = "analytics.jsonl";  // below the persistent data directory
  KDMessageBoxFn messageBox = nullptr;             // none: every dialog answers as closed
};

// Runs timed jobs on one thread of its own, in due order (equal times in posting order); or,
// stepped, on the thread that calls Step, as its seconds pass.
class KDSimWorker {
public:
  explicit KDSimWorker(bool stepped = false);
  ~KDSimWorker();
  KDSimWorker(const KDSimWorker&) = delete;
  KDSimWorker& operator=(const KDSimWorker&) = delete;
  void Post(double delaySeconds, std::function<void()> job);
  // Stepped: lets `seconds` pass and runs the jobs that came due, in order.
  void Step(double seconds);
  bool Stepped() const { return stepped_; }
  std::thread::id Id() const { return thread_.get_id(); }

private:
  void run();
  void runFirst(std::unique_lock<std::mutex>& lk);
  std::chrono::steady_clock::time_point now() const;
  bool stepped_ = false;
  std::chrono::steady_clock::duration steppedTime_{};
  std::mutex lock_;
  std::condition_variable wake_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> jobs_;
  bool stop_ = false;
  std::thread thread_;
};

class KDAnalyticsSink;
struct KDAdCloser;

// The ads object "InitAds" returns.
class KDDesktopAds : public KDPluginObject, public std::enable_shared_from_this<KDDesktopAds> {
public:
  enum class Kind { Banner, Interstitial, RewardedVideo };

  KDDesktopAds(KDDesktopAdSettings settings, bool overlay, std::shared_ptr<KDADSListener> listener,
               std::map<std::string, Kind> kinds, std::shared_ptr<KDAnalyticsSink> analytics);
  ~KDDesktopAds() override;

  KDPluginValue Call(const std::string& method, KDPluginType result, const KDPluginArgs& args) override;

  // Inspection and control (tests, tools). Any thread unless noted.
  std::vector<std::string> Calls() const;  // "Method(name)" in call order
  void ClearCalls();
  void SetSettings(const KDDesktopAdSettings& settings);
  KDDesktopAdSettings Settings() const;
  bool IsReady(const std::string& name) const;
  bool IsShowing(const std::string& name) const;
  bool IsVisible(const std::string& name) const;  // banners
  std::pair<int, int> Position(const std::string& name) const;
  Kind KindOf(const std::string& name) const;
  // Main thread: the overlay of a shown full-screen ad (null when none) and its close button.
  Vanto::Stagebit* Overlay(const std::string& name) const;
  void PressClose(const std::string& name);
  std::thread::id WorkerThread() const { return worker_.Id(); }
  // With frameClock: game seconds pass for the simulated network (the clock component calls it
  // each frame).
  void Step(double seconds) { worker_.Step(seconds); }
  // With frameClock and a running app: a survivor object steps the network each frame.
  void StartClock();

private:
  friend struct KDAdCloser;
  struct Unit {
    Kind kind = Kind::Banner;
    bool loading = false, ready = false, showing = false, visible = false;
    int x = 0, y = 0, width = 0, height = 0;
    std::uint64_t show = 0;  // which showing the pending end belongs to
  };
  Unit& unit(const std::string& name);  // lock held
  void load(const std::string& name);
  void show(const std::string& name);
  void finish(const std::string& name, std::uint64_t show, bool watched);
  void openOverlay(const std::string& name, std::uint64_t show);
  void record(const std::string& event, const std::string& name);

  mutable std::mutex lock_;
  KDDesktopAdSettings settings_;
  bool overlay_;
  std::shared_ptr<KDADSListener> listener_;
  std::map<std::string, Kind> kinds_;
  std::shared_ptr<KDAnalyticsSink> analytics_;
  std::map<std::string, Unit> units_;
  std::vector<std::string> calls_;
  std::mt19937 random_;
  std::uint64_t shows_ = 0;
  std::map<std::string, Vanto::Ref<Vanto::Stagebit>> overlays_;  // main thread only
  std::vector<std::unique_ptr<KDAdCloser>> closers_;          // main thread only
  KDSimWorker worker_;  // last: stopped before the rest goes
};

class KDDesktopPlugin : public KDPluginBridge {
public:
  // The settings a plugin made without explicit ones takes (the app fills them from its
  // command line before the launch).
  static KDDesktopPluginSettings& DefaultSettings();

  explicit KDDesktopPlugin(KDDesktopPluginSettings settings);
  ~KDDesktopPlugin() override;

  bool FindClass(const std::string& className) override;
  KDPluginValue CallStatic(const std::string& className, const std::string& method, KDPluginType result,
                           const KDPluginArgs& args) override;

  const KDDesktopPluginSettings& Settings() const { return settings_; }
  // The ads object of the last "InitAds" (null before).
  std::shared_ptr<KDDesktopAds> Ads() const;
  // The analytics file, empty until "InitAnalysis".
  std::string AnalyticsPath() const;
  // Dialogs waiting for their box (shown in the next frame).
  std::size_t PendingDialogs() const;

  // The exit question in a language ("en" for a key it does not know).
  struct ExitTexts {
    std::string title, message, quit, stay;
  };
  static ExitTexts ExitTextsFor(const std::string& languageKey);

private:
  struct Dialogs;
  // "ExiteGame": asks in the device language, as the device's own exit does; quits only on
  // the quit button. Without a message box there is nobody to ask and it quits at once.
  void askExit();
  KDPluginValue dialog(const std::string& method, const KDPluginArgs& args);

  KDDesktopPluginSettings settings_;
  std::shared_ptr<KDAnalyticsSink> analytics_;
  std::shared_ptr<Dialogs> dialogs_;
  mutable std::mutex lock_;
  std::shared_ptr<KDDesktopAds> ads_;
};

}  // namespace Kordo
