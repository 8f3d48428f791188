/*
 * Turns a plain name into a path in the data directory and moves text between callers and
 * encrypted files there. A write goes through directory creation, the temporary file, the backup
 * and the rename, and asks the write hook for permission after two of these steps. A read takes
 * the file in whole and decrypts it. Both go through PathOf, so a bad name is rejected before the
 * disk is touched. m_bkey is shared by both directions, so it must be set before the first call
 * and be the same key the existing files were written with.
 */
#include "framework/data/KDSaveData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/core/Debug.h"
#include "engine/core/Errors.h"
#include "engine/core/Files.h"
#include "engine/core/Platform.h"

namespace Kordo {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

// Writes all bytes and flushes them to the disk. Returns 0 or the errno of the first failure.
int WriteWholeFile(const std::string& path, const KDBytes& bytes) {
  // O_TRUNC clears what an interrupted earlier write may have left under this name. Mode 0600
  // gives access to the owner only, and it applies only when the call creates the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return errno;
  int err = Vanto::Files::WriteAll(fd, bytes.data(), bytes.size());
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  // The descriptor is closed even after a failed write or flush. Its own error counts only if
  // nothing failed before, so the caller sees the first cause.
  if (::close(fd) != 0 && err == 0) err = errno;
  return err;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Makes a rename in `dir` durable; not every file system allows it, so failure is not an error.
void SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Creates each missing level in turn, as mkdir makes only one. The search starts after the first
// character, so a leading slash does not yield an empty piece: "/a/b" creates "/a", then "/a/b". A
// level that already exists is not an error.
int MakeDirectories(const std::string& dir) {
  if (dir.empty()) return 0;
  std::string partial;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = dir.find('/', pos + 1);
    partial = dir.substr(0, pos);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

void CheckName(std::string_view name) {
  // The explicit length 3 keeps the NUL byte in the set of forbidden characters. A NUL in a name
  // would cut the path short when it is passed on as a C string.
  if (name.empty() || name == "." || name == ".." || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    throw Vanto::ArgumentError("KDSaveData: \"" + std::string(name) + "\" is not a plain file name");
}

}  // namespace

KDSaveData& KDSaveData::SP() {
  // Allocated and never deleted, so no destructor runs at exit and other static objects can still
  // use it while they are torn down.
  static KDSaveData* const instance = new KDSaveData();
  return *instance;
}

void KDSaveData::Init(std::string_view key) { m_bkey = KDEncrypt::utf8.GetBytes(key); }

std::string KDSaveData::Directory() const {
  return m_Directory.empty() ? Vanto::Application::PersistentDataPath() : m_Directory;
}

std::string KDSaveData::PathOf(std::string_view name) const {
  CheckName(name);
  std::string dir = Directory();
  // Without a directory the path would be "/<name>", at the root of the file system.
  if (dir.empty()) throw Vanto::ArgumentError("KDSaveData: no data directory (no running app and none set)");
  return dir + "/" + std::string(name);
}

bool KDSaveData::isExists(std::string_view name) const { return FileExists(PathOf(name)); }

bool KDSaveData::WriteData(std::string_view name, std::string_view data) {
  WriteResult r = Write(name, data);
  // Error 0 means the write hook stopped the write, which is not logged as a failure.
  if (!r && r.error != 0)
    Vanto::Debug::LogError("KDSaveData: could not save \"" + PathOf(name) + "\": " + r.what + " (the previous file is kept)");
  return r.ok;
}

KDSaveData::WriteResult KDSaveData::Write(std::string_view name, std::string_view data) {
  const std::string path = PathOf(name);
  const std::string dir = Directory();
  const std::string tmp = dir + "/" + TempName(name);
  const std::string bak = dir + "/" + BackupName(name);
  auto fail = [&](const std::string& what, int err) { return WriteResult{false, err, what + ": " + ErrnoText(err)}; };
  const WriteResult stopped{false, 0, "stopped by the write hook"};

  if (int err = MakeDirectories(dir)) return fail("cannot create the directory", err);
  const KDBytes bytes = KDEncrypt::Encrypt(KDEncrypt::utf8.GetBytes(data), m_bkey);
  if (int err = WriteWholeFile(tmp, bytes)) {
    ::unlink(tmp.c_str());
    return fail("writing \"" + tmp + "\" failed", err);
  }
  // Unlike the failure paths, a stop by the hook leaves the temporary file in place.
  if (m_WriteHook && !m_WriteHook(WriteStep::TempWritten)) return stopped;

  // The file about to be replaced becomes the backup, but only if it still decrypts: a damaged
  // file must not push out a good backup. A hard link costs no copy; where links are not
  // allowed the bytes are copied.
  KDBytes current;
  // On a first save there is nothing to read, so the backup step is skipped. The same happens when
  // the current file was written under another key.
  if (Vanto::Files::ReadWhole(path, current) == 0 && KDEncrypt::Decrypt(current, m_bkey)) {
    ::unlink(bak.c_str());
    // link refuses an existing target, which is why the old backup is removed first. The rename
    // below replaces only the name, so the linked backup keeps the old content.
    if (::link(path.c_str(), bak.c_str()) != 0) {
      // A failed backup only warns; the save itself goes on.
      if (int err = WriteWholeFile(bak, current))
        Vanto::Debug::LogWarning("KDSaveData: could not keep the backup \"" + bak + "\": " + ErrnoText(err));
    }
  }
  if (m_WriteHook && !m_WriteHook(WriteStep::BackupKept)) return stopped;

  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    // Saved before unlink, which may overwrite errno.
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("renaming \"" + tmp + "\" failed", err);
  }
  SyncDirectory(dir);
  return WriteResult{true, 0, {}};
}

std::string KDSaveData::ReadData(std::string_view name) const {
  const std::string path = PathOf(name);
  KDBytes bytes;
  int err = m_ReadHook ? m_ReadHook(name) : 0;
  if (err == 0) err = Vanto::Files::ReadWhole(path, bytes);
  // A missing file reads as empty text; a caller that must tell the two apart needs isExists.
  if (err == ENOENT) return std::string();
  if (err == EISDIR || err == EINVAL)
    throw std::system_error(err, std::generic_category(), "KDSaveData: \"" + path + "\" is not a regular file");
  if (err != 0) throw std::system_error(err, std::generic_category(), "KDSaveData: cannot read \"" + path + "\"");
  return KDEncrypt::DecryptToString(bytes, m_bkey);
}

}  // namespace Kordo
