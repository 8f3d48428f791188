/*
 * Sixteen threads race for the first access to a KDSingleton, and the test checks that one object
 * is constructed and that they all receive it.
 */
#include "framework/core/KDSingleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::atomic<int> constructions{0};

class CountedManager : public Kordo::KDSingleton<CountedManager> {
public:
  int value = 7;

private:
  // The constructor is private, so the base that creates the instance can reach it only as a
  // friend.
  friend class Kordo::KDSingleton<CountedManager>;
  CountedManager() { ++constructions; }
};

}  // namespace

TEST(KDSingleton, FirstAccessFromManyThreadsConstructsOneInstance) {
  EXPECT_EQ(constructions.load(), 0) << "nothing is made before the first access";
  std::vector<CountedManager*> seen(16, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) threads.emplace_back([&, i] { seen[i] = &CountedManager::SP(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(constructions.load(), 1);
  for (CountedManager* p : seen) EXPECT_EQ(p, &CountedManager::SP());
  EXPECT_EQ(CountedManager::SP().value, 7);
}
