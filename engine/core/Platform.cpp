#include "engine/core/Platform.h"

#include <cstdlib>
#include <filesystem>

#include "engine/core/App.h"
#include "engine/core/Files.h"

#ifndef VANTO_SOURCE_CONTENT_DIR
#define VANTO_SOURCE_CONTENT_DIR "content"
#endif

namespace Vanto {

namespace fs = std::filesystem;

std::optional<std::vector<std::uint8_t>> DirectoryContent::Read(const std::string& relativePath, std::size_t maxBytes) const {
  std::vector<std::uint8_t> bytes;
  if (Files::ReadWhole((fs::path(root_) / relativePath).string(), bytes, maxBytes) != 0) return std::nullopt;
  return bytes;
}

Platform::ContentReader DirectoryContent::Reader(const std::string& relativePath) const {
  return [path = (fs::path(root_) / relativePath).string()](std::size_t offset,
                                                            std::size_t maxBytes) -> std::optional<std::vector<std::uint8_t>> {
    std::vector<std::uint8_t> bytes;
    if (Files::ReadWhole(path, bytes, maxBytes, offset) != 0) return std::nullopt;
    return bytes;
  };
}

bool DirectoryContent::Exists(const std::string& relativePath) const {
  std::error_code ec;
  return fs::is_regular_file(fs::path(root_) / relativePath, ec);
}

std::string DirectoryContent::DefaultRoot() {
  if (const char* env = std::getenv("VANTO_CONTENT"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path candidate : {exe.parent_path() / "content", exe.parent_path() / ".." / "share" / "lwgame" / "content"})
      if (fs::is_directory(candidate, ec)) return fs::weakly_canonical(candidate, ec).string();
  }
  return VANTO_SOURCE_CONTENT_DIR;
}

namespace {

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

int Screen::Width() { return Dev().screenWidth; }
int Screen::Height() { return Dev().screenHeight; }
Rect Screen::SafeArea() { return Dev().safeArea; }
float Screen::Dpi() { return Dev().dpi; }

}  // namespace Vanto
