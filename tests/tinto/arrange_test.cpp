// Arrangements and frames on small pictures: the edge cases worked out by hand, and
// every building block against a plain pixel-by-pixel computation of its rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "arrange.h"
#include "operations.h"
#include "paint_fixtures.h"

using namespace fixture;

namespace {

// Runs an operation from the Arrange menu by name and checks that it hands back the pixbuf it was
// given, so callers go on looking at the same picture. The ASSERT only leaves this helper: after
// an unknown name the calling test carries on with an unchanged picture.
void run(const char *name, GdkPixbuf *pb) {
  const Operation *op = operation_find(Dispatcher::Arrange, name);
  ASSERT_NE(op, nullptr) << name;
  EXPECT_EQ(op->apply(pb, nullptr), pb) << name;
}

// Some tests write a background colour through get_border_property(), which outlives the test.
// Setting up afresh on both sides keeps that colour from other tests, and the jagged and width-one
// gradation tests count on the white background this gives.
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
      // The first line of a 10-pixel block gets (9/9 - 0.5) x 50 = +25 in each direction, so 128
      // becomes 178; the last line gets (0/9 - 0.5) x 50 = -25 twice, which gives 78.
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
  // Row 9 has d = (0/9 - 0.5) x 50 = -25, so the blue value 5 stops at 0 instead of wrapping
  // round.
  EXPECT_EQ(rgb(pb.get(), 9, 2), (Rgb{225, 103, 0}));
}

TEST_F(ArrangeTest, MosaicOf30x30MakesFourTilesFromTheirSamples) {
  // Red and green grow by 8 per row and column, at most 29 x 8 = 232, so the colour of a tile
  // tells which pixel it was sampled from.
  Picture src = make(30, 30, [](int r, int c) { return Rgb{r * 8, c * 8, (r + c) % 256}; });
  Picture pb = copy(src.get());
  run("Mosaic", pb.get());
  for (int r = 0; r < 30; r++)
    for (int c = 0; c < 30; c++) {
      // A 20-pixel tile shows the pixel 10 in from its start. The second tile starts at 20 and
      // would sample 30, outside the picture, so the last row or column, 29, stands in.
      const int sr = r < 20 ? 10 : 29, sc = c < 20 ? 10 : 29;
      ASSERT_EQ(rgb(pb.get(), r, c), rgb(src.get(), sr, sc)) << r << "," << c;
    }
}

