// The save store in a scratch directory: file format, missing and empty files, and that no
// failure or crash during a write loses the previous file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "framework/data/KDSaveData.h"
#include "tests/support/TestApp.h"

namespace fs = std::filesystem;
using Kordo::KDBytes;
using Kordo::KDEncrypt;
using Kordo::KDSaveData;

namespace {

// Runs the save store against a new scratch directory for each test and compares what it returns
// with the bytes on disk. SetUp sets both directory and key before the test body, and TearDown
// removes everything left there. Failures are provoked from outside: a hook stops a write midway,
// an obstacle sits at the temporary name, or raw bytes replace the file. The tests then read back
// the file, its backup and the captured log, which is shared static state and so is cleared first.
class SaveStore : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kdsave-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern is the real path only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    store.Directory(dir.string());
    store.Init("com.kordo.game");
    Vanto::Debug::ClearCaptured();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Reads past the store, so the bytes are still encrypted. A missing file gives an empty result,
  // just as an empty one does.
  KDBytes FileBytes(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    return KDBytes(std::istreambuf_iterator<char>(in), {});
  }
  // Overwrites in place without the store's temporary file or backup, so a test can plant any
  // content.
  void WriteBytes(const std::string& name, const KDBytes& bytes) const {
    std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  fs::path dir;
  KDSaveData store;
};

const char* kName = "UserData.kordo";

}  // namespace

TEST_F(SaveStore, MissingFileReadsAsEmptyWithoutAKey) {
  // Init is not called on this store, so a missing file has to be answered before a key is needed.
  KDSaveData keyless;
  keyless.Directory(dir.string());
  EXPECT_FALSE(keyless.isExists(kName));
  EXPECT_EQ(keyless.ReadData(kName), "");
}

TEST_F(SaveStore, FileHoldsExactlyTheEncryptedText) {
  const std::string text = R"({"Levels":[{"Id":"Level1","Type":2}],"Music":true} 中文)";
  ASSERT_TRUE(store.WriteData(kName, text));
  EXPECT_TRUE(store.isExists(kName));
  // A separate Encrypt call must give the same bytes, so encryption has to be repeatable and the
  // file can carry nothing besides its result.
  EXPECT_EQ(FileBytes(kName), KDEncrypt::Encrypt(text, "com.kordo.game"));
  EXPECT_EQ(store.ReadData(kName), text);
  EXPECT_FALSE(fs::exists(dir / KDSaveData::TempName(kName))) << "no temporary file is left behind";
}

TEST_F(SaveStore, EmptyTextGivesAnEmptyFile) {
  ASSERT_TRUE(store.WriteData(kName, ""));
  EXPECT_TRUE(store.isExists(kName));
  // Empty text is stored as zero bytes. Only isExists tells such a file from a missing one, since
  // both read as "".
  EXPECT_EQ(fs::file_size(dir / kName), 0u);
  EXPECT_EQ(store.ReadData(kName), "");
}

TEST_F(SaveStore, ReplacedFileIsKeptAsBackup) {
  ASSERT_TRUE(store.WriteData(kName, "first"));
  EXPECT_FALSE(fs::exists(dir / KDSaveData::BackupName(kName)));
  ASSERT_TRUE(store.WriteData(kName, "second"));
  ASSERT_TRUE(store.WriteData(kName, "third"));
  EXPECT_EQ(store.ReadData(kName), "third");
  // One generation is kept: the third write replaces the backup "first" with "second". The backup
  // is read like any other file, with the same key.
  EXPECT_EQ(store.ReadData(KDSaveData::BackupName(kName)), "second");
}

TEST_F(SaveStore, CrashBeforeTheRenameKeepsThePreviousProgress) {
  for (auto stopAt : {KDSaveData::WriteStep::TempWritten, KDSaveData::WriteStep::BackupKept}) {
    SCOPED_TRACE(stopAt == KDSaveData::WriteStep::TempWritten ? "after the temporary file" : "after the backup");
    ASSERT_TRUE(store.WriteData(kName, "level 3 won"));
    // Returning false abandons the write at that step, as a crash would. The hook refers to
    // stopAt, so it is removed before the loop moves on.
    store.SetWriteHook([&](KDSaveData::WriteStep step) { return step != stopAt; });
    EXPECT_FALSE(store.WriteData(kName, "level 4 won"));
    store.SetWriteHook(nullptr);

    // What the next start finds: the old file whole, the new one only as a leftover.
    KDSaveData restarted;
    // This store shares only the directory and key with the stopped one, so its answers must come
    // from disk.
    restarted.Directory(dir.string());
    restarted.Init("com.kordo.game");
    EXPECT_EQ(restarted.ReadData(kName), "level 3 won");
    EXPECT_TRUE(fs::exists(dir / KDSaveData::TempName(kName)));

    ASSERT_TRUE(restarted.WriteData(kName, "level 5 won")) << "a leftover temporary file does not block saving";
    EXPECT_EQ(restarted.ReadData(kName), "level 5 won");
    EXPECT_EQ(restarted.ReadData(KDSaveData::BackupName(kName)), "level 3 won");
  }
}

