// Arrangements and frames on small pictures, against the expected pixels worked out
// by hand from the rules of each pattern.
#include <gtest/gtest.h>

#include <set>

#include "arrange.h"
#include "operations.h"
#include "paint_fixtures.h"

using namespace fixture;

namespace {

void run(const char *name, GdkPixbuf *pb) {
  const Operation *op = operation_find(Dispatcher::Arrange, name);
  ASSERT_NE(op, nullptr) << name;
  EXPECT_EQ(op->apply(pb, nullptr), pb) << name;
}

class ArrangeTest : public ::testing::Test {
 protected:
  void SetUp() override { border_settings_init(); }
  void TearDown() override { border_settings_init(); }
};

TEST_F(ArrangeTest, GlassblockOnGreyLightsEachBlockCornerAndDarkensTheOpposite) {
  Picture pb = flat(30, 20, {128, 128, 128});
  run("Glassblock", pb.get());
  for (int br = 0; br < 20; br += 10)
    for (int bc = 0; bc < 30; bc += 10) {
      EXPECT_EQ(rgb(pb.get(), br, bc), (Rgb{178, 178, 178}));
      EXPECT_EQ(rgb(pb.get(), br + 9, bc + 9), (Rgb{78, 78, 78}));
      // +25 from the rows and -25 from the columns cancel.
      EXPECT_EQ(rgb(pb.get(), br, bc + 9), (Rgb{128, 128, 128}));
    }
}

TEST_F(ArrangeTest, GlassblockHorizontalStepsDownEachBandAndClamps) {
  Picture pb = flat(3, 10, {250, 128, 5});
  run("Glassblock_horizontal", pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 0), (Rgb{255, 153, 30}));
  // Row 1: d = (8/9 - 0.5) x 50 = 19.44.
  EXPECT_EQ(rgb(pb.get(), 1, 0), (Rgb{255, 147, 24}));
  EXPECT_EQ(rgb(pb.get(), 9, 2), (Rgb{225, 103, 0}));
}

TEST_F(ArrangeTest, MosaicOf30x30MakesFourTilesFromTheirSamples) {
  Picture src = make(30, 30, [](int r, int c) { return Rgb{r * 8, c * 8, (r + c) % 256}; });
  Picture pb = copy(src.get());
  run("Mosaic", pb.get());
  for (int r = 0; r < 30; r++)
    for (int c = 0; c < 30; c++) {
      const int sr = r < 20 ? 10 : 29, sc = c < 20 ? 10 : 29;
      ASSERT_EQ(rgb(pb.get(), r, c), rgb(src.get(), sr, sc)) << r << "," << c;
    }
}

TEST_F(ArrangeTest, PuzzleOf52x52MovesWholeTilesAndKeepsTheLastRowsAndColumns) {
  Picture src = make(52, 52, [](int r, int c) { return Rgb{r, c, (r * 52 + c) % 256}; });
  Picture pb = copy(src.get());
  run("Puzzle", pb.get());
  std::set<int> used;
  for (int tr = 0; tr < 5; tr++)
    for (int tc = 0; tc < 5; tc++) {
      // The tile's top-left pixel tells where it came from; every pixel of it must agree.
      const Rgb corner = rgb(pb.get(), tr * 10, tc * 10);
      const int sr = corner[0], sc = corner[1];
      ASSERT_EQ(sr % 10, 0);
      ASSERT_EQ(sc % 10, 0);
      used.insert(sr / 10 * 5 + sc / 10);
      for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
          ASSERT_EQ(rgb(pb.get(), tr * 10 + i, tc * 10 + j), rgb(src.get(), sr + i, sc + j));
    }
  EXPECT_EQ(used.size(), 25u);
  for (int k = 50; k < 52; k++)
    for (int i = 0; i < 52; i++) {
      EXPECT_EQ(rgb(pb.get(), k, i), rgb(src.get(), k, i));
      EXPECT_EQ(rgb(pb.get(), i, k), rgb(src.get(), i, k));
    }
}