TEST_F(ArrangeTest, PuzzleOf52x52MovesWholeTilesAndKeepsTheLastRowsAndColumns) {
  // Red holds the row and green the column, which lets the shuffled picture be read back without
  // knowing the random order.
  Picture src = make(52, 52, [](int r, int c) { return Rgb{r, c, (r * 52 + c) % 256}; });
  Picture pb = copy(src.get());
  run("Puzzle", pb.get());
  std::set<int> used;
  for (int tr = 0; tr < 5; tr++)
    for (int tc = 0; tc < 5; tc++) {
      // The tile's top-left pixel tells where it came from; every pixel of it must agree.
      const Rgb corner = rgb(pb.get(), tr * 10, tc * 10);
      const int sr = corner[0], sc = corner[1];
      // Tiles are 52 / 5 = 10 pixels on a side, so a corner that came from a tile's corner has
      // coordinates divisible by 10.
      ASSERT_EQ(sr % 10, 0);
      ASSERT_EQ(sc % 10, 0);
      used.insert(sr / 10 * 5 + sc / 10);
      for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
          ASSERT_EQ(rgb(pb.get(), tr * 10 + i, tc * 10 + j), rgb(src.get(), sr + i, sc + j));
    }
  // 25 different source tiles in 25 places mean that the shuffle neither lost nor repeated one.
  EXPECT_EQ(used.size(), 25u);
  // 5 x 10 = 50 leaves two rows and two columns that belong to no tile and must stay as they were.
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
  // Depth over one period of 10 is |5 - k|. The inside of the margin is 104 - 4 = 100 pixels,
  // exactly ten periods, so none is stretched.
  const int depth[10] = {5, 4, 3, 2, 1, 0, 1, 2, 3, 4};
  // Away from the side bands, the top band below the margin has the saw-tooth depth
  // and the bottom band mirrors it.
  for (int col = 10; col < 94; col++) {
    const int k = col - 2, d = depth[k % 10];
    EXPECT_EQ(rgb(pb.get(), 0, col), white);
    EXPECT_EQ(rgb(pb.get(), 1, col), white);
    for (int r = 2; r < 2 + d; r++) EXPECT_EQ(rgb(pb.get(), r, col), white) << col;
    // The first row past the tooth pins the depth from the other side: column 12 has k = 10 and d
    // = 5, so rows 0 to 6 are white and row 7 is black.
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
  // Jagged repeats after its period: k = 13 counts as 3 and gives 5 - 3 = 2. The second ripple
  // peaks half way through its period, at (1 - cos pi) x 7 = 14.
  for (const Case &c : cases) EXPECT_EQ(c.pattern(c.k, c.period), c.depth) << c.k << "/" << c.period;
  // The random edge adds ten terms |2 cos| of 0 to 2 each and takes off 8, which bounds it to
  // -8..12 whatever phases were drawn. A negative depth is allowed and means no band at that
  // place.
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
  // Column 50 and row 30 lie far from the corners, so a single band touches each of these pixels.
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
  // The innermost row of the band has weight 1 - 2/2 = 0 and keeps its colour, so the fade ends
  // without a visible step.
  EXPECT_EQ(rgb(pb.get(), 2, 75), (Rgb{100, 100, 100}));
  EXPECT_EQ(rgb(pb.get(), 20, 149), (Rgb{0, 0, 200}));
  EXPECT_EQ(rgb(pb.get(), 20, 75), (Rgb{100, 100, 100}));
}

// The fade divides by the width less one, which is 0 for 50 / 50 = 1, so this width needs a case
// of its own with full weight.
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
  // The shadow weakens by 10 a row: rows 2, 3 and 4 lose 30, 20 and 10, and row 5 is the first one
  // left alone.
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
  // The widest of the Wooden-2 frames is 25 pixels and its shadow ends at row 27, so the centre
  // stays black.
  EXPECT_EQ(rgb(wood.get(), 50, 50), (Rgb{0, 0, 0}));
}

TEST_F(ArrangeTest, CorrugationOffsetsStayInTheirRanges) {
  // Drift offsets: m = 0 gives -50..50, m = b - 1 gives 0..100, the rest at most 35.
  for (int a = 0; a < 500; a++) {
    const int d = corrugated_pattern_drift(a, 10);
    EXPECT_GE(d, -50);
    EXPECT_LE(d, 100);
  }
  // The grain is random, so this checks only that something happened; the exact values are
  // compared further down from a fixed seed.
  Picture pb = flat(20, 20, {128, 128, 128});
  run("Corrugated", pb.get());
  bool changed = false;
  for (int r = 0; r < 20; r++)
    for (int c = 0; c < 20; c++) changed |= rgb(pb.get(), r, c) != Rgb{128, 128, 128};
  EXPECT_TRUE(changed);
}


// ---------------------------------------------------------------------------------
// Every building block against a plain computation of its rules on a grid of colours.

// The colours of a picture, row by row.
struct Grid {
  int w, h;
  std::vector<Rgb> px;
  // There is no bounds check here. Rules that may step off the picture ask inside() first.
  Rgb &at(int r, int c) { return px[static_cast<size_t>(r) * w + c]; }
  bool inside(int r, int c) const { return r >= 0 && r < h && c >= 0 && c < w; }
};

// Pixels are pushed row by row, the order that at() relies on for its index. Alpha is not kept;
// shows() looks at it in the picture itself.
Grid grid_of(GdkPixbuf *pb) {
  Grid g{gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb), {}};
  for (int r = 0; r < g.h; r++)
    for (int c = 0; c < g.w; c++) g.px.push_back(rgb(pb, r, c));
  return g;
}

