// Sorting demonstrations: every algorithm sorts, the picture ends byte-identical,
// and the progress shapes follow their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "operations.h"
#include "paint_fixtures.h"
#include "sort.h"

using namespace fixture;

namespace {

const char *const kAlgorithms[] = {"Fast Quick Sort", "Quick Sort", "Comb Sort", "Shell Sort", "Heap Sort", "K & R"};

// Counts the frames drawn and checks every fraction lies in 0..1.
struct FrameCounter {
  OperationContext ctx;
  int redraws = 0;
  int progresses = 0;
  bool fraction_ok = true;
  FrameCounter() {
    ctx.user_data = this;
    ctx.progress = [](OperationContext *c, GdkPixbuf *, double f) {
      auto *self = static_cast<FrameCounter *>(c->user_data);
      self->progresses++;
      if (!(f >= 0.0 && f <= 1.0)) self->fraction_ok = false;
    };
    ctx.redraw = [](OperationContext *c, GdkPixbuf *) { static_cast<FrameCounter *>(c->user_data)->redraws++; };
  }
};

TEST(SortTest, EveryAlgorithmSortsArraysWithRepeatsOfAnySize) {
  for (const char *name : kAlgorithms)
    for (int n : {1, 2, 3, 5, 6, 7, 31, 100, 1000, 5000}) {
      std::vector<int> a(n);
      unsigned s = 11u * n;
      for (int &v : a) v = static_cast<int>((s = s * 1103515245u + 12345u) >> 20) % (n / 2 + 1);
      std::vector<int> want = a;
      std::sort(want.begin(), want.end());
      ASSERT_TRUE(sort_run_algorithm(name, a.data(), n, [](double) {}));
      ASSERT_EQ(a, want) << name << " n=" << n;
    }
  EXPECT_FALSE(sort_run_algorithm("Bogo Sort", nullptr, 0, [](double) {}));
}

TEST(SortTest, DemonstrationsLeaveThePictureByteIdenticalAfterDrawingFrames) {
  for (bool alpha : {false, true})
    for (const char *name : kAlgorithms) {
      Picture pb = noisy(37, 23, 3, alpha);
      Picture before = copy(pb.get());
      FrameCounter frames;
      const Operation *op = operation_find(Dispatcher::Sort, name);
      ASSERT_NE(op, nullptr) << name;
      EXPECT_EQ(op->apply(pb.get(), &frames.ctx), pb.get());
      EXPECT_TRUE(same(pb.get(), before.get())) << name;
      EXPECT_GT(frames.redraws, 0) << name;
      EXPECT_TRUE(frames.fraction_ok) << name;
    }
}

TEST(SortTest, WithoutADisplayTheAlgorithmStillRunsAndThePictureStays) {
  for (const char *name : kAlgorithms) {
    Picture pb = noisy(16, 9);
    Picture before = copy(pb.get());
    EXPECT_TRUE(sort_demonstrate(name, pb.get(), nullptr)) << name;
    EXPECT_TRUE(same(pb.get(), before.get())) << name;
  }
  Picture pb = noisy(4, 4);
  EXPECT_FALSE(sort_demonstrate("Bogo Sort", pb.get(), nullptr));
}

TEST(SortTest, OnePixelPicturesEndAtOnce) {
  for (const char *name : kAlgorithms) {
    Picture pb = flat(1, 1, {1, 2, 3});
    FrameCounter frames;
    EXPECT_TRUE(sort_demonstrate(name, pb.get(), &frames.ctx)) << name;
    EXPECT_EQ(rgb(pb.get(), 0, 0), (Rgb{1, 2, 3}));
  }
}

TEST(SortTest, CombSortSkipsTheGapsNineAndTen) {
  // The frame after each pass shows 1 - (gap / N)^0.333, from which the gap is read back.
  const int n = 200;
  std::vector<int> a(n);
  for (int i = 0; i < n; i++) a[i] = (i * 73) % n;
  std::vector<int> gaps;
  sort_run_algorithm("Comb Sort", a.data(), n, [&](double f) {
    gaps.push_back(static_cast<int>(std::lround(n * std::pow(1 - f, 1 / 0.333))));
  });
  ASSERT_GE(gaps.size(), 10u);
  EXPECT_EQ(gaps[0], 153);
  EXPECT_EQ(std::count(gaps.begin(), gaps.end(), 9), 0);
  EXPECT_EQ(std::count(gaps.begin(), gaps.end(), 10), 0);
  EXPECT_GT(std::count(gaps.begin(), gaps.end(), 11), 0);
  EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
}

TEST(SortTest, FastQuickSortOfFiveIsFinishedByTheInsertionPassAlone) {
  int a[5] = {4, 2, 0, 3, 1};
  std::vector<double> fractions;
  sort_run_algorithm("Fast Quick Sort", a, 5, [&](double f) { fractions.push_back(f); });
  EXPECT_EQ(fractions, std::vector<double>{1.0});
  EXPECT_TRUE(std::is_sorted(a, a + 5));
}

TEST(SortTest, QuickSortProgressRunsOnAcrossDemonstrations) {
  std::vector<double> first, second;
  for (auto *fractions : {&first, &second}) {
    std::vector<int> a(30000);
    for (int i = 0; i < 30000; i++) a[i] = (i * 7919) % 30000;
    quick_sort(a.data(), 0, 29999, [&](double f) { fractions->push_back(f); });
    ASSERT_TRUE(std::is_sorted(a.begin(), a.end()));
  }
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  // The counter does not start again at 0: the second run's first frame is further on.
  EXPECT_GT(second.front(), first.back());
}

TEST(SortTest, HeapSortDownSiftsTheRootIntoPlace) {
  int a[7] = {1, 9, 8, 5, 4, 7, 6};
  heap_sort_down(a, 1, 7);
  EXPECT_EQ(std::vector<int>(a, a + 7), (std::vector<int>{9, 5, 8, 1, 4, 7, 6}));
}

}  // namespace
