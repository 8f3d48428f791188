// Starts the game on thousands of damaged saves made from a real one, each with a good, a
// damaged or no backup, and checks every start: it succeeds, a damaged save is kept aside as
// it was, the progress comes from a good backup when there is one (else a first run), and the
// save is good again afterwards. A save that cannot be read at all (a directory, a link to
// one) is left in place and not written over.
//
//   damaged_saves [--mutations N] [--seed S]
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Debug.h"
#include "framework/data/KDEncrypt.h"
#include "tests/harness/ProgressHarness.h"

namespace fs = std::filesystem;
using Kordo::KDBytes;

namespace {

const char* const kKey = "com.kordo.lwgame";
const char* const kSave = "UserData.kordo";
const char* const kBackup = "UserData.kordo.bak";
const char* const kKept = "UserData.kordo.damaged";

// A file that can't be opened gives an empty result, not an error; the check on the backup in main
// relies on this.
KDBytes ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return KDBytes(std::istreambuf_iterator<char>(in), {});
}
void WriteBytes(const fs::path& p, const KDBytes& b) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
// Encrypts with the game's key unless told otherwise, so a changed text still decrypts and its
// damage is first met when the JSON is read.
KDBytes Seal(const std::string& text, const std::string& key = kKey) { return Kordo::KDEncrypt::Encrypt(text, key); }