// The picture shows exactly the grid's colours, and alpha (200 in the fixtures) stays.
::testing::AssertionResult shows(GdkPixbuf *pb, Grid &want) {
  // Sizes come first, since the loops below read the picture at the grid's positions. The result
  // carries the first differing pixel, so a failing test names the place.
  if (gdk_pixbuf_get_width(pb) != want.w || gdk_pixbuf_get_height(pb) != want.h)
    return ::testing::AssertionFailure() << "size differs";
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  for (int r = 0; r < want.h; r++)
    for (int c = 0; c < want.w; c++) {
      const Rgb got = rgb(pb, r, c), exp = want.at(r, c);
      if (got != exp)
        return ::testing::AssertionFailure() << "pixel (" << r << ", " << c << ") is " << got[0] << "," << got[1]
                                             << "," << got[2] << " instead of " << exp[0] << "," << exp[1] << ","
                                             << exp[2];
      if (alpha && px(pb, r, c)[3] != 200) return ::testing::AssertionFailure() << "alpha changed at " << r << "," << c;
    }
  return ::testing::AssertionSuccess();
}

int clamp_byte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// Clamping after each step makes the order of additions part of a rule: 250 + 50 - 50 ends at 205,
// because the sum stops at 255 on the way.
void add(Rgb &p, int d) {
  for (int &ch : p) ch = clamp_byte(ch + d);
}
const Rgb kWood = {120, 40, 0};

// Within each band of a pixels the change falls evenly from +b/2 to -b/2. The band must be longer
// than one pixel, as a - 1 is the divisor.
void ref_glassblock(Grid &g, bool by_row, int a, int b) {
  for (int r = 0; r < g.h; r++)
    for (int c = 0; c < g.w; c++) {
      const int i = by_row ? r : c;
      const double d = ((a - (i % a) - 1) / static_cast<double>(a - 1) - 0.5) * b;
      // The sum is cut to an integer, not d alone: in row 5 d is -2.78, so 128 becomes 125, where
      // cutting d first would give 126.
      for (int &ch : g.at(r, c)) ch = clamp_byte(static_cast<int>(ch + d));
    }
}

// The corrugation offsets with their own phase shift, drawing from `random` in the
// same order as the rule.
struct RefDrift {
  // The shift lasts from one call to the next and across both passes of a picture, so one object
  // has to serve the whole comparison.
  int shift = 0;
  int operator()(int a, int b) {
    // The last index of each period draws a new shift before the grain is drawn, and the shift
    // already counts for this call: a = 9 with a shift of 1 gives m = 10 % 10 = 0. Swapping the
    // two draws would put every later value out of step.
    if (a % b == b - 1) shift = static_cast<int>(random() * 3.0 / 2147483647.0);
    const int m = (a + shift) % b;
    const double r = static_cast<double>(random());
    // The five ranges are -50..50 here, then -35..15, -15..35, 0..100 and, for the middle of the
    // period, -25..25.
    if (m == 0) return static_cast<int>(r * 100.0 / -2147483647.0 + 50.0);
    if (m == 1) return static_cast<int>(r * 50.0 / -2147483647.0 + 15.0);
    if (m == b - 2) return static_cast<int>(r * 50.0 / -2147483647.0 + 35.0);
    if (m == b - 1) return static_cast<int>(r * 100.0 / 2147483647.0);
    return static_cast<int>(r * 50.0 / -2147483647.0 + 25.0);
  }
};

