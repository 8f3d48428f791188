/*
 * Builds the temporary directories and the headless app that tests run on. The app's constructor
 * turns the test's options into a null platform, hands that platform to the app and keeps a plain
 * pointer to it.
 */
#include "tests/support/TestApp.h"

#include <atomic>
#include <fstream>
#include <random>
#include <unistd.h>

#include "engine/core/Debug.h"

namespace VantoTest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  // The process id separates test programs running side by side, the counter separates directories
  // within one.
  path_ = fs::temp_directory_path() /
          ("vanto-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd() % 100000));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  // With an error code a failed removal is ignored instead of throwing out of a destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& text) const {
  fs::path p = path_ / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << text;
}

std::string GameContentRoot() { return VANTO_TEST_CONTENT_DIR; }
std::string GoldenRoot() { return VANTO_TEST_GOLDEN_DIR; }

TestApp::TestApp(TestAppOptions options) {
  // Messages captured under an earlier app must not count for this one.
  Vanto::Debug::ClearCaptured();
  Vanto::NullPlatform::Options po;
  // useGameContent wins over contentRoot.
  po.contentRoot = options.useGameContent ? GameContentRoot()
                   : options.contentRoot.empty() ? contentDir_.Str()
                                                 : options.contentRoot;
  po.device.persistentDataPath = dataDir_.Str();
  po.device.cachePath = options.cacheDir;
  po.device.packageIdentifier = "com.kordo.lwgame";
  po.device.screenWidth = options.screenWidth;
  po.device.screenHeight = options.screenHeight;
  po.device.safeArea = {0, 0, float(options.screenWidth), float(options.screenHeight)};
  auto platform = std::make_unique<Vanto::NullPlatform>(po);
  // Taken before the move below, which leaves the local pointer null.
  platform_ = platform.get();
  Vanto::AppOptions ao;
  ao.platform = std::move(platform);
  ao.runStartupHooks = options.runStartupHooks;
  app_ = std::make_unique<Vanto::App>(std::move(ao));
}

TestApp::~TestApp() { app_.reset(); }

}  // namespace VantoTest
