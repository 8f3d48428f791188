/*
 * Builds one headless app per process on first use, over a temporary copy of the game's content,
 * and keeps it for later inputs. GameApp and WriteContent both reach it through S(), so whichever
 * is called first pays for the copy.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/core/Debug.h"

namespace VantoFuzz {

namespace fs = std::filesystem;

namespace {

struct State;
State& S();

struct State {
  VantoTest::TempDir content;
  std::unique_ptr<VantoTest::TestApp> app;
  State() {
    Vanto::Debug::Echo(false);
    fs::copy(VantoTest::GameContentRoot(), content.Path(), fs::copy_options::recursive);
    VantoTest::TestAppOptions o;
    o.contentRoot = content.Str();
    app = std::make_unique<VantoTest::TestApp>(o);
    // libFuzzer leaves with exit(): the app and the folders go before the other statics.
    std::atexit([] {
      // The app goes first, while its content folder still exists. The error_code form of
      // remove_all reports a failed removal instead of throwing out of an exit handler.
      S().app.reset();
      std::error_code ec;
      fs::remove_all(S().content.Path(), ec);
    });
  }
};

State& S() {
  static State* s = new State();  // never destroyed: see the exit handler above
  return *s;
}

}  // namespace

VantoTest::TestApp& GameApp() { return *S().app; }

void WriteContent(const std::string& relative, const std::uint8_t* data, std::size_t size) {
  const fs::path p = S().content.Path() / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void EndInput() { Vanto::Debug::ClearCaptured(); }

}  // namespace VantoFuzz