void ref_puzzle(Grid &g) {
  // Tiles are written into g while others still have to be read, so they are taken from an
  // untouched copy.
  const Grid s = g;
  int table[25];
  for (int k = 0; k < 25; k++) table[k] = k;
  // Swapping keeps the table a permutation, so no tile gets lost. The limit of 24 matters when
  // random returns its largest value, which would otherwise scale to index 25.
  for (int k = 0; k < 25; k++) std::swap(table[k], table[std::min(24, static_cast<int>(random() * 25.0 / 2147483647.0))]);
  // Integer division leaves the remainder at the right and bottom unmoved. A 7x3 picture has th =
  // 0, so nothing moves at all, though the 25 numbers are still drawn.
  const int tw = g.w / 5, th = g.h / 5;
  for (int t = 0; t < 25; t++) {
    const int u = table[t], tr = t / 5, tc = t % 5;
    for (int i = 0; i < th; i++)
      for (int j = 0; j < tw; j++)
        g.at(tr * th + i, tc * tw + j) = s.px[static_cast<size_t>((u / 5) * th + i) * s.w + (u % 5) * tw + j];
  }
}

void ref_wooden(Grid &g, int n) {
  for (int r = 0; r < g.h; r++)
    for (int c = 0; c < g.w; c++)
      if (r < n || r >= g.h - n || c < n || c >= g.w - n) g.at(r, c) = kWood;
}

// The bevel of a frame of width n: the sides, then top and bottom, then the corners, each pair of
// bands first lightened and then shadowed. The order shows through clamping: a value of 250 that
// gains 10 and loses 30 ends at 225, but at 230 the other way round.
void ref_transparent(Grid &g, int n) {
  const int W = g.w, H = g.h;
  auto change = [&](int r, int c, int d) {
    // Shadow lines can fall off a thin picture: with n = 5 and 6 rows, n + 1 and n + 2 are rows 6
    // and 7, so such positions are skipped.
    if (g.inside(r, c)) add(g.at(r, c), d);
  };
  if (n < H - n) {
    for (int y = n; y < H - n; y++)
      for (int k = 0; k < n; k++) {
        // The left band brightens inward from 0 to 5(n - 1), while the right one goes from 5n down
        // to 5 at the outer edge.
        change(y, k, 5 * k);
        change(y, W - n + k, 5 * (n - k));
      }
    for (int y = n; y < H - n; y++) {
      // The two sides are not mirror images: the left shadow starts on the first column inside the
      // frame, but the right one starts at W - n, which is still part of the frame.
      change(y, n, -30), change(y, n + 1, -20), change(y, n + 2, -10);
      change(y, W - n, -30), change(y, W - n - 1, -20), change(y, W - n - 2, -10);
    }
  }
  for (int x = n; x < W - n; x++)
    for (int k = 0; k < n; k++) {
      change(k, x, 5 * k);
      change(H - n + k, x, 5 * (n - k));
    }
  for (int x = n; x < W - n; x++) {
    change(n, x, -30), change(n + 1, x, -20), change(n + 2, x, -10);
    change(H - n, x, -30), change(H - n - 1, x, -20), change(H - n - 2, x, -10);
  }
  // Each corner has its own slope, and the passes above leave these squares out. For n = 2 the
  // top-left one gets -10, -5, -5 and 0.
  for (int m = 0; m < n; m++)
    for (int e = 0; e < n; e++) {
      change(m, e, 5 * (m + e - n));
      change(m, W - n + e, 5 * (m - e));
      change(H - n + m, e, 5 * (e - m));
      change(H - n + m, W - n + e, 5 * (n - m - e));
    }
}

void ref_gradation(Grid &g, Rgb b) {
  const int n = std::max(g.w, g.h) / 50;
  if (n == 0) return;
  auto weight = [n](int i, int size) {
    // Where two bands overlap, the distance is taken from the top or left edge: with n = 4 and 5
    // rows, row 3 counts as 3 deep, not as 1 from the bottom.
    const int d = i < n ? i : size - 1 - i;
    return n == 1 ? 1.0 : 1 - d / static_cast<double>(n - 1);
  };
  auto blend = [&](Rgb &p, double w) {
    // Each blend cuts its result to an integer, and a corner pixel is blended twice, by row and
    // then by column. Two weights of 0.5 towards 0 take 100 to 50 and then to 25.
    for (int k = 0; k < 3; k++) p[k] = static_cast<int>(p[k] + (b[k] - p[k]) * w);
  };
  for (int r = 0; r < g.h; r++)
    for (int c = 0; c < g.w; c++) {
      if (r < n || r >= g.h - n) blend(g.at(r, c), weight(r, g.h));
      if (c < n || c >= g.w - n) blend(g.at(r, c), weight(c, g.w));
    }
}

