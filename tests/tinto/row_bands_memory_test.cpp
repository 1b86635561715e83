// Sharing rows over cores when memory runs out while the workers are being started:
// every row is still done once, by the workers that did start and the calling thread,
// and nothing escapes (a started worker left unjoined would end the program).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

#include "row_bands.h"

namespace {

// Allocations of the thread that armed the failure, counted down: once the count
// reaches zero every later one fails, as when memory is exhausted. Other threads
// allocate freely.
thread_local long allocations_left = -1;

}  // namespace

void *operator new(std::size_t n) {
  if (allocations_left == 0) throw std::bad_alloc();
  if (allocations_left > 0) allocations_left--;
  if (void *p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

namespace {

TEST(RowBandsMemory, WorkersThatCannotStartLeaveTheirBandsToTheOthers) {
  if (std::thread::hardware_concurrency() < 3) GTEST_SKIP() << "needs at least three cores";
  const int n = 1000;
  // Failing from the first allocation on: the list of workers, the first worker's
  // state, the second worker's (one worker running), and later ones.
  for (long succeed = 0; succeed <= 6; succeed++) {
    std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[n]);
    for (int i = 0; i < n; i++) visits[i] = 0;
    bool escaped = false;
    allocations_left = succeed;
    try {
      for_row_bands(n, size_t{1} << 22, [&](int r0, int r1) {
        for (int r = r0; r < r1; r++) visits[r]++;
      });
    } catch (...) {
      escaped = true;
    }
    allocations_left = -1;
    EXPECT_FALSE(escaped) << "after " << succeed << " allocations";
    int wrong = 0;
    for (int i = 0; i < n; i++) wrong += visits[i] != 1;
    EXPECT_EQ(wrong, 0) << "rows not done exactly once after " << succeed << " allocations";
  }
}

}  // namespace