TEST_F(SaveStore, FailedWriteIsReportedAndKeepsThePreviousFile) {
  ASSERT_TRUE(store.WriteData(kName, "level 3 won"));
  const KDBytes before = FileBytes(kName);

  struct Fault {
    const char* what;
    // Puts an obstacle at the temporary name, or returns false where the system lacks what it
    // needs, and the case is skipped.
    bool (*make)(const fs::path& tmp);
  };
  const Fault faults[] = {
      {"disk full", [](const fs::path& tmp) {
         if (!fs::exists("/dev/full")) return false;
         // On Linux /dev/full can be opened, but writing to it fails with ENOSPC.
         fs::create_symlink("/dev/full", tmp);
         return true;
       }},
      {"temporary file cannot be created", [](const fs::path& tmp) {
         // The inner directory keeps this one from being empty, so a plain remove cannot clear it
         // out of the way.
         fs::create_directories(tmp / "blocker");
         return true;
       }},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.what);
    const fs::path tmp = dir / KDSaveData::TempName(kName);
    if (!fault.make(tmp)) continue;
    // Without this, the error logged for the previous fault would satisfy the check below.
    Vanto::Debug::ClearCaptured();
    EXPECT_FALSE(store.WriteData(kName, "level 4 won"));
    EXPECT_TRUE(Vanto::Debug::Contains("could not save", Vanto::LogLevel::Error));
    EXPECT_EQ(FileBytes(kName), before);
    EXPECT_EQ(store.ReadData(kName), "level 3 won");
    // Removes the link itself, not /dev/full, and frees the name for the next fault.
    fs::remove_all(tmp);
  }
}

TEST_F(SaveStore, DamagedFileDoesNotReplaceAGoodBackup) {
  ASSERT_TRUE(store.WriteData(kName, "good 1"));
  ASSERT_TRUE(store.WriteData(kName, "good 2"));
  WriteBytes(kName, KDBytes(40, 0xA5));
  EXPECT_THROW(store.ReadData(kName), Vanto::FormatError);
  ASSERT_TRUE(store.WriteData(kName, "good 3"));
  EXPECT_EQ(store.ReadData(kName), "good 3");
  // Here the backup held "good 1" and the file 40 damaged bytes. Backing up the replaced file
  // blindly would have lost the last readable copy.
  EXPECT_EQ(store.ReadData(KDSaveData::BackupName(kName)), "good 1");
}

TEST_F(SaveStore, WrongKeyFailsInsteadOfReturningText) {
  ASSERT_TRUE(store.WriteData(kName, "progress"));
  // Changes the key on the same store while the file stays encrypted with the old one.
  store.Init("another.key");
  EXPECT_THROW(store.ReadData(kName), Vanto::FormatError);
}

TEST_F(SaveStore, UsesTheAppsDataDirectoryUnlessOneIsSet) {
  KDSaveData unset;
  unset.Init("k");
  EXPECT_THROW(unset.WriteData(kName, "x"), Vanto::ArgumentError) << "no app: no directory, never the root";
  VantoTest::TestApp app;
  // The directory is looked up when used, not fixed by Init: the same store finds the app created
  // after it.
  EXPECT_EQ(unset.Directory(), app.data().Str());
  ASSERT_TRUE(unset.WriteData(kName, "in the app's directory"));
  EXPECT_TRUE(fs::exists(app.data().Path() / kName));
}

TEST_F(SaveStore, NamesMustBePlainFileNames) {
  for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b"}) {
    EXPECT_THROW(store.WriteData(bad, "x"), Vanto::ArgumentError) << bad;
    EXPECT_THROW(store.ReadData(bad), Vanto::ArgumentError) << bad;
  }
}

// A FIFO under the name is never opened for reading (that would wait for a writer for ever): a
// read is an error that says so, and a write does not block either.
TEST_F(SaveStore, FilesThatAreNotRegularAreNeverReadAndNeverBlock) {
  ASSERT_EQ(::mkfifo((dir / kName).c_str(), 0600), 0);
  try {
    store.ReadData(kName);
    // Reached only if the read returns. The try block is used because the message is checked too.
    ADD_FAILURE() << "read";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
  }
  // Only regular files count as existing, although reading this name is an error rather than "".
  EXPECT_FALSE(store.isExists(kName));
  fs::create_directory(dir / KDSaveData::BackupName(kName));
  EXPECT_THROW(store.ReadData(KDSaveData::BackupName(kName)), std::system_error);
  // The write must succeed even with a directory occupying the backup's name.
  EXPECT_TRUE(store.WriteData(kName, "level 1 won")) << "returns instead of waiting on the FIFO";
  EXPECT_EQ(store.ReadData(kName), "level 1 won");
}

// Write() tells the caller what failed without logging; a read error is a system error, never
// a damaged file.
TEST_F(SaveStore, FailuresCarryTheirKind) {
  ASSERT_TRUE(store.WriteData(kName, "level 3 won"));
  if (fs::exists("/dev/full")) {
    fs::create_symlink("/dev/full", dir / KDSaveData::TempName(kName));
    const KDSaveData::WriteResult r = store.Write(kName, "level 4 won");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_TRUE(Vanto::Debug::Captured().empty()) << "the caller logs";
    fs::remove(dir / KDSaveData::TempName(kName));
  }
  // The hook returns the errno to simulate, or 0 to let the read go on. Comparing a string_view
  // with kName compares the text, not the pointers.
  store.SetReadHook([](std::string_view name) { return name == kName ? EIO : 0; });
  try {
    store.ReadData(kName);
    ADD_FAILURE() << "read";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code().value(), EIO);
  }
  store.SetReadHook(nullptr);
  EXPECT_EQ(store.ReadData(kName), "level 3 won");
}