// Positions are not checked, so the width n must not exceed either side. The thinnest pictures
// used, 200x5 and 5x200, have n = 4.
void ref_shade(Grid &g) {
  const int n = std::max(g.w, g.h) / 50;
  // Ring i runs from i to the far side less i, so the frame's corners are cut diagonally and a
  // pixel on the diagonal is changed by both loops. The rows are finished before the columns
  // start, which matters once a value clamps.
  for (int i = 0; i < n; i++)
    for (int c = i; c <= g.w - 1 - i; c++) {
      add(g.at(i, c), 50);
      add(g.at(g.h - 1 - i, c), -50);
    }
  for (int i = 0; i < n; i++)
    for (int r = i; r <= g.h - 1 - i; r++) {
      add(g.at(r, i), 50);
      add(g.at(r, g.w - 1 - i), -50);
    }
}

void ref_patterned(Grid &g, int (*pattern)(int, int), int a, Rgb b) {
  const int W = g.w, H = g.h;
  int px, py, mx, my;
  if (a >= 0) {
    // As many whole periods as fit inside a two-pixel margin are stretched to fill it, and the
    // rest goes to the margins. For 111 columns and a period of 50, f = 107 / 50 = 2, px = 107 / 2
    // = 53 and mx = (111 - 106) / 2 = 2. Each side must hold at least one period, or the next line
    // divides by zero.
    const int f = (W - 4) / a, gg = (H - 4) / a;
    px = (W - 4) / f, py = (H - 4) / gg;
    mx = (W - f * px) / 2, my = (H - gg * py) / 2;
  } else {
    px = py = -a, mx = my = 2;
  }
  auto paint = [&](int r, int c) {
    if (g.inside(r, c)) g.at(r, c) = b;
  };
  for (int k = 0; k < W - 2 * mx; k++) {
    for (int r = 0; r < my; r++) paint(r, mx + k), paint(H - 1 - r, mx + k);
    // One depth serves both edges, so the bottom band mirrors the top one.
    const int d = pattern(k, px);
    for (int r = 0; r < d; r++) paint(my + r, mx + k), paint(H - my - 1 - r, mx + k);
  }
  for (int k = 0; k < H - 2 * my; k++) {
    for (int c = 0; c < mx; c++) paint(my + k, c), paint(my + k, W - 1 - c);
    const int d = pattern(k, py);
    for (int c = 0; c < d; c++) paint(my + k, mx + c), paint(my + k, W - mx - 1 - c);
  }
  // The loops above start beyond the margin in their own direction, which leaves the four corner
  // blocks of the margin to be filled here.
  for (int r = 0; r < my; r++)
    for (int c = 0; c < mx; c++) paint(r, c), paint(r, W - 1 - c), paint(H - 1 - r, c), paint(H - 1 - r, W - 1 - c);
}

// The depth is 7 at the start and the middle of a period and 0 at its quarters, so the edge shows
// two arches per period.
int ref_ripple_1(int k, int p) { return static_cast<int>((1 - std::fabs(std::sin(k * 6.283185307179586 / p))) * 7.0); }
// One smooth wave per period, from 0 up to 14 in the middle.
int ref_ripple_2(int k, int p) { return static_cast<int>((1 - std::cos(k * 6.283185307179586 / p)) * 7.0); }
int ref_jagged(int k, int p) { return std::abs(static_cast<int>(5.0 - ((k % p) * 10) / static_cast<double>(p))); }

struct Shape {
  int w, h;
  bool alpha;
};