TEST_F(ArrangeTest, JaggedFrameOf104x104HasTenTeethOfTenPixelsInsideATwoPixelMargin) {
  Picture pb = flat(104, 104, {0, 0, 0});
  run("Border Jagged-2", pb.get());
  const Rgb white = {255, 255, 255}, black = {0, 0, 0};
  const int depth[10] = {5, 4, 3, 2, 1, 0, 1, 2, 3, 4};
  // Away from the side bands, the top band below the margin has the saw-tooth depth
  // and the bottom band mirrors it.
  for (int col = 10; col < 94; col++) {
    const int k = col - 2, d = depth[k % 10];
    EXPECT_EQ(rgb(pb.get(), 0, col), white);
    EXPECT_EQ(rgb(pb.get(), 1, col), white);
    for (int r = 2; r < 2 + d; r++) EXPECT_EQ(rgb(pb.get(), r, col), white) << col;
    EXPECT_EQ(rgb(pb.get(), 2 + d, col), black) << col;
    EXPECT_EQ(rgb(pb.get(), 103 - 2 - d, col), black) << col;
    if (d > 0) {
      EXPECT_EQ(rgb(pb.get(), 103 - 2 - d + 1, col), white) << col;
    }
  }
  EXPECT_EQ(rgb(pb.get(), 52, 52), black);
}

TEST_F(ArrangeTest, PatternDepths) {
  struct Case {
    BorderPattern pattern;
    int k, period, depth;
  } cases[] = {
      {border_jagged, 0, 10, 5}, {border_jagged, 5, 10, 0},  {border_jagged, 9, 10, 4},
      {border_jagged, 13, 10, 2}, {border_ripple_1, 0, 50, 7}, {border_ripple_2, 0, 40, 0},
      {border_ripple_2, 20, 40, 14},
  };
  for (const Case &c : cases) EXPECT_EQ(c.pattern(c.k, c.period), c.depth) << c.k << "/" << c.period;
  for (int k = 0; k < 2000; k++) {
    const int d = border_random(k, 3);
    EXPECT_GE(d, -8);
    EXPECT_LE(d, 12);
  }
}

TEST_F(ArrangeTest, PicturesWithoutAFrameWidthKeepTheirLook) {
  // max(W, H) < 50 gives a default width of 0; the patterned frames need a whole
  // period (10 and more) inside a two-pixel margin, which 13 rows do not hold.
  const char *names[] = {"Border Shade",     "Border Gradation", "Border Transparent", "Border Wooden-1",
                         "Border Ripple-1",  "Border Ripple-2",  "Border Jagged-1",    "Border Jagged-2"};
  for (const char *name : names) {
    Picture src = noisy(49, 13);
    Picture pb = copy(src.get());
    run(name, pb.get());
    EXPECT_TRUE(same(pb.get(), src.get())) << name;
  }
}

TEST_F(ArrangeTest, ShadeLightsTopAndLeftAndShadesBottomAndRight) {
  Picture pb = flat(100, 60, {100, 100, 100});  // default width 2
  run("Border Shade", pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 50), (Rgb{150, 150, 150}));
  EXPECT_EQ(rgb(pb.get(), 1, 50), (Rgb{150, 150, 150}));
  EXPECT_EQ(rgb(pb.get(), 2, 50), (Rgb{100, 100, 100}));
  EXPECT_EQ(rgb(pb.get(), 59, 50), (Rgb{50, 50, 50}));
  EXPECT_EQ(rgb(pb.get(), 30, 0), (Rgb{150, 150, 150}));
  EXPECT_EQ(rgb(pb.get(), 30, 99), (Rgb{50, 50, 50}));
  // The corner gets the top row's and the left column's light.
  EXPECT_EQ(rgb(pb.get(), 0, 0), (Rgb{200, 200, 200}));
  // Bottom-left: shaded by the bottom row, lit by the left column.
  EXPECT_EQ(rgb(pb.get(), 59, 0), (Rgb{100, 100, 100}));
}

