// What the engine needs from the machine it runs on: events and input, a clock, the content
// files and the device facts. The null platform serves headless runs and tests; the SDL
// platform serves the window. Rendering and audio devices are reached through the systems
// that the platform creates.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace Vanto {

class App;

struct DeviceInfo {
  std::string language = "en";             // preferred locale, e.g. "en", "zh-Hans", "ja"
  std::string packageIdentifier;           // the app's identifier (a setting)
  std::string persistentDataPath;          // writable directory that survives restarts
  std::string cachePath;                   // writable directory for files that may be lost (none: no disk caches)
  int screenWidth = 640;
  int screenHeight = 1136;
  Rect safeArea{0, 0, 640, 1136};          // pixels, origin bottom-left
  bool touchSupported = false;
  bool isMobile = false;
  float dpi = 96;
};

// Application notifications that arrive with the platform's events.
struct AppNotifications {
  std::optional<bool> focus;   // gained (true) or lost (false)
  std::optional<bool> pause;   // paused (true) or resumed (false)
  bool quit = false;
};

class Platform {
public:
  virtual ~Platform() = default;
  virtual std::string Name() const = 0;
  virtual bool IsHeadless() const = 0;

  // Called once when the app starts, after its systems exist.
  virtual void Attach(App& /*app*/) {}
  // Fills the frame's input and reports application notifications.
  virtual void PollEvents(InputState& input, AppNotifications& notes) = 0;
  // Seconds on a monotonic clock.
  virtual double NowSeconds() = 0;
  // The delta the frame loop uses for the next frame; headless platforms return a fixed one.
  virtual std::optional<float> FixedFrameDelta() const { return std::nullopt; }
  // Waits until the next frame is due (frame pacing); headless platforms return at once.
  virtual void WaitForNextFrame() {}

  // Reads a file below the content root; the path is already checked and relative.
  virtual std::optional<std::vector<std::uint8_t>> ReadContentFile(const std::string& relativePath) = 0;
  // Reads up to `maxBytes` of the file from byte `offset` on (the rest with SIZE_MAX, nothing
  // past its end); nothing when it is missing.
  using ContentReader = std::function<std::optional<std::vector<std::uint8_t>>(std::size_t offset, std::size_t maxBytes)>;
  // A reader of the file that may be called from any thread (a track read by its worker); empty
  // when the platform cannot. Once the platform is gone it reads nothing and throws
  // ContentClosedError, so a worker never reads content that is being torn down.
  virtual ContentReader ContentFileReader(const std::string& /*relativePath*/) { return {}; }
  virtual bool ContentFileExists(const std::string& relativePath) = 0;
  virtual std::string ContentRoot() const = 0;

  virtual const DeviceInfo& Device() const = 0;

  // Hands a link to the system (browser, store); the URL is already checked. Whether it was
  // handed on.
  virtual bool OpenURL(const std::string& /*url*/) { return false; }
};

// Content read from a directory of the file system (desktop, headless, tests).
class DirectoryContent {
public:
  explicit DirectoryContent(std::string root);
  // Waits for reads of its readers that are under way; later ones throw ContentClosedError.
  ~DirectoryContent();
  DirectoryContent(const DirectoryContent&) = delete;
  DirectoryContent& operator=(const DirectoryContent&) = delete;
  std::optional<std::vector<std::uint8_t>> Read(const std::string& relativePath, std::size_t maxBytes = SIZE_MAX) const;
  Platform::ContentReader Reader(const std::string& relativePath) const;
  bool Exists(const std::string& relativePath) const;
  const std::string& Root() const { return root_; }
  // The content root to use when none is given: $VANTO_CONTENT, the installed copy beside the
  // executable, else the source tree's.
  static std::string DefaultRoot();

private:
  struct Lifetime;
  std::string root_;
  std::shared_ptr<Lifetime> life_;
};

class Application {
public:
  static std::string PersistentDataPath();
  // Where rebuildable files (rasters, font lookups) are kept between runs; empty: nowhere.
  static std::string TemporaryCachePath();
  static std::string SystemLanguage();
  static std::string Identifier();
  static std::string PlatformName();
  static bool IsMobilePlatform();
  static bool IsFocused();
  static bool IsHeadless();
  // Ends the run after the current frame (OnApplicationQuit is sent first).
  static void Quit();

  // Opens a web or store link: only http://, https://, market:// and itms-apps:// with a host,
  // in printable ASCII without spaces or backslashes (anything else is refused with a warning
  // in the log). Goes to the installed opener, else to the platform; never through a shell.
  // Whether the link was handed on.
  static bool OpenURL(const std::string& url);
  // Why the link would be refused; empty when it would be opened.
  static std::string UrlRefusal(const std::string& url);
  // Who opens links instead of the platform (the device's plugin bridge); empty: the platform.
  // Process-wide, like the bridge that installs it.
  using UrlOpener = std::function<bool(const std::string& url)>;
  static void SetUrlOpener(UrlOpener opener);
};

class Screen {
public:
  static int Width();
  static int Height();
  static Rect SafeArea();
  static float Dpi();
};

}  // namespace Vanto