TEST_F(ArrangeTest, StripesMatchTheirRules) {
  const Shape shapes[] = {{3, 10, false}, {23, 17, true}, {64, 48, false}};
  for (const Shape &s : shapes) {
    Picture pb = noisy(s.w, s.h, 5, s.alpha);
    Grid want = grid_of(pb.get());
    run("Glassblock_horizontal", pb.get());
    ref_glassblock(want, true, 10, 50);
    EXPECT_TRUE(shows(pb.get(), want)) << "horizontal " << s.w << "x" << s.h;
    // The vertical pass works on the picture the horizontal one left, and the grid goes on in the
    // same way, so a first mismatch usually brings a second.
    run("Glassblock_vertical", pb.get());
    ref_glassblock(want, false, 10, 50);
    EXPECT_TRUE(shows(pb.get(), want)) << "vertical " << s.w << "x" << s.h;
  }
}

TEST_F(ArrangeTest, CorrugationDrawsItsGrainAndPhaseJumpsInTheRulesOrder) {
  // Starting both from the same phase shift and the same place in the random
  // sequence, the picture must match the rule value for value.
  const char *names[] = {"Corrugated_horizontal", "Corrugated_vertical", "Corrugated"};
  for (const char *name : names) {
    Picture pb = noisy(27, 13, 9, true);
    Grid want = grid_of(pb.get());
    srandom(4242);
    // Index 9 of a period of 10 is where the shift is drawn anew, so this call replaces whatever
    // shift earlier calls left behind. The reference makes the same call below, which also uses up
    // the same two random numbers.
    corrugated_pattern_drift(9, 10);
    run(name, pb.get());
    srandom(4242);
    RefDrift drift;
    drift(9, 10);
    const bool both = std::string(name) == "Corrugated";
    // Each pixel takes a random number, so the nesting of the loops is part of the rule: the
    // horizontal pass goes down one column after another, the vertical one along the rows. When
    // both run, the second continues with the same shift and sequence.
    if (both || std::string(name) == "Corrugated_horizontal")
      for (int c = 0; c < want.w; c++)
        for (int r = 0; r < want.h; r++) add(want.at(r, c), drift(r, 10));
    if (both || std::string(name) == "Corrugated_vertical")
      for (int r = 0; r < want.h; r++)
        for (int c = 0; c < want.w; c++) add(want.at(r, c), drift(c, 10));
    EXPECT_TRUE(shows(pb.get(), want)) << name;
  }
}

TEST_F(ArrangeTest, MosaicAndPuzzleMatchTheirRules) {
  const Shape shapes[] = {{45, 23, false}, {7, 3, true}, {52, 52, false}, {23, 61, true}};
  for (const Shape &s : shapes) {
    Picture pb = noisy(s.w, s.h, 11, s.alpha);
    Grid want = grid_of(pb.get());
    const Grid src = want;
    run("Mosaic", pb.get());
    // The sample is limited to the last row and column: of 23 rows, row 21 would sample 30 and
    // gets 22 instead, and a picture 7 pixels wide uses its column 6 throughout.
    for (int r = 0; r < s.h; r++)
      for (int c = 0; c < s.w; c++)
        want.at(r, c) = src.px[static_cast<size_t>(std::min(r / 20 * 20 + 10, s.h - 1)) * s.w +
                               std::min(c / 20 * 20 + 10, s.w - 1)];
    EXPECT_TRUE(shows(pb.get(), want)) << "Mosaic " << s.w << "x" << s.h;

    Picture pz = noisy(s.w, s.h, 12, s.alpha);
    Grid pwant = grid_of(pz.get());
    srandom(77);
    run("Puzzle", pz.get());
    // Seeding again lets the reference draw the same 25 numbers the operation has just used.
    srandom(77);
    ref_puzzle(pwant);
    EXPECT_TRUE(shows(pz.get(), pwant)) << "Puzzle " << s.w << "x" << s.h;
  }
}

