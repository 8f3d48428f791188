#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace Vanto::Files {

int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes, std::size_t offset) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat st {};
  int err = 0;
  if (::fstat(fd, &st) != 0) err = errno;
  else if (!S_ISREG(st.st_mode)) err = EISDIR;
  else if (offset > 0 && offset > std::size_t(st.st_size)) {
    ::close(fd);
    return 0;
  } else if (offset > 0 && ::lseek(fd, off_t(offset), SEEK_SET) < 0) err = errno;
  if (err == 0) {
    // The size is a hint: a file that grows while read is still read to its end.
    std::size_t size = std::min(std::size_t(st.st_size) - offset, maxBytes), used = 0;
    out.resize(size > 0 ? size : std::min<std::size_t>(4096, maxBytes));
    for (;;) {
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
    done += std::size_t(n);
  }
  return 0;
}

int ReplaceUnsynced(const std::string& path, const std::uint8_t* bytes, std::size_t size) {
  const std::string tmp = path + ".tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  int err = WriteAll(fd, bytes, size);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) ::unlink(tmp.c_str());
  return err;
}

}  // namespace Vanto::Files
