// Rows shared out over cores: every row once, in bands that do not overlap, also for
// a picture with more rows than a band boundary computed in int could reach; small
// work in one call on the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "row_bands.h"

namespace {

TEST(RowBands, EveryRowIsInExactlyOneBand) {
  // A one-pixel-wide picture of 300 million rows is under the pixel limit.
  const std::pair<int, size_t> cases[] = {{1, 1}, {7, 7}, {5, 1u << 20}, {1030, 1030u * 1031}, {300000000, 300000000}};
  for (auto [n, pixels] : cases) {
    std::mutex lock;
    std::vector<std::pair<int, int>> bands;
    bool other_thread = false;
    const std::thread::id caller = std::this_thread::get_id();
    for_row_bands(n, pixels, [&](int r0, int r1) {
      std::lock_guard<std::mutex> hold(lock);
      bands.emplace_back(r0, r1);
      other_thread = other_thread || std::this_thread::get_id() != caller;
    });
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

}  // namespace