TEST_F(ArrangeTest, SolidAndBevelledFramesMatchTheirRules) {
  const Shape shapes[] = {{100, 100, false}, {163, 57, true}, {60, 160, false}, {64, 48, true}, {150, 6, false}};
  for (const Shape &s : shapes) {
    const int n = std::max(s.w, s.h) / 50;
    Picture src = noisy(s.w, s.h, 21, s.alpha);
    struct Case {
      const char *name;
      void (*ref)(Grid &, int n);
    } cases[] = {
        {"Border Wooden-1", [](Grid &g, int n) { ref_wooden(g, n), ref_transparent(g, n); }},
        {"Border Transparent", ref_transparent},
        {"Border Wooden-2",
         [](Grid &g, int) {
           // Wooden-2 ignores the default width and lays five frames over one another, the widest
           // first, so that each narrower one covers only the outer part of the last. Widths that
           // do not fit are left out: a picture 6 pixels high gets only the frame of 5.
           for (int k = 25; k >= 5; k -= 5)
             if (k <= g.w && k <= g.h) ref_wooden(g, k), ref_transparent(g, k);
         }},
    };
    for (const Case &c : cases) {
      Picture pb = copy(src.get());
      Grid want = grid_of(pb.get());
      run(c.name, pb.get());
      // Without a width that fits, the expected picture is the unchanged one.
      if (n >= 1 && n <= s.w && n <= s.h) c.ref(want, n);
      EXPECT_TRUE(shows(pb.get(), want)) << c.name << " " << s.w << "x" << s.h;
    }
  }
}

TEST_F(ArrangeTest, GradationAndShadeMatchTheirRules) {
  get_border_property()->background = {30, 250, 140};
  // Default widths 3, 1, 2, 4 (wider than the picture is high), 1, and 4 again, where
  // the left and right bands overlap between the top and bottom ones.
  const Shape shapes[] = {{150, 40, false}, {50, 10, true}, {20, 120, false}, {200, 5, true}, {99, 99, false},
                          {5, 200, false}};
  for (const Shape &s : shapes) {
    Picture grad = noisy(s.w, s.h, 31, s.alpha);
    Grid want = grid_of(grad.get());
    run("Border Gradation", grad.get());
    ref_gradation(want, {30, 250, 140});
    EXPECT_TRUE(shows(grad.get(), want)) << "Gradation " << s.w << "x" << s.h;

    Picture shade = noisy(s.w, s.h, 32, s.alpha);
    Grid swant = grid_of(shade.get());
    run("Border Shade", shade.get());
    ref_shade(swant);
    EXPECT_TRUE(shows(shade.get(), swant)) << "Shade " << s.w << "x" << s.h;
  }
}

// The sizes include exact fits, such as 29 pixels, which hold one period of 25 between the
// margins, and others whose periods must stretch, such as 37 columns with three periods of 11.
TEST_F(ArrangeTest, PatternedFramesMatchTheirRules) {
  get_border_property()->background = {200, 10, 90};
  struct Case {
    const char *name;
    int (*pattern)(int, int);
    int period;
    int w, h;
  } cases[] = {
      {"Border Ripple-1", ref_ripple_1, 50, 160, 57}, {"Border Ripple-1", ref_ripple_1, 50, 111, 104},
      {"Border Ripple-2", ref_ripple_2, 40, 90, 50},  {"Border Ripple-2", ref_ripple_2, 40, 44, 131},
      {"Border Jagged-1", ref_jagged, 25, 83, 57},    {"Border Jagged-1", ref_jagged, 25, 29, 29},
      {"Border Jagged-2", ref_jagged, 10, 104, 104},  {"Border Jagged-2", ref_jagged, 10, 37, 23},
  };
  for (const Case &c : cases) {
    Picture pb = noisy(c.w, c.h, 41, c.w % 2 == 1);
    Grid want = grid_of(pb.get());
    run(c.name, pb.get());
    ref_patterned(want, c.pattern, c.period, {200, 10, 90});
    EXPECT_TRUE(shows(pb.get(), want)) << c.name << " " << c.w << "x" << c.h;
  }
}

