// Test support: a headless App on the null platform, with a temporary content root and data
// directory when a test needs its own files.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/platform/null/NullPlatform.h"

namespace VantoTest {

// A directory removed with everything in it when the object goes.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // Writes a file below the directory, creating folders as needed.
  void Write(const std::string& relative, const std::string& text) const;

private:
  std::filesystem::path path_;
};

struct TestAppOptions {
  std::string contentRoot;      // empty: a fresh temporary directory (see content())
  bool useGameContent = false;  // the project's content/ folder instead
  bool runStartupHooks = false;
  int screenWidth = 640;
  int screenHeight = 1136;
  std::string cacheDir{};       // the device's cache directory; empty: no disk caches
};

class TestApp {
public:
  explicit TestApp(TestAppOptions options = {});
  ~TestApp();

  Vanto::App& app() { return *app_; }
  Vanto::NullPlatform& platform() { return *platform_; }
  // The temporary content root (when no other root was given) and data directory.
  const TempDir& content() const { return contentDir_; }
  const TempDir& data() const { return dataDir_; }
  void Step(int frames = 1) { app_->Run(frames); }

private:
  TempDir contentDir_;
  TempDir dataDir_;
  Vanto::NullPlatform* platform_ = nullptr;
  std::unique_ptr<Vanto::App> app_;
};

// The project's content folder in the source tree.
std::string GameContentRoot();
// The reference pictures in the source tree (tests/goldens).
std::string GoldenRoot();

}  // namespace VantoTest
