// The headless platform: no window, a fixed frame delta, content from a directory, and input
// scripted by tests. Scripted touches behave like a real device: a finger put down is
// reported Began, then Moved or Stationary each frame, Ended in the frame it lifts, and is
// gone the frame after. The mouse mirrors the first touch when touch is simulated.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Platform.h"

namespace Vanto {

class NullPlatform : public Platform {
public:
  struct Options {
    std::string contentRoot;  // DirectoryContent::DefaultRoot() when empty
    float frameDelta = 1.0f / 60.0f;
    DeviceInfo device{};
  };

  NullPlatform();
  explicit NullPlatform(Options options);

  std::string Name() const override { return "Headless"; }
  bool IsHeadless() const override { return true; }
  void PollEvents(InputState& input, AppNotifications& notes) override;
  double NowSeconds() override { return now_; }
  std::optional<float> FixedFrameDelta() const override { return frameDelta_; }
  void WaitForNextFrame() override { now_ += frameDelta_; }
  std::optional<std::vector<std::uint8_t>> ReadContentFile(const std::string& relativePath) override {
    return content_.Read(relativePath);
  }
  ContentReader ContentFileReader(const std::string& relativePath) override { return content_.Reader(relativePath); }
  bool ContentFileExists(const std::string& relativePath) override { return content_.Exists(relativePath); }
  std::string ContentRoot() const override { return content_.Root(); }
  const DeviceInfo& Device() const override { return device_; }
  DeviceInfo& MutableDevice() { return device_; }
  // A resized window (or a turned device): the next frame sees the new size and raises the
  // app's screen change. Without a safe area the whole screen is safe.
  void Resize(int width, int height) { Resize(width, height, {0, 0, float(width), float(height)}); }
  void Resize(int width, int height, Rect safeArea) {
    device_.screenWidth = width;
    device_.screenHeight = height;
    device_.safeArea = safeArea;
  }
  // Links are recorded, never opened.
  bool OpenURL(const std::string& url) override {
    openedUrls_.push_back(url);
    return true;
  }
  const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }
  void FrameDelta(float dt) { frameDelta_ = dt; }

  // Scripted input for the coming frames.
  void TouchDown(int fingerId, Vector2 position, TouchType type = TouchType::Direct);
  void TouchMove(int fingerId, Vector2 position);
  void TouchUp(int fingerId);
  void TouchCancel(int fingerId);
  void MouseMove(Vector2 position) { mousePosition_ = position; }
  void MouseDown(int button = 0);
  void MouseUp(int button = 0);
  void Scroll(Vector2 delta) { scroll_ = scroll_ + delta; }
  void KeyDown(KeyCode key);
  void KeyUp(KeyCode key);
  void TapKey(KeyCode key);  // down this frame, up the next
  void PushFocus(bool focused) { pending_.focus = focused; }
  void PushPause(bool paused) { pending_.pause = paused; }
  void PushQuit() { pending_.quit = true; }
  // Whether scripted touches also drive the mouse (as on a touch device). Default true.
  void MouseMirrorsTouch(bool on) { mirror_ = on; }

private:
  using Finger = TrackedFinger;

  DirectoryContent content_;
  DeviceInfo device_;
  float frameDelta_;
  double now_ = 0;
  std::map<int, TrackedFinger> fingers_;
  Vector2 mousePosition_{};
  std::array<bool, 3> mouseHeld_{}, mouseDown_{}, mouseUp_{};
  Vector2 scroll_{};
  std::deque<std::pair<KeyCode, bool>> keyEvents_;
  std::vector<KeyCode> releaseNext_;
  AppNotifications pending_;
  bool mirror_ = true;
  std::vector<std::string> openedUrls_;
};

}  // namespace Vanto