// The progress a file holds, or none when it is not a good save.
std::optional<int> ProgressOf(const KDBytes& bytes) {
  auto plain = Kordo::KDEncrypt::Decrypt(bytes, std::string_view(kKey));
  if (!plain) return std::nullopt;
  try {
    // Uses the game's own reading of the data, so a mutation that happens to do no harm counts as
    // a good save. Anything it throws means the save is not good.
    return VantoHarness::Reached(Game::UserData::FromJson(Kordo::KDEncrypt::utf8.GetString(*plain)));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Changes the first match only, and leaves the text as it is when there is none.
void Replace(std::string& s, const std::string& from, const std::string& to) {
  if (auto at = s.find(from); at != std::string::npos) s.replace(at, from.size(), to);
}

// What stands at the save's path. Only File uses the mutation's bytes; the other places ignore
// them.
enum class Place { File, Directory, LinkToDirectory, LinkToFifo, DanglingLink, LinkToGoodSave };

struct Mutation {
  Place place = Place::File;
  KDBytes bytes;
};

// The index is the case number in Make and the key in main's tally, so the order here must follow
// the switch. The last entry is its default case.
const char* const kKinds[] = {"bit flips",         "truncation",       "extension",      "zero length",
                              "wrong key",         "invalid JSON",     "missing keys",   "wrong kinds",
                              "huge numbers",      "deep nesting",     "long strings",   "random bytes",
                              "a directory",       "a link"};
constexpr int kKindCount = int(sizeof kKinds / sizeof *kKinds);

// Builds one mutation from the real save: some kinds change the encrypted bytes, others change the
// plain text and seal it again. The result is not promised to be damaged, since a random change
// can leave a good save, so main works out what to expect from the bytes. Every random choice is
// drawn from rng.
Mutation Make(int kind, const KDBytes& good, const std::string& text, std::mt19937& rng) {
  // Gives 0 to n - 1, and 0 for n = 0, where the remainder would divide by zero. below(2) serves
  // as a coin toss.
  auto below = [&](std::size_t n) { return n ? std::size_t(rng() % n) : 0; };
  Mutation m;
  m.bytes = good;
  std::string t = text;
  switch (kind) {
    case 0:
      // One to eight flips, each with its own byte and bit, so two of them can cancel out.
      for (int i = 0, n = 1 + int(below(8)); i < n; ++i) m.bytes[below(m.bytes.size())] ^= std::uint8_t(1u << below(8));
      break;
    // The new length is below the old one, so at least one byte is lost.
    case 1: m.bytes.resize(below(m.bytes.size())); break;
    case 2:
      for (int i = 0, n = 1 + int(below(64)); i < n; ++i) m.bytes.push_back(std::uint8_t(rng()));
      break;
    case 3: m.bytes.clear(); break;
    case 4: m.bytes = Seal(text, below(2) ? "com.kordo.other" : ""); break;
    case 5:
      t.erase(below(t.size()), 1 + below(4));
      // The literal holds nine characters, the last a written-out NUL, which the string keeps
      // because it is built from a count and a character.
      t.insert(below(t.size()), std::string(1, "{}[]\",:x\0"[below(9)]));
      m.bytes = Seal(t);
      break;
    case 6:
      Replace(t, below(2) ? "\"Levels\"" : "\"Achievements\"", below(2) ? "\"Other\"" : "\"levels\"");
      m.bytes = Seal(t);
      break;
    case 7: {
      const char* keys[] = {"\"IsFirst\":", "\"SoundVolume\":", "\"Type\":", "\"IsTip\":", "\"Achievements\":"};
      const char* values[] = {"\"x\"", "[1]", "{}", "null", "1.5", "true"};
      const std::string k = keys[below(5)];
      // Puts the new value in front of the old one and hands the old one to a dummy key, so the
      // JSON stays well formed: "Type":2 becomes "Type":"x","_":2.
      if (auto at = t.find(k); at != std::string::npos) t.insert(at + k.size(), std::string(values[below(6)]) + ",\"_\":");
      m.bytes = Seal(t);
      break;
    }
    case 8: {
      // Among these are the first numbers past either end of a 32-bit int, 2 to the power of 64,
      // and -1e400, which is beyond the range of a double.
      const char* huge[] = {"99999999999999999999", "-2147483649", "1e300", "-1e400", "2147483648", "18446744073709551616"};
      const bool volume = below(2);
      Replace(t, volume ? "\"SoundVolume\":60" : "\"Type\":2", std::string(volume ? "\"SoundVolume\":" : "\"Type\":") + huge[below(6)]);
      m.bytes = Seal(t);
      break;
    }
    case 9: {
      // Nests 17 to 200016 arrays, with as many closing brackets as opening ones, so depth is what
      // is being tried.
      const std::size_t depth = 17 + below(200000);
      Replace(t, "\"Achievements\":[", "\"Achievements\":[" + std::string(depth, '[') + std::string(depth, ']') + ",");
      m.bytes = Seal(t);
      break;
    }
    case 10: {
      // One letter repeated, from 1 to 4194304 times.
      const std::string big(1 + below(4u << 20), char('a' + below(26)));
      // A long level id or a long unknown key: both still a good save.
      const bool id = below(2);
      Replace(t, id ? "\"ID\":\"L0\"" : "\"IsFirst\"", id ? "\"ID\":\"" + big + "\"" : "\"" + big + "\":0,\"IsFirst\"");
      m.bytes = Seal(t);
      break;
    }
    case 11:
      m.bytes.resize(below(4096));
      for (auto& b : m.bytes) b = std::uint8_t(rng());
      break;
    case 12: m.place = Place::Directory; break;
    default: {
      const Place links[] = {Place::LinkToDirectory, Place::LinkToFifo, Place::DanglingLink, Place::LinkToGoodSave};
      m.place = links[below(4)];
      break;
    }
  }
  return m;
}

// The columns overlap: a damaged save that was kept aside counts there and again under restored or
// firstRun. When no start throws, restored, firstRun, asIs and held add up to runs.
struct Tally {
  int runs = 0, keptAside = 0, restored = 0, firstRun = 0, asIs = 0, held = 0;
};

}  // namespace

// Returns 0 when every check passed, 1 when some failed, and 2 for an unknown option or when the
// real save is not as expected.
int main(int argc, char** argv) {
  int mutations = 10000;
  unsigned seed = 1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--mutations") mutations = std::atoi(argv[i + 1]);
    else if (a == "--seed") seed = unsigned(std::strtoul(argv[i + 1], nullptr, 10));
    else {
      std::fprintf(stderr, "damaged_saves: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  Vanto::Debug::Echo(false);
  VantoTest::TempDir work;
  const fs::path dir = work.Path() / "save";
  // The links' targets live outside the save directory, because that directory is removed before
  // every start. Removing a link leaves its target alone.
  const fs::path aside = work.Path() / "aside";
  fs::create_directories(aside / "folder");
  const fs::path fifo = aside / "fifo";
  // Nothing ever writes to this pipe, so a start that simply opened it for reading would block.
  if (mkfifo(fifo.c_str(), 0600) != 0) std::perror("mkfifo");

  // A real save: five steps of play. Its backup is the save before the last step.
  fs::create_directories(dir);
  {
    VantoHarness::Start s(dir.string());
    for (int i = 0; i < 5; ++i) {
      s.Advance();
      s.EndFrame();
    }
  }
  const KDBytes good = ReadBytes(dir / kSave), goodBackup = ReadBytes(dir / kBackup);
  const std::string text = Kordo::KDEncrypt::DecryptToString(good, kKey);
  // A backup that can't be read becomes -1, which the check below turns away.
  const int backupProgress = ProgressOf(goodBackup).value_or(-1);
  WriteBytes(aside / "good", good);
  if (ProgressOf(good) != 5 || backupProgress != 4) {
    std::fprintf(stderr, "damaged_saves: the real save did not come out as expected\n");
    return 2;
  }

  std::mt19937 rng(seed);
  std::map<int, Tally> tally;
  int failures = 0;
  // Counts every failure but prints only the first twenty.
  auto fail = [&](int i, int kind, int backup, const std::string& why) {
    if (++failures <= 20)
      std::fprintf(stderr, "damaged_saves: #%d (%s, backup %s): %s\n", i, kKinds[kind],
                   backup == 0 ? "good" : backup == 1 ? "damaged" : "none", why.c_str());
  };
  for (int i = 0; i < mutations; ++i) {
    const int kind = i % kKindCount;
    // The backup's state changes after each full round of the 14 kinds, so 42 starts cover every
    // pairing. For i = 30 the kind is 2 (extension) and 30 / 14 = 2 means no backup.
    const int backup = (i / kKindCount) % 3;  // good, damaged, none
    Mutation m = Make(kind, good, text, rng);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path save = dir / kSave;
    switch (m.place) {
      case Place::File: WriteBytes(save, m.bytes); break;
      case Place::Directory: fs::create_directories(save / "inside"); break;
      case Place::LinkToDirectory: fs::create_symlink(aside / "folder", save); break;
      case Place::LinkToFifo: fs::create_symlink(fifo, save); break;
      case Place::DanglingLink: fs::create_symlink(aside / "nothing", save); break;
      case Place::LinkToGoodSave: fs::create_symlink(aside / "good", save); break;
    }
    KDBytes damagedBackup = goodBackup;
    damagedBackup[damagedBackup.size() / 2] ^= 0x10;
    if (backup == 0) WriteBytes(dir / kBackup, goodBackup);
    if (backup == 1) WriteBytes(dir / kBackup, damagedBackup);

    // What the start should do.
    const bool unreadable = m.place == Place::Directory || m.place == Place::LinkToDirectory || m.place == Place::LinkToFifo;
    const bool missing = m.place == Place::DanglingLink;
    std::optional<int> asIs;
    // Holds the progress when the mutated save is still good; such a save must win over any
    // backup.
    if (m.place == Place::File) asIs = ProgressOf(m.bytes);
    if (m.place == Place::LinkToGoodSave) asIs = 5;
    const int fromBackup = backup == 0 ? backupProgress : 0;
    // With the save lost, a good backup gives 4, the step before the last, and a damaged one or
    // none gives 0, a first run.
    const int expected = asIs ? *asIs : fromBackup;

    Tally& t = tally[kind];
    ++t.runs;
    try {
      // Lives until the end of the try block, so the checks below look at the files while the game
      // is still up, and it is gone before the next round clears the directory.
      VantoHarness::Start s(dir.string());
      const int got = VantoHarness::Reached(s.User().Data());
      if (got != expected) fail(i, kind, backup, "progress " + std::to_string(got) + ", expected " + std::to_string(expected));
      if (unreadable) {
        ++t.held;
        if (!s.User().IsSaveHeld()) fail(i, kind, backup, "an unreadable save is not held");
        // symlink_status looks at the link itself, not its target, so this notices a link that was
        // removed or replaced by a regular file.
        if (!fs::exists(fs::symlink_status(save)) || fs::is_regular_file(fs::symlink_status(save)))
          fail(i, kind, backup, "an unreadable save was replaced");
      } else if (asIs) {
        ++t.asIs;
      } else {
        if (!missing) {
          ++t.keptAside;
          if (!fs::exists(dir / kKept) || ReadBytes(dir / kKept) != m.bytes) fail(i, kind, backup, "the damaged save was not kept as it was");
        }
        if (backup == 0) ++t.restored;
        else ++t.firstRun;
        // No frame is ended before this, so the good save must have been written during the start
        // itself.
        if (ProgressOf(ReadBytes(save)) != expected) fail(i, kind, backup, "the save was not written good at once");
      }
      // Asks only that the backup still holds some bytes, not that they are the same ones.
      if (backup == 0 && ReadBytes(dir / kBackup).empty()) fail(i, kind, backup, "the good backup is gone");
    } catch (const std::exception& e) {
      fail(i, kind, backup, std::string("the start threw: ") + e.what());
    }
  }
  std::printf("%-14s %6s %6s %6s %6s %6s %6s\n", "mutation", "starts", "aside", "backup", "first", "as is", "held");
  Tally all;
  for (auto& [kind, t] : tally) {
    std::printf("%-14s %6d %6d %6d %6d %6d %6d\n", kKinds[kind], t.runs, t.keptAside, t.restored, t.firstRun, t.asIs, t.held);
    all.runs += t.runs, all.keptAside += t.keptAside, all.restored += t.restored, all.firstRun += t.firstRun,
        all.asIs += t.asIs, all.held += t.held;
  }
  std::printf("%-14s %6d %6d %6d %6d %6d %6d\nfailed checks: %d\n", "all", all.runs, all.keptAside, all.restored,
              all.firstRun, all.asIs, all.held, failures);
  return failures ? 1 : 0;
}
