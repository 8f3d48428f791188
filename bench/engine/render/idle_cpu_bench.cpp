// Runs idle_cpu.sh (beside this file) on the lwgame of this build, so bench/run reports the
// CPU a still screen costs in a window.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  fs::path script = fs::path(__FILE__).parent_path() / "idle_cpu.sh";
  // bench/run starts the programs in the build directory; the program lives in <build>/bench.
  fs::path lwgame = fs::path(argc > 0 ? argv[0] : "").parent_path().parent_path() / "app" / "lwgame";
  if (!fs::exists(lwgame)) lwgame = fs::current_path() / "app" / "lwgame";
  if (!fs::exists(script) || !fs::exists(lwgame)) {
    std::fprintf(stderr, "idle_cpu: %s or %s is missing\n", script.c_str(), lwgame.c_str());
    return 1;
  }
  std::string cmd;
  for (const std::string& part : {script.string(), fs::absolute(lwgame).string()}) {
    cmd.append(cmd.empty() ? "'" : " '");
    cmd.append(part);
    cmd.push_back('\'');
  }
  std::fflush(stdout);
  int rc = std::system(cmd.c_str());
  return rc == 0 ? 0 : 1;
}