TEST_F(ArrangeTest, EveryBorderChangesOnlyThePartsItNames) {
  // The window draws only these parts again after a border: a pixel changed outside
  // them would stay wrong on the screen. Sizes with a remainder to spread over the
  // margins, thin ones, and one too small for the patterned frames.
  const std::pair<int, int> sizes[] = {{401, 299}, {300, 47}, {61, 203}, {23, 19}};
  int borders = 0;
  for (const Operation *op : operation_list()) {
    // The search is held to position 0, which makes it a test for the prefix.
    if (std::string(op->name).rfind("Border ", 0) != 0) continue;
    borders++;
    ASSERT_NE(op->changed_parts, nullptr) << op->name;
    for (const auto &[w, h] : sizes) {
      Picture pb = noisy(w, h, 5, w % 2 == 0);
      Picture before = copy(pb.get());
      EXPECT_EQ(op->apply(pb.get(), nullptr), pb.get()) << op->name;
      std::vector<bool> named(static_cast<size_t>(w) * h, false);
      for (const ImageArea &a : op->changed_parts(w, h)) {
        // A part must lie within the picture before it is marked, since the loop below writes to
        // the vector without a check.
        ASSERT_TRUE(a.x >= 0 && a.y >= 0 && a.width > 0 && a.height > 0 && a.x + a.width <= w && a.y + a.height <= h)
            << op->name << " " << w << "x" << h << ": " << a.x << "," << a.y << " " << a.width << "x" << a.height;
        for (int r = a.y; r < a.y + a.height; r++)
          for (int c = a.x; c < a.x + a.width; c++) named[static_cast<size_t>(r) * w + c] = true;
      }
      int outside = 0, changed_outside = 0;
      for (int r = 0; r < h; r++)
        for (int c = 0; c < w; c++) {
          if (named[static_cast<size_t>(r) * w + c]) continue;
          outside++;
          // Whole pixels are compared, alpha included where there is one.
          if (std::memcmp(px(pb.get(), r, c), px(before.get(), r, c), gdk_pixbuf_get_n_channels(pb.get())) != 0)
            changed_outside++;
        }
      EXPECT_EQ(changed_outside, 0) << op->name << " " << w << "x" << h;
      // On a picture much larger than its frame the parts leave the middle out.
      if (w == 401) {
        EXPECT_GT(outside, w * h / 2) << op->name;
      }
    }
  }
  // The count shows that the prefix did match the borders. Adding or removing a border operation
  // means changing it.
  EXPECT_EQ(borders, 11);
}

TEST(EdgeBandParts, CutsTheBandsToThePictureAndLeavesOutEmptyOnes) {
  struct Case {
    // Here rows is the thickness of the top and bottom bands and columns that of the left and
    // right ones. The bands may overlap at the corners, too thick ones are cut to the picture, and
    // a thickness of zero or less gives no band.
    int w, h, rows, columns;
    std::vector<std::array<int, 4>> want;
  } cases[] = {
      {100, 50, 3, 4, {{0, 0, 100, 3}, {0, 47, 100, 3}, {0, 0, 4, 50}, {96, 0, 4, 50}}},
      {10, 6, 9, 20, {{0, 0, 10, 6}, {0, 0, 10, 6}, {0, 0, 10, 6}, {0, 0, 10, 6}}},
      {10, 6, 0, 2, {{0, 0, 2, 6}, {8, 0, 2, 6}}},
      {10, 6, -1, 0, {}},
      {0, 6, 3, 3, {}},
  };
  for (const Case &c : cases) {
    std::vector<std::array<int, 4>> got;
    // Plain arrays can be compared as a whole, so the order of the parts counts too: top, bottom,
    // left, right.
    for (const ImageArea &a : edge_band_parts(c.w, c.h, c.rows, c.columns)) got.push_back({a.x, a.y, a.width, a.height});
    EXPECT_EQ(got, c.want) << c.w << "x" << c.h << " " << c.rows << "/" << c.columns;
  }
}

}  // namespace
