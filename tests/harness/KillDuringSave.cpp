// Kills a game that is making progress, at random moments, many times over, and checks that
// each fresh start loads the progress of the last save or of the save that was under way:
// never less. The playing side is a child process on the game's own progress code; the kill
// is SIGKILL, so nothing of the child runs after it.
//
//   kill_during_save [--kills N] [--seed S] [--dir D] [--max-delay-us U]
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "engine/core/Debug.h"
#include "tests/harness/ProgressHarness.h"

namespace fs = std::filesystem;

namespace {

// Where the child was when it died.
enum Phase : int { Between = 0, WritingTemp = 1, KeepingBackup = 2, Replacing = 3, PhaseCount = 4 };
const char* const kPhaseNames[] = {"between saves", "writing the temporary file", "keeping the backup",
                                   "replacing the save"};

// Lives in memory the child shares with the harness.
struct Shared {
  std::atomic<int> ready;
  std::atomic<int> loaded;     // what the start read
  std::atomic<int> confirmed;  // reached by the last save that returned
  std::atomic<int> attempted;  // reached by the save under way (confirmed when none is)
  std::atomic<int> phase;
  std::atomic<int> restored;   // the start fell back to the backup
};

[[noreturn]] void Play(Shared* sh, const std::string& dir) {
  Vanto::Debug::Echo(false);
  VantoHarness::Start start(dir);
  const int loaded = VantoHarness::Reached(start.User().Data());
  sh->restored = Vanto::Debug::Contains("restored from") ? 1 : 0;
  sh->loaded = loaded;
  sh->confirmed = loaded;
  sh->attempted = loaded;
  Kordo::KDSaveData::SP().SetWriteHook([sh](Kordo::KDSaveData::WriteStep step) {
    sh->phase = step == Kordo::KDSaveData::WriteStep::TempWritten ? KeepingBackup : Replacing;
    return true;
  });
  sh->ready = 1;
  for (;;) {
    sh->attempted = sh->confirmed + 1;
    sh->phase = WritingTemp;
    start.Advance();
    start.EndFrame();
    if (start.SavePending()) {  // a failed write is not progress; stop rather than spin
      std::fprintf(stderr, "kill_during_save: a save failed in the child\n");
      std::_Exit(3);
    }
    sh->confirmed = VantoHarness::Reached(start.User().Data());
    sh->phase = Between;
    Vanto::Debug::ClearCaptured();
  }
}

// The child's own temporary folders (its test app's) are left behind by the kill.
void RemoveLeftovers(pid_t pid) {
  const std::string prefix = "vanto-test-" + std::to_string(pid) + "-";
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(fs::temp_directory_path(), ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) fs::remove_all(e.path(), ec);
}

}  // namespace

int main(int argc, char** argv) {
  int kills = 1000;
  unsigned seed = 1;
  long maxDelayUs = 30000;
  std::string dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--kills") kills = std::atoi(argv[i + 1]);
    else if (a == "--seed") seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    else if (a == "--dir") dir = argv[i + 1];
    else if (a == "--max-delay-us") maxDelayUs = std::atol(argv[i + 1]);
    else {
      std::fprintf(stderr, "kill_during_save: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  const bool ownDir = dir.empty();
  if (ownDir) dir = (fs::temp_directory_path() / ("kill-during-save-" + std::to_string(::getpid()))).string();
  fs::remove_all(dir);
  fs::create_directories(dir);

  auto* sh = static_cast<Shared*>(mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (sh == MAP_FAILED) {
    std::perror("mmap");
    return 2;
  }
  std::mt19937 rng(seed);
  std::uniform_int_distribution<long> delay(0, maxDelayUs);

  int prevConfirmed = 0, prevAttempted = 0;
  int lost = 0, gotOld = 0, gotNew = 0, restores = 0, failures = 0;
  int byPhase[PhaseCount] = {};
  long saves = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int k = 0; k <= kills; ++k) {  // the last start only checks
    new (sh) Shared{};
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("fork");
      return 2;
    }
    if (pid == 0) Play(sh, dir);
    const auto waitStart = std::chrono::steady_clock::now();
    int status = 0;
    bool exited = false;
    while (!sh->ready) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      if (std::chrono::steady_clock::now() - waitStart > std::chrono::seconds(30)) break;
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    if (!sh->ready) {
      std::fprintf(stderr, "kill_during_save: start %d did not come up (%s)\n", k,
                   exited ? "it ended" : "no answer in 30 s");
      if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      RemoveLeftovers(pid);
      ++failures;
      break;
    }
    const int loaded = sh->loaded;
    if (sh->restored) ++restores;
    if (k > 0) {
      if (loaded < prevConfirmed || loaded > prevAttempted) {
        ++lost;
        std::fprintf(stderr, "kill_during_save: start %d loaded %d; the last save had %d, the one under way %d\n", k,
                     loaded, prevConfirmed, prevAttempted);
      } else if (loaded == prevConfirmed) {
        ++gotOld;
      } else {
        ++gotNew;
      }
    }
    if (k < kills) std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    RemoveLeftovers(pid);
    if (!WIFSIGNALED(status)) {
      std::fprintf(stderr, "kill_during_save: the child ended by itself (status %d)\n", status);
      ++failures;
      break;
    }
    if (k < kills) ++byPhase[sh->phase];
    saves += sh->confirmed - loaded;
    prevConfirmed = sh->confirmed;
    prevAttempted = sh->attempted;
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("kills %d in %.1f s, %ld saves completed; killed ", kills, secs, saves);
  for (int p = 0; p < PhaseCount; ++p) std::printf("%s%s %d", p ? ", " : "", kPhaseNames[p], byPhase[p]);
  std::printf("\nstarts after a kill: the old progress %d, the new %d, less %d; restored from the backup %d; "
              "progress reached %d\n",
              gotOld, gotNew, lost, restores, prevConfirmed);
  if (ownDir) fs::remove_all(dir);
  return lost || failures ? 1 : 0;
}
