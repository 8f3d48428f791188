// The desktop (and device) platform on SDL2: a resizable, high-DPI window (portrait 540 x 960
// by default, at least 320 x 480, with the game's icon; F11 toggles fullscreen), the SDL_Renderer device for the render system, input
// (touches; on desktop the left mouse button as one touch; keys, the back key as Escape;
// wheel), focus, pause and quit notifications, frame pacing (sleeping to deadlines 1/60 s apart, vsync within them;
// a minimised window waits for events) and the device facts.
#pragma once

#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace Vanto {

class SdlPlatform : public Platform {
public:
  // The data directory the window uses: the --data-dir override, else SDL's preference path for
  // the organisation and application (created if missing). Empty when neither can be had.
  static std::string DataDirectory(const std::string& dataDir, const std::string& organisation,
                                   const std::string& application);
  // The cache directory that goes with a data directory ("<data>/cache"); empty without one.
  static std::string CacheDirectory(const std::string& dataDirectory);
  struct Options {
    std::string contentRoot;      // DirectoryContent::DefaultRoot() when empty
    std::string title = "lwgame";
    int width = 540, height = 960;  // window size in points
    bool vsync = true;
    std::string language;         // overrides the preferred locale when set
    std::string dataDir;          // overrides SDL_GetPrefPath when set
    std::string packageIdentifier = "com.kordo.lwgame";
    std::string organisation = "Kordo", application = "lwgame";
    std::array<int, 4> safeAreaInsets{};  // left, top, right, bottom, in pixels (simulated)
    std::string icon = "Icons/AppIcon";   // content picture (.png or .svg); empty: none
    int minWidth = 320, minHeight = 480;  // the smallest window, in points
    bool fullscreen = false;              // start in desktop fullscreen

    // Reads "windowTitle", "windowWidth", "windowHeight", "vsync", "language",
    // "packageIdentifier", "organisation", "application", "safeAreaInsets", "windowIcon",
    // "fullscreen" from settings JSON.
    void ApplySettings(const std::string& settingsJson);
  };

  // Opens the window; check Ok() (false: no display, the reason is logged).
  explicit SdlPlatform(Options options);
  ~SdlPlatform() override;
  bool Ok() const { return window_ && renderer_; }

  std::string Name() const override { return "SDL"; }
  bool IsHeadless() const override { return false; }
  void Attach(App& app) override;
  void PollEvents(InputState& input, AppNotifications& notes) override;
  double NowSeconds() override;
  void WaitForNextFrame() override;
  std::optional<std::vector<std::uint8_t>> ReadContentFile(const std::string& relativePath) override {
    return content_.Read(relativePath);
  }
  ContentReader ContentFileReader(const std::string& relativePath) override { return content_.Reader(relativePath); }
  bool ContentFileExists(const std::string& relativePath) override { return content_.Exists(relativePath); }
  std::string ContentRoot() const override { return content_.Root(); }
  const DeviceInfo& Device() const override { return device_; }
  // SDL_OpenURL: the system's handler for the scheme, started without a shell.
  bool OpenURL(const std::string& url) override;

  SDL_Window* Window() const { return window_; }
  void ToggleFullscreen();

  // The preferred locale as "ll" or "ll-CC" ("en", "zh-CN"), "en" when unknown.
  static std::string PreferredLanguage();

private:
  using Finger = TrackedFinger;
  void UpdateScreenSize();
  void SetIcon();
  Vector2 ToPixels(float x, float y) const;  // window points, top-left -> pixels, bottom-left
  int FingerSlot(SDL_TouchID t, SDL_FingerID f, bool create);
  void FingerDown(int id, Vector2 pos, TouchType type);

  Options options_;
  DirectoryContent content_;
  DeviceInfo device_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool vsyncActive_ = false;
  bool minimised_ = false, focused_ = true;
  int windowedW_ = 0, windowedH_ = 0;  // the window's size before it went fullscreen
  bool sawRealTouch_ = false;
  std::uint64_t lastFrame_ = 0;
  std::uint64_t deadline_ = 0;  // when the frame after the next wait is due; 0: from lastFrame_
  std::map<std::pair<SDL_TouchID, SDL_FingerID>, int> fingerIds_;
  std::map<int, TrackedFinger> fingers_;
  Vector2 mousePosition_{};
  std::array<bool, 3> mouseHeld_{};
  float frameDelta_ = 1.0f / 60.0f;
  double lastPoll_ = -1;
};

// A native message box; the index of the button chosen, -1 when it could not be shown
// (headless) or was closed. Buttons in order; the first is the default.
int ShowMessageBox(const std::string& title, const std::string& message, const std::vector<std::string>& buttons,
                   bool error = false);

}  // namespace Vanto
