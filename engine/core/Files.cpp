/*
 * Reads whole files through a descriptor and replaces them by way of a temporary file, handing
 * failed system calls back as errno values. ReadWhole opens first and then examines the
 * descriptor, so its checks and the bytes it returns concern the same file. Directory limits are
 * compared as text, so `within` has to be in the form CanonicalDirectory returns. ReplaceUnsynced
 * writes through WriteAll and renames only after both the write and the close succeeded.
 */
#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Vanto::Files {
namespace {

namespace fs = std::filesystem;

// A text prefix alone is not enough: with root "/a/b", "/a/bc/x" has 'c' at index 4 and fails,
// while "/a/b/x" has '/' there and passes. The root itself is not below itself.
bool IsBelow(const fs::path& file, const std::string& root) {
  const std::string f = file.string();
  if (root.empty() || f.size() <= root.size() || f.compare(0, root.size(), root) != 0) return false;
  return root.back() == '/' || f[root.size()] == '/';
}

// Where an open descriptor really is. /proc names the opened file itself, so a link swapped in
// after the open cannot mislead; without /proc the path is resolved and must be the same file.
bool OpenedFileBelow(int fd, const std::string& path, const struct stat& st, const std::string& root) {
  std::error_code ec;
  const fs::path viaProc = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
  if (!ec && viaProc.is_absolute()) return IsBelow(viaProc, root);
  const fs::path resolved = fs::canonical(path, ec);
  if (ec) return false;
  struct stat again {};
  if (::stat(resolved.c_str(), &again) != 0 || again.st_dev != st.st_dev || again.st_ino != st.st_ino) return false;
  return IsBelow(resolved, root);
}

}  // namespace

std::string CanonicalDirectory(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::canonical(dir, ec);
  if (ec || !fs::is_directory(p, ec)) return {};
  return p.string();
}

bool IsRegularWithin(const std::string& path, const std::string& within) {
  std::error_code ec;
  const fs::path resolved = fs::canonical(path, ec);
  return !ec && fs::is_regular_file(resolved, ec) && IsBelow(resolved, within);
}

int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes, std::size_t offset,
              const std::string& within) {
  out.clear();
  // Non-blocking: opening a FIFO for reading would otherwise wait for a writer for ever.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  // The first failing test decides the error. O_NONBLOCK is cleared only once the file is known to
  // be regular.
  if (::fstat(fd, &st) != 0) err = errno;
  else if (S_ISDIR(st.st_mode)) err = EISDIR;
  else if (!S_ISREG(st.st_mode)) err = EINVAL;
  else if (!within.empty() && !OpenedFileBelow(fd, path, st, within)) err = EACCES;
  else if (int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) err = errno;
  else if (offset > 0 && offset > std::size_t(st.st_size)) {
    ::close(fd);
    // Leaving here also keeps the unsigned subtraction below from wrapping.
    return 0;
  } else if (offset > 0 && ::lseek(fd, off_t(offset), SEEK_SET) < 0) err = errno;
  if (err == 0) {
    // The size is a hint: a file that grows while read is still read to its end.
    std::size_t size = std::min(std::size_t(st.st_size) - offset, maxBytes), used = 0;
    out.resize(size > 0 ? size : std::min<std::size_t>(4096, maxBytes));
    for (;;) {
      // A full buffer does not prove the end was reached. With a 3000-byte hint and no limit it
      // grows to 6000, the next read returns 0, and the final resize cuts it back to 3000.
      if (used == out.size()) {
        if (used >= maxBytes) break;
        out.resize(std::min(out.size() * 2, maxBytes));
      }
      const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        err = errno;
        break;
      }
      if (n == 0) break;
      used += std::size_t(n);
    }
    out.resize(err == 0 ? used : 0);
  }
  ::close(fd);
  return err;
}

int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write may take only part of the bytes, so the next one continues from there.
    done += std::size_t(n);
  }
  return 0;
}

int ReplaceUnsynced(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes, size);
  // Close can report a delayed write error; an earlier error is kept.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  return err;
}

}  // namespace Vanto::Files
