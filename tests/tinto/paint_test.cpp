// Neighbourhood and painting filters on small pictures: the borders they leave, the
// flat-field behaviour of the rank filters, flood painting, random displacement, the
// stop request, and the recipes' special steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "neighbourhood.h"
#include "operations.h"
#include "paint_fixtures.h"
#include "paint_recipes.h"
#include "tone.h"

using namespace fixture;

namespace {

struct BorderCase {
  const char *name;
  void (*run)(GdkPixbuf *);
  int border;  // outer rows and columns left as they were
};

const BorderCase kBorderCases[] = {
    {"blur", [](GdkPixbuf *p) { blur(p); }, 2},
    {"softning", [](GdkPixbuf *p) { softning(p, nullptr); }, 1},
    {"enhance", [](GdkPixbuf *p) { enhance(p, 0.5); }, 1},
    {"edge_detect", [](GdkPixbuf *p) { edge_detect(p, false); }, 1},
    {"edge_detect inverted", [](GdkPixbuf *p) { edge_detect(p, true); }, 1},
    {"noise_reduction", [](GdkPixbuf *p) { noise_reduction(p, 3, nullptr); }, 1},
};

TEST(PaintTest, NeighbourhoodFiltersLeaveTheOuterRowsAndColumns) {
  for (const BorderCase &c : kBorderCases) {
    Picture src = noisy(12, 9);
    Picture pb = copy(src.get());
    c.run(pb.get());
    bool inner_changed = false;
    for (int r = 0; r < 9; r++)
      for (int col = 0; col < 12; col++) {
        const bool outer = r < c.border || r >= 9 - c.border || col < c.border || col >= 12 - c.border;
        if (outer)
          ASSERT_EQ(rgb(pb.get(), r, col), rgb(src.get(), r, col)) << c.name << " " << r << "," << col;
        else
          inner_changed |= rgb(pb.get(), r, col) != rgb(src.get(), r, col);
      }
    EXPECT_TRUE(inner_changed) << c.name;
    Picture tiny_src = noisy(2, 2);
    Picture tiny = copy(tiny_src.get());
    c.run(tiny.get());
    EXPECT_TRUE(same(tiny.get(), tiny_src.get())) << c.name;
  }
}

TEST(PaintTest, BlurIsTheFlooredMeanOfTheFiveByFiveSquare) {
  Picture src = noisy(9, 8);
  Picture pb = copy(src.get());
  blur(pb.get());
  for (int r = 2; r < 6; r++)
    for (int c = 2; c < 7; c++)
      for (int k = 0; k < 3; k++) {
        int sum = 0;
        for (int dr = -2; dr <= 2; dr++)
          for (int dc = -2; dc <= 2; dc++) sum += rgb(src.get(), r + dr, c + dc)[k];
        ASSERT_EQ(rgb(pb.get(), r, c)[k], sum / 25);
      }
}

TEST(PaintTest, SoftningIsTheMedianAndRemovesALoneWhitePixel) {
  Picture src = noisy(8, 7, 21);
  Picture pb = copy(src.get());
  softning(pb.get(), nullptr);
  for (int r = 1; r < 6; r++)
    for (int c = 1; c < 7; c++)
      for (int k = 0; k < 3; k++) {
        std::vector<int> v;
        for (int dr = -1; dr <= 1; dr++)
          for (int dc = -1; dc <= 1; dc++) v.push_back(rgb(src.get(), r + dr, c + dc)[k]);
        std::nth_element(v.begin(), v.begin() + 4, v.end());
        ASSERT_EQ(rgb(pb.get(), r, c)[k], v[4]);
      }
  Picture dot = make(5, 5, [](int r, int c) { return r == 2 && c == 2 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
  softning(dot.get(), nullptr);
  EXPECT_EQ(rgb(dot.get(), 2, 2), (Rgb{0, 0, 0}));
}

TEST(PaintTest, NoiseReductionFirstPassDarkensAFlatFieldByOne) {
  Picture pb = flat(6, 5, {100, 0, 255});
  noise_reduction(pb.get(), 1, nullptr);
  for (int r = 0; r < 5; r++)
    for (int c = 0; c < 6; c++) {
      const bool inner = r > 0 && r < 4 && c > 0 && c < 5;
      EXPECT_EQ(rgb(pb.get(), r, c), inner ? (Rgb{99, 0, 254}) : (Rgb{100, 0, 255}));
    }
}

TEST(PaintTest, NoiseReductionStopsAtTheRequestAndClearsIt) {
  // In a 402-wide picture the position 401 x row + column first reaches 100000 at
  // row 249, column 151, where the request is seen.
  Picture pb = flat(402, 300, {100, 100, 100});
  int stop = 1;
  OperationContext ctx;
  ctx.break_request = &stop;
  noise_reduction(pb.get(), 2, &ctx);
  EXPECT_EQ(stop, 0);
  // Rows before the check were done once; the last rows were never reached.
  EXPECT_EQ(rgb(pb.get(), 248, 10), (Rgb{99, 99, 99}));
  EXPECT_EQ(rgb(pb.get(), 249, 151), (Rgb{99, 99, 99}));
  EXPECT_EQ(rgb(pb.get(), 249, 152), (Rgb{100, 100, 100}));
  EXPECT_EQ(rgb(pb.get(), 290, 10), (Rgb{100, 100, 100}));
}

TEST(PaintTest, RecursivePaintKeepsTwoDistantColours) {
  Picture src = make(10, 6, [](int, int c) { return c < 5 ? Rgb{10, 10, 10} : Rgb{200, 60, 10}; });
  Picture pb = copy(src.get());
  recursive_paint(pb.get());
  EXPECT_TRUE(same(pb.get(), src.get()));
}

TEST(PaintTest, RecursivePaintFloodsSimilarColoursWithTheSeed) {
  Picture pb = noisy(8, 8);
  // Squeeze the noise into 100..115: within 32 of any seed, reachable within depth 100.
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) {
      Rgb v = rgb(pb.get(), r, c);
      set(pb.get(), r, c, {100 + v[0] % 16, 100 + v[1] % 16, 100 + v[2] % 16});
    }
  const Rgb seed = rgb(pb.get(), 0, 0);
  recursive_paint(pb.get());
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 8; c++) ASSERT_EQ(rgb(pb.get(), r, c), seed);
}

TEST(PaintTest, RecursivePaintStopsAtDepthOneHundredAndStartsAgainThere) {
  // One row: the fill from column 0 reaches depth 100 at column 99; column 100 is
  // refused, stays unvisited and seeds a fill of its own.
  Picture pb = make(150, 1, [](int, int c) { return Rgb{c / 8, c / 8, c / 8}; });
  recursive_paint(pb.get());
  for (int c = 0; c < 150; c++) {
    const int want = c < 100 ? 0 : 100 / 8;
    ASSERT_EQ(rgb(pb.get(), 0, c), (Rgb{want, want, want})) << c;
  }
}

TEST(PaintTest, PixelVibrationReachesAtMostItsDistance) {
  const int a = 2;
  Picture pb = make(40, 30, [](int r, int c) { return Rgb{r, c, 0}; });
  pixel_vibration(pb.get(), a);
  int moved = 0;
  for (int r = 0; r < 30; r++)
    for (int c = 0; c < 40; c++) {
      const Rgb v = rgb(pb.get(), r, c);
      ASSERT_GE(v[0], std::max(0, r - a));
      ASSERT_LE(v[0], std::min(29, r + a + 1));
      ASSERT_GE(v[1], std::max(0, c - a));
      ASSERT_LE(v[1], std::min(39, c + a + 1));
      moved += v[0] != r || v[1] != c;
    }
  EXPECT_GT(moved, 40 * 30 / 2);
}

TEST(PaintTest, AutoPaintOfAFlatPictureKeepsItAndTheStopRequestRestoresIt) {
  Picture pb = flat(40, 30, {50, 100, 150});
  auto_paint(pb.get(), nullptr);
  for (int r = 0; r < 30; r++)
    for (int c = 0; c < 40; c++) ASSERT_EQ(rgb(pb.get(), r, c), (Rgb{50, 100, 150})) << r << "," << c;

  Picture src = noisy(40, 30);
  Picture stopped = copy(src.get());
  int stop = 1;
  OperationContext ctx;
  ctx.break_request = &stop;
  auto_paint(stopped.get(), &ctx);
  EXPECT_TRUE(same(stopped.get(), src.get()));
  EXPECT_EQ(stop, 0);
}

TEST(PaintTest, EdgeAppendBumpDrawsABlackAndAGreyFrameLine) {
  Picture pb = flat(6, 6, {200, 200, 200});
  std::vector<guchar> edges(6 * 6 * 3, 255);
  edge_append_bump(pb.get(), edges.data());
  EXPECT_EQ(rgb(pb.get(), 0, 3), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(pb.get(), 5, 3), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(pb.get(), 1, 3), (Rgb{128, 128, 128}));
  EXPECT_EQ(rgb(pb.get(), 3, 4), (Rgb{128, 128, 128}));
  EXPECT_EQ(rgb(pb.get(), 2, 2), (Rgb{200, 200, 200}));
  // A dark edge value lightens the pixel up and to the left of it.
  Picture lit = flat(6, 6, {200, 100, 250});
  edges[(3 * 6 + 3) * 3 + 0] = 0;
  edges[(3 * 6 + 3) * 3 + 1] = 99;
  edge_append_bump(lit.get(), edges.data());
  EXPECT_EQ(rgb(lit.get(), 2, 2), (Rgb{255, 155, 250}));
}

TEST(PaintTest, OutlineThinningRemovesDotsAndKeepsLines) {
  Picture pb = make(20, 20, [](int r, int c) {
    return (r == 5 && c == 5) || r == 14 ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
  });
  outline_thinning(pb.get());
  EXPECT_EQ(rgb(pb.get(), 5, 5), (Rgb{255, 255, 255}));
  for (int c = 0; c < 20; c++) EXPECT_EQ(rgb(pb.get(), 14, c), (Rgb{0, 0, 0})) << c;
}

TEST(PaintTest, PosterFullStrengthKeepsBlackAndTheRecipeGreysIt) {
  Picture pb = make(3, 1, [](int, int c) { return c == 0 ? Rgb{0, 0, 0} : c == 1 ? Rgb{1, 1, 1} : Rgb{30, 40, 0}; });
  poster_full_strength(pb.get());
  EXPECT_EQ(rgb(pb.get(), 0, 0), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb(pb.get(), 0, 1), (Rgb{147, 147, 147}));
  EXPECT_EQ(rgb(pb.get(), 0, 2), (Rgb{153, 204, 0}));
  // The recipe ends by painting the pixels that were dark in the original (64, 64, 64).
  Picture poster = make(12, 12, [](int r, int) { return r < 6 ? Rgb{0, 0, 0} : Rgb{200, 120, 40}; });
  const Operation *op = operation_find(Dispatcher::Filter, "Poster");
  ASSERT_NE(op, nullptr);
  op->apply(poster.get(), nullptr);
  EXPECT_EQ(rgb(poster.get(), 2, 5), (Rgb{64, 64, 64}));
}

TEST(PaintTest, CocktailsChainTheirFilters) {
  const Cocktail *flora = cocktail_find("Flora");
  ASSERT_NE(flora, nullptr);
  EXPECT_EQ(flora->count, 7u);
  for (const char *name : {"Alice", "Becky", "Elly", "Flora"}) {
    const Cocktail *c = cocktail_find(name);
    ASSERT_NE(c, nullptr) << name;
    for (size_t i = 0; i < c->count; i++)
      EXPECT_NE(operation_find(Dispatcher::Filter, c->steps[i].filter), nullptr) << c->steps[i].filter;
  }
  EXPECT_EQ(cocktail_find("Zoe"), nullptr);
  // Outside the window a cocktail is its filters in turn.
  Picture a = noisy(16, 12), b = copy(a.get());
  operation_find(Dispatcher::Cocktail, "Becky")->apply(a.get(), nullptr);
  for (const char *f : {"Impulse", "Monotonic", "Autumn Leaves", "Pow-Contrast-On"})
    operation_find(Dispatcher::Filter, f)->apply(b.get(), nullptr);
  EXPECT_TRUE(same(a.get(), b.get()));
}

}  // namespace

