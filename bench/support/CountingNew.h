// Counts every allocation of the program: replaces the global operator new and delete. Include
// it in exactly one file of a benchmark program; read the count with Allocations().
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace BenchReport {
inline std::atomic<long long> g_allocations{0};
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }
}  // namespace BenchReport

// The replaced pair below is malloc/free on purpose; the optimiser cannot see that it matches.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  BenchReport::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
