// Whole-file reads and writes for the engine's own files (content, caches). Plain POSIX calls:
// one allocation of the file's size and no per-byte stream work.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vanto::Files {

// Reads a whole file into `out` (at most `maxBytes` of it, from byte `offset` on; nothing past
// its end). Returns 0, ENOENT when it does not exist, EISDIR for a directory, EINVAL for any
// other file that is not a regular one (a FIFO, socket or device is never read: it could block
// for ever), or another errno. With `within` (a canonical directory) the file that was opened
// must lie below it once links are resolved, else EACCES.
int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, std::size_t maxBytes = SIZE_MAX, std::size_t offset = 0,
              const std::string& within = {});

// Whether `path` is a regular file lying below the canonical directory `within` once links
// are resolved.
bool IsRegularWithin(const std::string& path, const std::string& within);

// The canonical form of a directory (links resolved), or "" when it cannot be resolved.
std::string CanonicalDirectory(const std::string& dir);

// Writes all of `bytes` to an open descriptor. Returns 0 or the errno of the failure.
int WriteAll(int fd, const std::uint8_t* bytes, std::size_t size);

// Writes `bytes` to "<path>.tmp" and renames it over `path`, so a reader sees the old file or
// the new one, never a part. No sync: for files that may be lost (caches). Returns 0 or an errno.
int ReplaceUnsynced(const std::string& path, const std::uint8_t* bytes, std::size_t size);

}  // namespace Vanto::Files
