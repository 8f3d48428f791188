/*
 * Scans the kernel's status text into a MemoryUse, which a separate, stateless step formats as one
 * line.
 */
#include "app/MemoryUse.h"

#include <cstdio>
#include <cstring>

std::optional<MemoryUse> ReadMemoryUse() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return std::nullopt;
  MemoryUse use;
  bool rss = false, peak = false;
  char line[256];
  while (std::fgets(line, sizeof line, f)) {
    // %ld skips the padding and stops before the unit: "VmRSS:   5120 kB" gives 5120.
    if (std::strncmp(line, "VmRSS:", 6) == 0) rss = std::sscanf(line + 6, "%ld", &use.rssKiB) == 1;
    else if (std::strncmp(line, "VmHWM:", 6) == 0) peak = std::sscanf(line + 6, "%ld", &use.peakKiB) == 1;
    else if (std::strncmp(line, "RssAnon:", 8) == 0) std::sscanf(line + 8, "%ld", &use.anonKiB);
    else if (std::strncmp(line, "RssFile:", 8) == 0) std::sscanf(line + 8, "%ld", &use.fileKiB);
  }
  std::fclose(f);
  // Both totals are required; a missing anon or file line just leaves that field 0.
  if (!rss || !peak) return std::nullopt;
  return use;
}

std::string MemoryLine(const std::string& label, const MemoryUse& use) {
  char text[256];
  // A long label is cut at 255 characters, losing the figures behind it.
  std::snprintf(text, sizeof text, "lwgame: memory %s: rss %ld KiB, peak %ld KiB (anon %ld KiB, file %ld KiB)", label.c_str(),
                use.rssKiB, use.peakKiB, use.anonKiB, use.fileKiB);
  return text;
}
