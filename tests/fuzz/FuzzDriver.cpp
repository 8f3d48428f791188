// The fuzz targets' own main for builds without libFuzzer: runs every input file given (folders
// are read recursively), then a number of mutations of them from a fixed seed, so the short form
// is the same run each time. On a crash the input that caused it is written to
// "crash-<pid>" in the working folder, for a regression test.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Rng {
  std::uint64_t s;
  std::uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  std::size_t Below(std::size_t n) { return n ? std::size_t(Next() % n) : 0; }
};

const Bytes* g_current = nullptr;

void OnCrash(int sig) {
  if (g_current) {
    char name[32];
    std::snprintf(name, sizeof name, "crash-%d", int(::getpid()));
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      if (::write(fd, g_current->data(), g_current->size()) < 0) {}
      ::close(fd);
    }
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

Bytes ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Interesting bytes for JSON and Base64 texts beside random ones.
constexpr char kTokens[] = "{}[]\":,0123456789-+.eEtfn \\u=/";

void Mutate(Bytes& b, const std::vector<Bytes>& pool, Rng& r) {
  const int steps = 1 + int(r.Below(4));
  for (int i = 0; i < steps; ++i) {
    switch (r.Below(7)) {
      case 0:
        if (!b.empty()) b[r.Below(b.size())] ^= std::uint8_t(1u << r.Below(8));
        break;
      case 1:
        if (!b.empty()) b[r.Below(b.size())] = std::uint8_t(r.Next());
        break;
      case 2:
        b.insert(b.begin() + std::ptrdiff_t(r.Below(b.size() + 1)), std::uint8_t(kTokens[r.Below(sizeof kTokens - 1)]));
        break;
      case 3:
        if (!b.empty()) {
          const std::size_t at = r.Below(b.size());
          b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(std::min(b.size(), at + 1 + r.Below(16))));
        }
        break;
      case 4:
        b.resize(r.Below(b.size() + 1));
        break;
      case 5: {  // a piece of another input
        const Bytes& o = pool[r.Below(pool.size())];
        if (o.empty()) break;
        const std::size_t from = r.Below(o.size()), n = 1 + r.Below(std::min<std::size_t>(o.size() - from, 64));
        b.insert(b.begin() + std::ptrdiff_t(r.Below(b.size() + 1)), o.begin() + std::ptrdiff_t(from),
                 o.begin() + std::ptrdiff_t(from + n));
        break;
      }
      default:
        if (!b.empty()) {  // repeat a piece: deep nesting, long strings
          const std::size_t from = r.Below(b.size()), n = 1 + r.Below(std::min<std::size_t>(b.size() - from, 8));
          const Bytes piece(b.begin() + std::ptrdiff_t(from), b.begin() + std::ptrdiff_t(from + n));
          const std::size_t times = 1 + r.Below(64);
          for (std::size_t k = 0; k < times && b.size() < (1u << 20); ++k)
            b.insert(b.begin() + std::ptrdiff_t(from), piece.begin(), piece.end());
        }
        break;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  long runs = 0;
  std::uint64_t seed = 0x5eed;
  std::vector<Bytes> inputs;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strncmp(a, "-runs=", 6) == 0) {
      runs = std::atol(a + 6);
    } else if (std::strncmp(a, "-seed=", 6) == 0) {
      seed = std::strtoull(a + 6, nullptr, 10) | 1;
    } else if (a[0] == '-') {
      // Other libFuzzer options mean nothing here.
    } else if (fs::is_directory(a)) {
      std::vector<fs::path> files;
      for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) files.push_back(e.path());
      std::sort(files.begin(), files.end());
      for (const auto& f : files) inputs.push_back(ReadFile(f));
    } else {
      inputs.push_back(ReadFile(a));
    }
  }
  if (inputs.empty()) inputs.emplace_back();
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, OnCrash);
  for (const Bytes& b : inputs) {
    g_current = &b;
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  Rng r{seed};
  for (long n = 0; n < runs; ++n) {
    Bytes b = inputs[r.Below(inputs.size())];
    Mutate(b, inputs, r);
    g_current = &b;
    LLVMFuzzerTestOneInput(b.data(), b.size());
  }
  g_current = nullptr;
  std::printf("%zu inputs and %ld mutations run\n", inputs.size(), runs);
  return 0;
}
