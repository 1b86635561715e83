// Rows shared out over cores: every row once, in bands that do not overlap, also for
// a picture with more rows than a band boundary computed in int could reach; by
// threads started for the call and by workers kept from one call to the next, which
// keep to the number of cores allowed; small work in one call on the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "row_bands.h"

namespace {

TEST(RowBands, EveryRowIsInExactlyOneBand) {
  // A one-pixel-wide picture of 300 million rows is under the pixel limit. The kept
  // workers go from a large call to a small one (on the caller alone) and back.
  const std::pair<int, size_t> cases[] = {
      {1, 1}, {7, 7}, {5, 1u << 20}, {1030, 1030u * 1031}, {300000000, 300000000}, {3, 3}, {1030, 1030u * 1031}};
  RowBandWorkers kept;
  for (bool use_kept : {false, true})
    for (auto [n, pixels] : cases) {
      std::mutex lock;
      std::vector<std::pair<int, int>> bands;
      bool other_thread = false;
      const std::thread::id caller = std::this_thread::get_id();
      auto rows = [&](int r0, int r1) {
        std::lock_guard<std::mutex> hold(lock);
        bands.emplace_back(r0, r1);
        other_thread = other_thread || std::this_thread::get_id() != caller;
      };
      if (use_kept)
        kept.run(n, pixels, rows);
      else
        for_row_bands(n, pixels, rows);
      std::sort(bands.begin(), bands.end());
      ASSERT_FALSE(bands.empty());
      EXPECT_EQ(bands.front().first, 0) << n;
      EXPECT_EQ(bands.back().second, n) << n;
      for (size_t i = 0; i < bands.size(); i++) {
        EXPECT_LE(bands[i].first, bands[i].second) << n;
        if (i) {
          EXPECT_EQ(bands[i - 1].second, bands[i].first) << n;
        }
      }
      if (std::thread::hardware_concurrency() > 1 && pixels >= (1u << 20)) {
        EXPECT_GT(bands.size(), 1u) << n;
      }
      // Under a megapixel (a frame's edges on the screen) starting threads would cost
      // more than the work: it is one call on the calling thread.
      if (pixels < (1u << 20)) {
        EXPECT_EQ(bands.size(), 1u) << n;
        EXPECT_FALSE(other_thread) << n;
      }
    }
}

TEST(RowBands, KeptWorkersGiveTheOneCoreResultCallAfterCall) {
  // Each call's rows depend on the last call's result: a worker that ran a stale job,
  // missed one or was still writing after its call returned shows in the result.
  const int n = 2048, width = 512;
  std::vector<unsigned> shared(static_cast<size_t>(n) * width, 1), alone = shared;
  RowBandWorkers kept;
  for (int call = 0; call < 50; call++) {
    auto step = [call, width](std::vector<unsigned> &v) {
      return [&v, call, width](int r0, int r1) {
        for (size_t i = static_cast<size_t>(r0) * width; i < static_cast<size_t>(r1) * width; i++)
          v[i] = v[i] * 3 + static_cast<unsigned>(call + i);
      };
    };
    kept.run(n, static_cast<size_t>(n) * width, step(shared));
    step(alone)(0, n);
    ASSERT_EQ(shared, alone) << "call " << call;
  }
}

TEST(RowBands, KeptWorkersShareOverNoMoreCoresThanTheCallAllows) {
  if (std::thread::hardware_concurrency() < 4) GTEST_SKIP() << "needs at least four cores";
  RowBandWorkers kept;
  // The first call starts a worker for every core it may use.
  kept.run(1000, 1u << 21, [](int, int) {});
  const unsigned allowed = 3;
  struct Cap {
    explicit Cap(unsigned cores) { row_bands_max_cores = cores; }
    ~Cap() { row_bands_max_cores = 8; }
  } cap(allowed);
  std::mutex lock;
  std::condition_variable arrived;
  std::set<std::thread::id> threads;
  // Each thread's first band waits a while for one thread more than allowed: when
  // idle workers join in, one turns up.
  kept.run(1000, 1u << 21, [&](int, int) {
    std::unique_lock<std::mutex> hold(lock);
    if (!threads.insert(std::this_thread::get_id()).second) return;
    arrived.notify_all();
    arrived.wait_for(hold, std::chrono::milliseconds(200), [&] { return threads.size() > allowed; });
  });
  EXPECT_LE(threads.size(), allowed);
}

TEST(RowBands, KeptWorkersThatNeverRanOrRanOnceEndWithTheirObject) {
  { RowBandWorkers never_used; }
  std::atomic<int> rows_done{0};
  {
    RowBandWorkers used_once;
    used_once.run(1000, 1u << 21, [&](int r0, int r1) { rows_done += r1 - r0; });
  }
  EXPECT_EQ(rows_done, 1000);
}

}  // namespace