// Presses "Escape" at the first progress report and counts the reports after it.
struct EscapeOnce {
  int stop = 0;
  bool pressed = false;
  int reports_after = 0;
  static void progress(OperationContext *ctx, GdkPixbuf *, double) {
    auto *e = static_cast<EscapeOnce *>(ctx->user_data);
    if (e->pressed) {
      e->reports_after++;
    } else {
      e->pressed = true;
      e->stop = 1;
    }
  }
};

TEST(PaintTest, OneStopRequestEndsAWholeRecipeOrCocktail) {
  // Each of these has several building blocks that look at the stop request; run
  // through, each would report progress dozens of times on this picture.
  for (const char *name : {"Watercolor", "Noise Reduction", "Sketch", "Oilify", "Flora", "Elly"}) {
    Picture pb = noisy(402, 300);
    EscapeOnce e;
    OperationContext ctx;
    ctx.break_request = &e.stop;
    ctx.progress = EscapeOnce::progress;
    ctx.user_data = &e;
    const Operation *op = operation_find(name);
    ASSERT_NE(op, nullptr) << name;
    op->apply(pb.get(), &ctx);
    EXPECT_TRUE(e.pressed) << name;
    EXPECT_EQ(e.stop, 0) << name << ": the request is used up";
    EXPECT_TRUE(ctx.stopped) << name;
    // Only the recipe's own meter steps remain after the stop.
    EXPECT_LE(e.reports_after, 12) << name;
  }
}
