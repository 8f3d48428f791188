// Named text files in the app's persistent data directory, each encrypted whole with KDEncrypt
// under one key. A write never leaves a half-written file under the name: it goes to
// "<name>.tmp", is flushed to the disk, and only then renamed over "<name>"; the file it replaces
// is kept as "<name>.bak". See docs/save-store.md.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "framework/data/KDEncrypt.h"

namespace Kordo {

class KDSaveData {
public:
  // The one instance, created on first access.
  static KDSaveData& SP();

  KDSaveData() = default;
  KDSaveData(const KDSaveData&) = delete;
  KDSaveData& operator=(const KDSaveData&) = delete;

  // The key is the UTF-8 bytes of `key`.
  void Init(std::string_view key);
  bool isExists(std::string_view name) const;
  // Replaces the file with the encrypted text. False (and an error in the log) when the file
  // could not be replaced; the previous file is then left as it was.
  bool WriteData(std::string_view name, std::string_view data);
  // How a write went, for callers that retry and decide themselves what to log.
  struct WriteResult {
    bool ok = false;
    int error = 0;      // the errno of the failure; 0 when the write hook stopped it
    std::string what;   // the step and file that failed, and why
    explicit operator bool() const { return ok; }
  };
  // WriteData without the log entry.
  WriteResult Write(std::string_view name, std::string_view data);
  // The decrypted text, or "" when there is no file. A file that was read whole and does not
  // decrypt with the key throws Vanto::FormatError; one that cannot be read (an I/O or
  // permission error, or not a regular file: a FIFO or a directory is never opened for
  // reading) throws std::system_error and says nothing about the file's content.
  std::string ReadData(std::string_view name) const;

  // Where the files live: the directory set here, else the platform's persistent data path.
  std::string Directory() const;
  void Directory(std::string directory) { m_Directory = std::move(directory); }

  static std::string TempName(std::string_view name) { return std::string(name) + ".tmp"; }
  static std::string BackupName(std::string_view name) { return std::string(name) + ".bak"; }

  // The steps of WriteData, for the test seam below.
  enum class WriteStep { TempWritten, BackupKept };
  // Called after each step; returning false stops WriteData right there, leaving the files as
  // a crash at that point would (WriteData then returns false).
  using WriteHook = std::function<bool(WriteStep)>;
  void SetWriteHook(WriteHook hook) { m_WriteHook = std::move(hook); }
  // Test seam for read errors: a hook returning an errno other than 0 fails ReadData of that
  // name with it, as the file system would.
  using ReadHook = std::function<int(std::string_view name)>;
  void SetReadHook(ReadHook hook) { m_ReadHook = std::move(hook); }

  KDBytes m_bkey;

private:
  std::string PathOf(std::string_view name) const;

  std::string m_Directory;
  WriteHook m_WriteHook;
  ReadHook m_ReadHook;
};

}  // namespace Kordo
