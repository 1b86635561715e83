// Sorting demonstrations: every algorithm sorts, the picture ends byte-identical,
// and the progress shapes follow their rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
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

TEST(SortTest, FramesThatWouldNotBeShownAreSkippedAndThePictureStillEndsSorted) {
  // Only the first frame is due: after it the scattered picture must still be put
  // back by one last frame, whatever fraction the algorithm's last frame has.
  for (const char *name : kAlgorithms) {
    Picture pb = noisy(37, 23, 5);
    Picture before = copy(pb.get());
    FrameCounter frames;
    frames.ctx.frame_due = [](OperationContext *c, double) {
      return static_cast<FrameCounter *>(c->user_data)->redraws == 0;
    };
    ASSERT_TRUE(sort_demonstrate(name, pb.get(), &frames.ctx)) << name;
    EXPECT_TRUE(same(pb.get(), before.get())) << name;
    EXPECT_LE(frames.redraws, 2) << name << ": the first frame and the closing one";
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


TEST(SortTest, ShellSortFirstGapUpToTheLargestPicture) {
  // Entry counts up to INT_MAX: the gap after 1743392200 would pass it.
  const struct {
    int n, gap;
  } cases[] = {{0, 1},
               {4, 1},
               {5, 4},
               {14, 13},
               {1743392200, 581130733},
               {1743392201, 1743392200},
               {INT_MAX, 1743392200}};
  for (const auto &c : cases) EXPECT_EQ(shell_sort_first_gap(c.n), c.gap) << c.n;
}

TEST(SortTest, ProgressFollowsEachAlgorithmsShape) {
  auto gap_shape = [](std::vector<int> gaps, double start) {
    std::vector<double> f;
    for (int g : gaps) f.push_back(1 - std::pow(g / start, 0.333));
    return f;
  };
  struct Case {
    const char *name;
    int n;
    std::vector<double> fractions;
  } cases[] = {
      // Halving gaps from N / 2, one frame per pass.
      {"K & R", 100, gap_shape({50, 25, 12, 6, 3, 1}, 50)},
      {"K & R", 1, {}},
      // Starting at 40 for 100 (its successor 121 is not below 100) and at 13 for 40;
      // each frame shows the next, smaller step.
      {"Shell Sort", 100, gap_shape({13, 4, 1, 0}, 40)},
      {"Shell Sort", 40, gap_shape({4, 1, 0}, 13)},
      // Every 10000th extraction (m = N - step), then the end.
      {"Heap Sort", 25000, {1 - 15000.0 / 25000, 1 - 5000.0 / 25000, 1.0}},
      {"Heap Sort", 3, {1.0}},
      {"Comb Sort", 1, {0.0}},
      {"Quick Sort", 1, {1.0}},
      {"Fast Quick Sort", 1, {1.0}},
  };
  for (const Case &c : cases) {
    std::vector<int> a(c.n);
    for (int i = 0; i < c.n; i++) a[i] = (i * 7919) % c.n;
    std::vector<double> got;
    ASSERT_TRUE(sort_run_algorithm(c.name, a.data(), c.n, [&](double f) { got.push_back(f); }));
    ASSERT_EQ(got.size(), c.fractions.size()) << c.name << " n=" << c.n;
    for (size_t i = 0; i < got.size(); i++) EXPECT_DOUBLE_EQ(got[i], c.fractions[i]) << c.name << " frame " << i;
  }
}

TEST(SortTest, FastQuickSortLeavesOnlyShortRunsForTheInsertionPass) {
  const int n = 3000;
  std::vector<int> a(n);
  for (int i = 0; i < n; i++) a[i] = (i * 1237 + 11) % n;
  fast_quick_sort(a.data(), 0, n - 1, [](double) {});
  // Every value is already in its run of at most 5 places, but the runs are not sorted.
  for (int i = 0; i < n; i++) ASSERT_LE(std::abs(a[i] - i), 4) << i;
  EXPECT_FALSE(std::is_sorted(a.begin(), a.end()));
  // Five elements are left as they are; six are partitioned.
  std::vector<int> five = {4, 3, 2, 1, 0}, six = {5, 4, 3, 2, 1, 0};
  fast_quick_sort(five.data(), 0, 4, [](double) {});
  fast_quick_sort(six.data(), 0, 5, [](double) {});
  EXPECT_EQ(five, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_NE(six, (std::vector<int>{5, 4, 3, 2, 1, 0}));
}

// A picture whose pixel p shows p in its red and green channels.
Picture indexed(int w, int h) {
  return make(w, h, [w](int r, int c) {
    const int p = r * w + c;
    return Rgb{p & 255, p >> 8, 7};
  });
}

// The pixel numbers a picture made by `indexed` shows, in row order.
std::vector<int> shown_numbers(GdkPixbuf *pic) {
  std::vector<int> shown;
  for (int r = 0; r < gdk_pixbuf_get_height(pic); r++)
    for (int col = 0; col < gdk_pixbuf_get_width(pic); col++) {
      const Rgb v = rgb(pic, r, col);
      shown.push_back(v[0] + (v[1] << 8));
    }
  return shown;
}

// The permutation of n entries scattered the way the rule says from `seed`, as each
// frame of the algorithm `name` leaves it.
std::vector<std::vector<int>> expected_frames(const char *name, int n, unsigned seed) {
  srandom(seed);
  std::vector<int> seq(n);
  for (int i = 0; i < n; i++) seq[i] = i;
  for (int i = 0; i < n; i++) std::swap(seq[i], seq[std::min(n - 1, static_cast<int>(random() / 2147483647.0 * n))]);
  std::vector<std::vector<int>> expected;
  sort_run_algorithm(name, seq.data(), n, [&](double) { expected.push_back(seq); });
  return expected;
}

TEST(SortTest, FramesShowTheScatteredPermutationBeingSorted) {
  const int w = 37, h = 23, n = w * h;
  for (const char *name : {"K & R", "Comb Sort", "Shell Sort"}) {
    const std::vector<std::vector<int>> expected = expected_frames(name, n, 99);

    Picture pb = indexed(w, h);
    struct Seen {
      OperationContext ctx;
      std::vector<std::vector<int>> frames;
    } seen;
    seen.ctx.user_data = &seen;
    seen.ctx.redraw = [](OperationContext *c, GdkPixbuf *pic) {
      static_cast<Seen *>(c->user_data)->frames.push_back(shown_numbers(pic));
    };
    srandom(99);
    ASSERT_TRUE(sort_demonstrate(name, pb.get(), &seen.ctx));
    ASSERT_EQ(seen.frames.size(), expected.size()) << name;
    for (size_t f = 0; f < expected.size(); f++) EXPECT_EQ(seen.frames[f], expected[f]) << name << " frame " << f;
  }
}

TEST(SortTest, FramesRewriteOnlyTheVisiblePartAndTheLastPutsBackAllTheyChanged) {
  // The part on the screen moves between frames (a window moved or resized): each
  // frame shows the permutation there, a part never on the screen keeps the picture's
  // pixels, and the picture ends as it was, also where only an earlier frame wrote.
  const int w = 37, h = 23, n = w * h;
  const ImageArea parts[] = {{0, 0, 20, 10}, {15, 12, 22, 11}};
  for (const char *name : {"Comb Sort", "Shell Sort"}) {
    const std::vector<std::vector<int>> expected = expected_frames(name, n, 7);
    ASSERT_GE(expected.size(), 3u) << name;

    Picture pb = indexed(w, h);
    Picture before = copy(pb.get());
    struct Seen {
      OperationContext ctx;
      const ImageArea *parts;
      std::vector<ImageArea> asked;
      std::vector<std::vector<int>> frames;
    } seen;
    seen.parts = parts;
    seen.ctx.user_data = &seen;
    seen.ctx.visible_part = [](OperationContext *c, GdkPixbuf *, ImageArea *part) {
      auto *self = static_cast<Seen *>(c->user_data);
      *part = self->parts[self->asked.size() % 2];
      self->asked.push_back(*part);
      return true;
    };
    seen.ctx.redraw = [](OperationContext *c, GdkPixbuf *pic) {
      static_cast<Seen *>(c->user_data)->frames.push_back(shown_numbers(pic));
    };
    srandom(7);
    ASSERT_TRUE(sort_demonstrate(name, pb.get(), &seen.ctx));
    ASSERT_GE(seen.frames.size(), expected.size()) << name;
    for (size_t f = 0; f < expected.size(); f++) {
      const ImageArea &a = seen.asked[f];
      for (int r = a.y; r < a.y + a.height; r++)
        for (int col = a.x; col < a.x + a.width; col++)
          ASSERT_EQ(seen.frames[f][r * w + col], expected[f][r * w + col]) << name << " frame " << f;
      // Row 5, column 30 is in neither part.
      EXPECT_EQ(seen.frames[f][5 * w + 30], 5 * w + 30) << name << " frame " << f;
    }
    EXPECT_TRUE(same(pb.get(), before.get())) << name;
  }
}

}  // namespace
