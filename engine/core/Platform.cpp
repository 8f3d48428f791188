/*
 * Reads content files from a directory and answers static queries about the device, the app and
 * links by asking the running App's platform. Content reads go through ReadBelow, which holds them
 * to the canonical root; readers handed to other threads share a lock and a closed flag with the
 * DirectoryContent that made them. Device queries fall back to defaults when no App runs. A link
 * passes UrlRefusal first, then goes to the installed opener, or else to the platform.
 */
#include "engine/core/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <shared_mutex>

#include "engine/core/App.h"
#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"

#ifndef VANTO_SOURCE_CONTENT_DIR
#define VANTO_SOURCE_CONTENT_DIR "content"
#endif

namespace Vanto {

namespace fs = std::filesystem;

namespace {

// A content file whose links lead outside the root is refused, and said so: a missing file
// would be silent, and lwcheck reports logged errors as problems.
std::optional<std::vector<std::uint8_t>> ReadBelow(const std::string& root, const std::string& relativePath,
                                                   std::size_t maxBytes, std::size_t offset) {
  const std::string canonicalRoot = Files::CanonicalDirectory(root);
  // Without a canonical root there is nothing to hold the path against, so nothing is read.
  if (canonicalRoot.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  const int err = Files::ReadWhole((fs::path(root) / relativePath).string(), bytes, maxBytes, offset, canonicalRoot);
  if (err == EACCES)
    Debug::LogError("Content file \"" + relativePath + "\" is refused: it lies outside the content root \"" + canonicalRoot +
                    "\" once its links are resolved.");
  if (err != 0) return std::nullopt;
  return bytes;
}

}  // namespace

// Shared by the DirectoryContent and the readers it hands out, so the lock and flag outlive the
// object. Readers hold the lock shared for a whole read; the destructor takes it exclusively.
struct DirectoryContent::Lifetime {
  std::shared_mutex lock;
  bool closed = false;
};

DirectoryContent::DirectoryContent(std::string root) : root_(std::move(root)), life_(std::make_shared<Lifetime>()) {}

DirectoryContent::~DirectoryContent() {
  // Blocks until running reads release their shared locks. The guard is a local, so it unlocks
  // before life_ is destroyed.
  std::unique_lock lock(life_->lock);
  life_->closed = true;
}

std::optional<std::vector<std::uint8_t>> DirectoryContent::Read(const std::string& relativePath, std::size_t maxBytes) const {
  return ReadBelow(root_, relativePath, maxBytes, 0);
}

Platform::ContentReader DirectoryContent::Reader(const std::string& relativePath) const {
  // Captures copies of the root and path and a share of life_, never this, so a call after
  // destruction finds closed set and throws instead of touching a dead object.
  return [root = root_, relativePath, life = life_](std::size_t offset,
                                                    std::size_t maxBytes) -> std::optional<std::vector<std::uint8_t>> {
    std::shared_lock lock(life->lock);
    if (life->closed) throw ContentClosedError("the content of \"" + relativePath + "\" is closed");
    return ReadBelow(root, relativePath, maxBytes, offset);
  };
}

bool DirectoryContent::Exists(const std::string& relativePath) const {
  return Files::IsRegularWithin((fs::path(root_) / relativePath).string(), Files::CanonicalDirectory(root_));
}

std::string DirectoryContent::DefaultRoot() {
  if (const char* env = std::getenv("VANTO_CONTENT"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For an executable at /opt/game/bin/app this tries /opt/game/bin/content, then
    // /opt/game/share/lwgame/content; weakly_canonical folds away the "..".
    for (fs::path candidate : {exe.parent_path() / "content", exe.parent_path() / ".." / "share" / "lwgame" / "content"})
      if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  return VANTO_SOURCE_CONTENT_DIR;
}

namespace {

// With no app running this refers to a static default, so the callers need no null check:
// Screen::Width, for one, then gives 640.
const DeviceInfo& Dev() {
  static const DeviceInfo none{};
  App* app = App::Current();
  return app ? app->GetPlatform().Device() : none;
}

}  // namespace

std::string Application::PersistentDataPath() { return Dev().persistentDataPath; }
std::string Application::TemporaryCachePath() { return Dev().cachePath; }
std::string Application::SystemLanguage() { return Dev().language; }
std::string Application::Identifier() { return Dev().packageIdentifier; }
std::string Application::PlatformName() {
  App* app = App::Current();
  return app ? app->GetPlatform().Name() : "none";
}
bool Application::IsMobilePlatform() { return Dev().isMobile; }
bool Application::IsFocused() {
  App* app = App::Current();
  return app && app->Focused();
}
bool Application::IsHeadless() {
  App* app = App::Current();
  return !app || app->GetPlatform().IsHeadless();
}
void Application::Quit() {
  if (App* app = App::Current()) app->Quit();
}

namespace {

struct UrlOpenerSlot {
  std::mutex lock;
  Application::UrlOpener opener;
};

UrlOpenerSlot& Opener() {
  static UrlOpenerSlot* slot = new UrlOpenerSlot();  // never destroyed: may be used at exit
  return *slot;
}

// The URL as it may go into the log: control and non-ASCII bytes escaped, long ones cut.
std::string Printable(const std::string& url) {
  std::string out;
  // The limit counts input bytes, and an escaped byte takes four characters (a newline becomes
  // \x0a), so the text may exceed 200.
  for (std::size_t i = 0; i < url.size() && i < 200; ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  if (url.size() > 200) out += "...";
  return out;
}

}  // namespace

std::string Application::UrlRefusal(const std::string& url) {
  if (url.empty()) return "it is empty";
  // Runs before the scheme is cut out, so the scheme quoted in a later refusal holds printable
  // ASCII only.
  for (char ch : url) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) return "it contains a control character";
    if (c == ' ') return "it contains a space";
    if (c >= 0x80) return "it contains a byte outside ASCII (links must be percent-encoded)";
    if (c == '\\') return "it contains a backslash";
  }
  const std::size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "it has no scheme";
  std::string scheme = url.substr(0, colon);
  for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kSchemes[] = {"http", "https", "market", "itms-apps"};
  if (std::find(std::begin(kSchemes), std::end(kSchemes), scheme) == std::end(kSchemes)) return "the scheme \"" + scheme + "\" is not opened";
  // "scheme://" and a host (or, for market:, the store's page name such as "details").
  if (url.compare(colon + 1, 2, "//") != 0) return "it lacks \"//\" after the scheme";
  const std::size_t host = colon + 3;
  if (host >= url.size() || url[host] == '/' || url[host] == '?' || url[host] == '#') return "it has no host";
  return {};
}

bool Application::OpenURL(const std::string& url) {
  if (std::string why = UrlRefusal(url); !why.empty()) {
    Debug::LogWarning("Application::OpenURL: \"" + Printable(url) + "\" is refused: " + why +
                      ". Only http://, https://, market:// and itms-apps:// links with a host, without spaces, control "
                      "characters or backslashes, are opened.");
    return false;
  }
  UrlOpener opener;
  {
    // The opener is copied under the lock and called after it is released, so an opener that calls
    // SetUrlOpener does not deadlock, and a replacement made meanwhile leaves this call's copy
    // intact.
    std::lock_guard g(Opener().lock);
    opener = Opener().opener;
  }
  if (opener) return opener(url);
  App* app = App::Current();
  if (!app) {
    Debug::LogWarning("Application::OpenURL: no app is running to open \"" + Printable(url) + "\".");
    return false;
  }
  return app->GetPlatform().OpenURL(url);
}

void Application::SetUrlOpener(UrlOpener opener) {
  std::lock_guard g(Opener().lock);
  Opener().opener = std::move(opener);
}

int Screen::Width() { return Dev().screenWidth; }
int Screen::Height() { return Dev().screenHeight; }
Rect Screen::SafeArea() { return Dev().safeArea; }
float Screen::Dpi() { return Dev().dpi; }

}  // namespace Vanto