TEST_F(ArrangeTest, GradationBlendsTheOuterPixelsToTheBackgroundAndFadesInward) {
  get_border_property()->background = {0, 0, 200};
  Picture pb = flat(150, 40, {100, 100, 100});  // default width 3
  run("Border Gradation", pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 75), (Rgb{0, 0, 200}));
  EXPECT_EQ(rgb(pb.get(), 1, 75), (Rgb{50, 50, 150}));  // weight 1 - 1/2
  EXPECT_EQ(rgb(pb.get(), 2, 75), (Rgb{100, 100, 100}));
  EXPECT_EQ(rgb(pb.get(), 20, 149), (Rgb{0, 0, 200}));
  EXPECT_EQ(rgb(pb.get(), 20, 75), (Rgb{100, 100, 100}));
}

TEST_F(ArrangeTest, GradationOfWidthOneBlendsOnlyTheOutermostPixelsFully) {
  Picture pb = flat(50, 10, {10, 20, 30});
  run("Border Gradation", pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 20), (Rgb{255, 255, 255}));
  EXPECT_EQ(rgb(pb.get(), 5, 49), (Rgb{255, 255, 255}));
  EXPECT_EQ(rgb(pb.get(), 1, 1), (Rgb{10, 20, 30}));
}

TEST_F(ArrangeTest, WoodenFrameThenBevel) {
  Picture pb = flat(100, 100, {200, 200, 200});  // default width 2
  run("Border Wooden-1", pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 50), (Rgb{120, 40, 0}));   // top band row 0 gains 0
  EXPECT_EQ(rgb(pb.get(), 1, 50), (Rgb{125, 45, 5}));   // row 1 gains 5
  // The bottom band's first row H - n gains 10, then loses 30 as a shadow row.
  EXPECT_EQ(rgb(pb.get(), 98, 50), (Rgb{100, 20, 0}));
  EXPECT_EQ(rgb(pb.get(), 99, 50), (Rgb{125, 45, 5}));
  EXPECT_EQ(rgb(pb.get(), 2, 50), (Rgb{170, 170, 170}));  // shadow row n loses 30
  EXPECT_EQ(rgb(pb.get(), 4, 50), (Rgb{190, 190, 190}));
  EXPECT_EQ(rgb(pb.get(), 5, 50), (Rgb{200, 200, 200}));
  EXPECT_EQ(rgb(pb.get(), 0, 0), (Rgb{110, 30, 0}));  // corner step 5 x (0 + 0 - 2)
}

TEST_F(ArrangeTest, FramesUseTheirOwnColours) {
  get_border_property()->background = {10, 200, 30};
  Picture ripple = flat(100, 100, {0, 0, 0});
  run("Border Ripple-1", ripple.get());
  EXPECT_EQ(rgb(ripple.get(), 0, 0), (Rgb{10, 200, 30}));
  Picture wood = flat(100, 100, {0, 0, 0});
  run("Border Wooden-2", wood.get());
  // Every frame of Wooden-2 repaints the outermost row, whose bevel gain is 0.
  EXPECT_EQ(rgb(wood.get(), 0, 50), (Rgb{120, 40, 0}));
  EXPECT_EQ(rgb(wood.get(), 50, 50), (Rgb{0, 0, 0}));
}

TEST_F(ArrangeTest, CorrugationOffsetsStayInTheirRanges) {
  // Drift offsets: m = 0 gives -50..50, m = b - 1 gives 0..100, the rest at most 35.
  for (int a = 0; a < 500; a++) {
    const int d = corrugated_pattern_drift(a, 10);
    EXPECT_GE(d, -50);
    EXPECT_LE(d, 100);
  }
  Picture pb = flat(20, 20, {128, 128, 128});
  run("Corrugated", pb.get());
  bool changed = false;
  for (int r = 0; r < 20; r++)
    for (int c = 0; c < 20; c++) changed |= rgb(pb.get(), r, c) != Rgb{128, 128, 128};
  EXPECT_TRUE(changed);
}

}  // namespace
