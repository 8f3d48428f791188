// The process's resident memory as the kernel counts it, for lwgame --memory: what is in RAM now
// (VmRSS) and the most it ever was (VmHWM), in KiB.
#pragma once

#include <optional>
#include <string>

struct MemoryUse {
  long rssKiB = 0;
  long peakKiB = 0;
  long anonKiB = 0;  // of rss: the heap and other memory of no file
  long fileKiB = 0;  // of rss: pages of mapped files (the program, its libraries)
};

// From /proc/self/status; none where there is no such file.
std::optional<MemoryUse> ReadMemoryUse();
// "lwgame: memory LABEL: rss N KiB, peak M KiB (anon A KiB, file F KiB)" (the line
// bench/measure/memory.sh reads).
std::string MemoryLine(const std::string& label, const MemoryUse& use);
