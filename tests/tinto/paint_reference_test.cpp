// Each neighbourhood and painting building block against a plain, pixel-by-pixel
// computation of what it must give, on small pictures with and without alpha. The
// expected pictures are worked out here directly from the pixels (recursively where
// the operation is described recursively), not by the block's own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "neighbourhood.h"
#include "operations.h"
#include "paint_fixtures.h"
#include "paint_recipes.h"
#include "textize.h"
#include "tone.h"

using namespace fixture;

namespace {

// The RGB values of a picture, indexed [row][col][channel], for the expected side.
using Grid = std::vector<std::vector<Rgb>>;

// Holds each channel as an int, so the sums and products on the expected side can't wrap as bytes
// would. Alpha is dropped, and later in-place work on the picture does not reach the grid.
Grid grid_of(GdkPixbuf *pb) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  Grid g(h, std::vector<Rgb>(w));
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) g[r][c] = rgb(pb, r, c);
  return g;
}

// A packed RGB copy (the snapshot layout the blocks take for E and O).
std::vector<guchar> packed_of(GdkPixbuf *pb) {
  // Neither row padding nor alpha goes in, so channel k of pixel (r, c) is byte (r * width + c) *
  // 3 + k. In a picture 9 wide, channel 1 of pixel (2, 4) is byte (18 + 4) * 3 + 1 = 67.
  // put_back() and mix() rely on this index.
  std::vector<guchar> out;
  for (const auto &row : grid_of(pb))
    for (const Rgb &p : row)
      for (int k = 0; k < 3; k++) out.push_back(static_cast<guchar>(p[k]));
  return out;
}

// Compares the picture with the expected RGB values and checks the alpha channel
// kept its fixture value.
void expect_picture(GdkPixbuf *pb, const Grid &want, const std::string &what) {
  // A failed ASSERT leaves only this helper: the first wrong pixel ends the comparison of this
  // picture and the calling test goes on with its next one.
  ASSERT_EQ(gdk_pixbuf_get_height(pb), static_cast<int>(want.size())) << what;
  const bool alpha = gdk_pixbuf_get_has_alpha(pb);
  for (size_t r = 0; r < want.size(); r++)
    for (size_t c = 0; c < want[r].size(); c++) {
      ASSERT_EQ(rgb(pb, r, c), want[r][c]) << what << " at " << r << "," << c;
      if (alpha) {
        ASSERT_EQ(px(pb, r, c)[3], 200) << what << " alpha at " << r << "," << c;
      }
    }
}

// Blocky colours with noise: regions of similar colours with sharp edges between
// them, so that fills, dabs and rank steps meet both kinds of neighbour.
Picture patchy(int w, int h, unsigned seed, bool alpha) {
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) & 0x7fff);
  };
  // Sixty-four base colours, drawn before any pixel, so the noise continues the same sequence and
  // a seed fixes the whole picture.
  std::vector<Rgb> base(64);
  for (Rgb &b : base) b = {next() % 256, next() % 256, next() % 256};
  return make(
      w, h,
      [&](int r, int c) {
        // Patches are 4 rows by 5 columns: pixel (5, 12) takes entry 1 * 8 + 2 = 10. From column
        // 40 on the index runs into the colours of the next band of patches, so (0, 40) and (4, 0)
        // share entry 8.
        const Rgb &b = base[(r / 4 * 8 + c / 5) % 64];
        Rgb p;
        // The noise runs from -20 to 20; clamping keeps a base of 250 plus 15 at 255 instead of
        // wrapping to a dark value.
        for (int k = 0; k < 3; k++) p[k] = std::clamp(b[k] + next() % 41 - 20, 0, 255);
        return p;
      },
      alpha);
}

struct Shape {
  int w, h;
  bool alpha;
};
// 3x3 has a single interior pixel. 1x6 and 31x2 have none, so a block that works on the interior
// must leave them as they were.
const Shape kShapes[] = {{9, 7, false}, {13, 11, true}, {3, 3, false}, {1, 6, true}, {31, 2, false}};

std::string label(const char *block, const Shape &s) {
  return std::string(block) + " " + std::to_string(s.w) + "x" + std::to_string(s.h) + (s.alpha ? " alpha" : "");
}

// --- noise_reduction, edge_detect -------------------------------------------------

Grid noise_reduction_expected(Grid g, int passes) {
  // Signed sizes matter here: for a width of 1, w - 2 is -1 and the column loop is empty, where an
  // unsigned value would wrap to a huge bound.
  const int h = g.size(), w = g[0].size();
  for (int pass = 0; pass < passes; pass++) {
    // A fresh snapshot for each pass: every neighbour is read as the previous pass left it,
    // whatever has already been changed in this one.
    const Grid s = g;
    for (int r = 1; r <= h - 2; r++)
      for (int c = 1; c <= w - 2; c++)
        for (int k = 0; k < 3; k++) {
          const int v = s[r][c][k];
          int above = 0;
          for (int dr = -1; dr <= 1; dr++)
            for (int dc = -1; dc <= 1; dc++)
              if ((dr || dc) && s[r + dr][c + dc][k] > v) above++;
          // Up to two greater neighbours lower the value by one, four or more raise it by one, and
          // exactly three leave it alone. Equal neighbours don't count, so a flat 128 has none
          // above and becomes 127 in one pass.
          if (above <= 2)
            g[r][c][k] = v == 0 ? 0 : v - 1;
          else if (above >= 4)
            g[r][c][k] = v == 255 ? 255 : v + 1;
        }
  }
  return g;
}

Grid edge_detect_expected(Grid g, bool invert) {
  // Sums are read from the copy, and the one-pixel border keeps its source colours, inverted or
  // not.
  const Grid s = g;
  const int h = g.size(), w = g[0].size();
  for (int r = 1; r <= h - 2; r++)
    for (int c = 1; c <= w - 2; c++)
      for (int k = 0; k < 3; k++) {
        int sum = 0;
        for (int dr = -1; dr <= 1; dr++)
          for (int dc = -1; dc <= 1; dc++)
            if (dr || dc) sum += s[r + dr][c + dc][k];
        // A centre of 100 among eight neighbours of 90 gives 800 - 720 = 80, or 175 inverted. A
        // flat area gives 0, or 255 inverted.
        const int e = std::clamp(8 * s[r][c][k] - sum, 0, 255);
        g[r][c][k] = invert ? 255 - e : e;
      }
  return g;
}

TEST(PaintReferenceTest, NoiseReductionCountsTheNeighboursAbove) {
  for (const Shape &s : kShapes) {
    Picture pb = patchy(s.w, s.h, 3, s.alpha);
    // The expected grid has to be built before the block runs, because the block overwrites the
    // picture it is given.
    const Grid want = noise_reduction_expected(grid_of(pb.get()), 3);
    noise_reduction(pb.get(), 3, nullptr);
    expect_picture(pb.get(), want, label("noise_reduction", s));
  }
  // Flat runs and the two ends of the range: 0 stays 0, 255 stays 255.
  Picture extremes = make(8, 6, [](int r, int c) { return (r + c) % 3 ? Rgb{0, 255, 128} : Rgb{255, 0, 127}; });
  const Grid want = noise_reduction_expected(grid_of(extremes.get()), 2);
  noise_reduction(extremes.get(), 2, nullptr);
  expect_picture(extremes.get(), want, "noise_reduction extremes");
  // A row long enough for the blocks of the fast path and its short tail.
  Picture wide = patchy(70, 5, 9, true);
  const Grid want_wide = noise_reduction_expected(grid_of(wide.get()), 1);
  noise_reduction(wide.get(), 1, nullptr);
  expect_picture(wide.get(), want_wide, "noise_reduction 70x5");
}

TEST(PaintReferenceTest, EdgeDetectIsEightTimesTheCentreLessItsNeighbours) {
  for (bool invert : {false, true})
    for (const Shape &s : kShapes) {
      Picture pb = patchy(s.w, s.h, 5, s.alpha);
      const Grid want = edge_detect_expected(grid_of(pb.get()), invert);
      edge_detect(pb.get(), invert);
      expect_picture(pb.get(), want, label(invert ? "edge_detect inverted" : "edge_detect", s));
    }
}

TEST(PaintReferenceTest, SoftningOnRowsLongerThanItsBlocks) {
  Picture pb = patchy(45, 6, 17, true);
  Grid want = grid_of(pb.get());
  const Grid s = want;
  for (int r = 1; r <= 4; r++)
    for (int c = 1; c <= 43; c++)
      for (int k = 0; k < 3; k++) {
        std::vector<int> v;
        for (int dr = -1; dr <= 1; dr++)
          for (int dc = -1; dc <= 1; dc++) v.push_back(s[r + dr][c + dc][k]);
        std::sort(v.begin(), v.end());
        // The fifth smallest of the nine values, centre included, is the median. It is taken per
        // channel and read from the copy, so earlier results don't feed into later ones.
        want[r][c][k] = v[4];
      }
  softning(pb.get(), nullptr);
  expect_picture(pb.get(), want, "softning 45x6");
}

// --- pixel_vibration ----------------------------------------------------------------

TEST(PaintReferenceTest, PixelVibrationDrawsRowThenColumnForEveryPixel) {
  for (int a : {1, 5}) {
    for (const Shape &s : kShapes) {
      Picture pb = patchy(s.w, s.h, 11, s.alpha);
      const Grid src = grid_of(pb.get());
      Grid want = src;
      // Both sides start from the same seed, so they agree only if the block draws the same count
      // of numbers in the same order, two for each pixel even where clamping makes one of them
      // irrelevant.
      srandom(1234);
      for (int r = 0; r < s.h; r++)
        for (int c = 0; c < s.w; c++) {
          const long long r1 = random();
          const long long r2 = random();
          // The draw is scaled to 0..2a+1 and shifted by -a. With a = 5, row 3 and a draw at half
          // range this is 3 + 5.5 - 5 = 3.5, cut to row 3. The largest draw lands a + 1 away, and
          // clamping holds that and the picture's edges in range. The long long type keeps the
          // product from overflowing where long has 32 bits.
          const int sr = std::clamp(static_cast<int>(r + r1 * (2 * a + 1) / 2147483647.0 - a), 0, s.h - 1);
          const int sc = std::clamp(static_cast<int>(c + r2 * (2 * a + 1) / 2147483647.0 - a), 0, s.w - 1);
          want[r][c] = src[sr][sc];
        }
      srandom(1234);
      pixel_vibration(pb.get(), a);
      expect_picture(pb.get(), want, label("pixel_vibration", s) + " a=" + std::to_string(a));
    }
  }
}

// --- recursive_paint ---------------------------------------------------------------

struct FloodExpected {
  // g must stay declared before h and w: members are initialised in declaration order, and both
  // sizes are read from the filled g.
  Grid g;
  std::vector<std::vector<bool>> visited;
  Rgb seed;
  int h, w;

  // The fill step exactly as described, by recursion (the fixtures keep it shallow).
  void fill(int r, int c, int depth) {
    // Visited marks last across all seeds. Only visited pixels are repainted and they return here,
    // so the colour test below always sees a pixel's starting colour. A difference of 32 is still
    // filled, 33 is not.
    if (r < 0 || r >= h || c < 0 || c >= w || visited[r][c]) return;
    for (int k = 0; k < 3; k++)
      if (std::abs(g[r][c][k] - seed[k]) > 32) return;
    depth++;
    // The seed pixel has depth 1, so a chain can hold 100 pixels. The 101st returns before it is
    // marked, which leaves it free for another branch or a later seed.
    if (depth > 100) return;
    visited[r][c] = true;
    fill(r - 1, c - 1, depth);
    fill(r - 1, c, depth);
    fill(r - 1, c + 1, depth);
    fill(r, c - 1, depth);
    fill(r, c + 1, depth);
    fill(r + 1, c - 1, depth);
    fill(r + 1, c, depth);
    fill(r + 1, c + 1, depth);
    g[r][c] = seed;
  }

  explicit FloodExpected(Grid start) : g(std::move(start)), h(g.size()), w(g[0].size()) {
    visited.assign(h, std::vector<bool>(w, false));
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) {
        // An unvisited seed always fills at least itself, as its difference is 0. For a visited
        // one the fill returns at once and the pixel keeps its colour.
        seed = g[r][c];
        fill(r, c, 0);
      }
  }
};

TEST(PaintReferenceTest, RecursivePaintFollowsTheRecursiveFill) {
  for (const Shape &s : kShapes) {
    Picture pb = patchy(s.w, s.h, 13, s.alpha);
    const FloodExpected want(grid_of(pb.get()));
    recursive_paint(pb.get());
    expect_picture(pb.get(), want.g, label("recursive_paint", s));
  }
  // Large fields of close colours (and a far block in them): the fills meet the depth
  // limit, leave pixels unvisited for later seeds and compare those seeds' fills with
  // colours already painted.
  for (bool alpha : {false, true}) {
    // Channels of the field span at most 30, within the limit of 32, so any two of its pixels
    // match. The red block is at least 120 away in red, and its 9 x 14 = 126 pixels are more than
    // one chain can hold.
    Picture gradient = make(
        60, 45,
        [](int r, int c) {
          if (r > 20 && r < 30 && c > 10 && c < 25) return Rgb{250, 10, 10};
          return Rgb{100 + (r * 7 + c * 3) % 31, 90 + (r * c) % 25, 60 + (c * 11) % 29};
        },
        alpha);
    const FloodExpected want(grid_of(gradient.get()));
    recursive_paint(gradient.get());
    expect_picture(gradient.get(), want.g, alpha ? "recursive_paint gradient alpha" : "recursive_paint gradient");
  }
}

// --- auto_paint ---------------------------------------------------------------------

Grid auto_paint_expected(const Grid &o) {
  const int h = o.size(), w = o[0].size();
  // Dabs go on top of the edge picture, but their colours and comparisons come from the source o,
  // so earlier dabs don't influence later ones except by being painted over. Row 0 and column 0
  // receive no dab and keep the source colours of the edge picture's border.
  Grid g = edge_detect_expected(o, false);
  for (int r = 1; r <= 400; r++)
    for (int s = 1; s <= 400; s++) {
      // Dividing by 401 keeps the centres inside: for a width of 40, s = 1 gives column 0 and s =
      // 400 gives 16000 / 401 = 39. Small pictures use the same centre many times; a width of 430
      // skips some columns.
      const int cx = s * w / 401, cy = h * r / 401;
      const Rgb dab = o[cy][cx];
      auto differs = [&](int row, int x) {
        for (int k = 0; k < 3; k++)
          if (std::abs(o[row][x][k] - dab[k]) > 25) return true;
        return false;
      };
      // One row of the dab; false when a run's first pixel differs (the vertical
      // extent ends after this row).
      auto paint_row = [&](int row) {
        bool go_on = true;
        // The left run includes the centre and paints at most ten pixels, cx down to cx - 9,
        // stopping short of column 0. A difference ends it early, but only one at the centre
        // itself ends the vertical extent.
        if (cx != 0) {
          int x = cx;
          while (true) {
            if (differs(row, x)) {
              if (x == cx) go_on = false;
              break;
            }
            if (x == cx - 10) break;
            g[row][x] = dab;
            x--;
            if (x == 0) break;
          }
        }
        // The right run paints at most nine pixels, cx + 1 to cx + 9. It runs even when the left
        // one failed at its first pixel, so the last row of a dab can still be painted on one
        // side.
        if (cx + 1 < w) {
          int x = cx + 1;
          while (true) {
            if (differs(row, x)) {
              if (x == cx + 1) go_on = false;
              break;
            }
            if (x == cx + 10) break;
            g[row][x] = dab;
            x++;
            if (x == w) break;
          }
        }
        return go_on;
      };
      if (cy != 0) {
        // Upwards the dab covers at most eleven rows, starting with the centre row; the loop below
        // covers at most eleven more, starting just under it. Each direction stops by itself.
        int row = cy;
        for (int n = 0; n < 11; n++, row--) {
          if (row == 0) break;
          if (!paint_row(row)) break;
        }
      }
      for (int row = cy + 1; row <= cy + 11 && row < h; row++)
        if (!paint_row(row)) break;
    }
  return g;
}

TEST(PaintReferenceTest, AutoPaintPaintsItsDabsOverTheEdges) {
  // The 430-wide shape has more columns than the 400 dab positions across; the narrow ones leave
  // out one of the runs or most of the rows.
  const Shape shapes[] = {{9, 7, false}, {40, 30, true}, {1, 6, false}, {31, 2, true}, {430, 3, false}};
  for (const Shape &s : shapes) {
    Picture pb = patchy(s.w, s.h, 19, s.alpha);
    const Grid want = auto_paint_expected(grid_of(pb.get()));
    auto_paint(pb.get(), nullptr);
    expect_picture(pb.get(), want, label("auto_paint", s));
  }
}

// --- edge_append, edge_append_bump, save_black_area ------------------------------------

TEST(PaintReferenceTest, EdgeOverlaysAndTheDarkAreaFollowTheEdgePicture) {
  for (const Shape &s : kShapes) {
    Picture pb = patchy(s.w, s.h, 23, s.alpha);
    Picture edges_pic = patchy(s.w, s.h, 29, false);
    const std::vector<guchar> edges = packed_of(edges_pic.get());
    const Grid e = grid_of(edges_pic.get());
    const Grid src = grid_of(pb.get());

    Grid want = src;
    // The product is scaled by 255.0 and cut, not rounded: 200 * 100 / 255 = 78.4 gives 78.
    for (int r = 0; r < s.h; r++)
      for (int c = 0; c < s.w; c++)
        for (int k = 0; k < 3; k++) want[r][c][k] = static_cast<int>(src[r][c][k] * e[r][c][k] / 255.0);
    Picture appended = copy(pb.get());
    edge_append(appended.get(), edges.data());
    expect_picture(appended.get(), want, label("edge_append", s));

    want = src;
    // A dark edge value, 99 or less, lightens the same channel of the pixel up and to the left by
    // 55. The test against 201 stops at 255: 200 becomes 255, and 201 would pass it.
    for (int r = 1; r <= s.h - 1; r++)
      for (int c = 1; c <= s.w - 1; c++)
        for (int k = 0; k < 3; k++)
          if (e[r][c][k] <= 99) {
            int &v = want[r - 1][c - 1][k];
            v = v < 201 ? v + 55 : 255;
          }
    // This must follow the lightening, since it multiplies the lightened values, now by the edge
    // value up and to the left. The quotient is formed first: with the cut to int, another order
    // of the floating-point steps could give a result one off.
    for (int r = 1; r <= s.h - 1; r++)
      for (int c = 1; c <= s.w - 1; c++)
        for (int k = 0; k < 3; k++) want[r][c][k] = static_cast<int>(want[r][c][k] * (e[r - 1][c - 1][k] / 255.0));
    auto frame = [&](int r, int c, int v) {
      if (r >= 0 && r < s.h && c >= 0 && c < s.w) want[r][c] = {v, v, v};
    };
    for (int r = 0; r < s.h; r++) {
      frame(r, 0, 0);
      frame(r, s.w - 1, 0);
      frame(r, 1, 128);
      frame(r, s.w - 2, 128);
    }
    // The row frames go on after the column frames and win where they cross: in the 9x7 picture
    // (0, 1) ends black but (1, 0) ends grey. With a height of 2, row h - 2 is row 0, so the 31x2
    // picture ends entirely at 128.
    for (int c = 0; c < s.w; c++) {
      frame(0, c, 0);
      frame(s.h - 1, c, 0);
      frame(1, c, 128);
      frame(s.h - 2, c, 128);
    }
    Picture bumped = copy(pb.get());
    edge_append_bump(bumped.get(), edges.data());
    expect_picture(bumped.get(), want, label("edge_append_bump", s));

    want = src;
    // The strict test needs all three edge channels under 120; one channel of 120 keeps the pixel.
    for (int r = 0; r < s.h; r++)
      for (int c = 0; c < s.w; c++)
        if (e[r][c][0] < 120 && e[r][c][1] < 120 && e[r][c][2] < 120) want[r][c] = {64, 64, 64};
    Picture saved = copy(pb.get());
    save_black_area(saved.get(), 120, 64, edges.data());
    expect_picture(saved.get(), want, label("save_black_area", s));
  }
}

// --- the thinning of outline ----------------------------------------------------------

TEST(PaintReferenceTest, OutlineThinningWhitensRingsInPlace) {
  for (unsigned seed : {31u, 37u, 41u}) {
    // Sparse black specks and short strokes on white.
    unsigned s = seed;
    auto next = [&s] {
      s = s * 1103515245u + 12345u;
      return static_cast<int>((s >> 16) & 0x7fff);
    };
    Picture pb = make(24, 19, [&](int, int) { return next() % 9 == 0 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
    Grid g = grid_of(pb.get());
    const int h = g.size(), w = g[0].size();
    // Ring k is the square of pixels at distance k: 8, 16 and 24 pixels for k = 1, 2 and 3. Red
    // alone is enough because the picture holds only black and white.
    auto ring_white = [&](int r, int c, int k) {
      for (int dr = -k; dr <= k; dr++)
        for (int dc = -k; dc <= k; dc++)
          if (std::max(std::abs(dr), std::abs(dc)) == k && g[r + dr][c + dc][0] != 255) return false;
      return true;
    };
    auto whiten_ring = [&](int r, int c, int k) {
      for (int dr = -k; dr <= k; dr++)
        for (int dc = -k; dc <= k; dc++)
          if (std::max(std::abs(dr), std::abs(dc)) == k) g[r + dr][c + dc] = {255, 255, 255};
    };
    // The margin of three keeps ring 3 inside the picture. There is no snapshot: whitened pixels
    // count as white for the next test and for later centres, so the scan order is part of the
    // result.
    for (int r = 3; r <= h - 4; r++)
      for (int c = 3; c <= w - 4; c++) {
        if (ring_white(r, c, 1)) g[r][c] = {255, 255, 255};
        // A white ring 2 clears ring 1 but leaves the centre, so a short stroke shrinks to a
        // point. The point goes too if ring 3 is white.
        if (ring_white(r, c, 2)) whiten_ring(r, c, 1);
        if (ring_white(r, c, 3)) {
          whiten_ring(r, c, 2);
          whiten_ring(r, c, 1);
          g[r][c] = {255, 255, 255};
        }
      }
    outline_thinning(pb.get());
    expect_picture(pb.get(), g, "outline thinning seed " + std::to_string(seed));
  }
}

// --- the PostScript path walk --------------------------------------------------------

struct PathsExpected {
  // A reference, read only while the constructor runs. The test passes a temporary grid, so after
  // construction only `out` may be used.
  const Grid &g;
  int h, w;
  std::vector<std::vector<bool>> visited;
  std::string out;
  // suspend counts the steps since the current start (ox, oy); a and b are the control points
  // picked up at steps 10 and 20.
  int ox = 0, oy = 0, ax = 0, ay = 0, bx = 0, by = 0, suspend = 0;

  void curve(int x1, int y1, int x2, int y2, int x, int y) {
    out += std::to_string(ox) + " " + std::to_string(oy) + " M " + std::to_string(x1) + " " + std::to_string(y1) +
           " " + std::to_string(x2) + " " + std::to_string(y2) + " " + std::to_string(x) + " " +
           std::to_string(y) + " curveto S\n";
  }

  // The path step exactly as described, by recursion.
  int search(int row, int col) {
    // Returns 1 when the pixel was taken and 0 when it is outside, visited or not black.
    if (row < 0 || row >= h || col < 0 || col >= w || visited[row][col] || g[row][col][0] != 0) return 0;
    visited[row][col] = true;
    // PostScript counts y upwards from the bottom: in a picture 20 high, row 0 becomes y = 19.
    const int x = col, y = h - row - 1;
    if (suspend == 0) {
      ox = x, oy = y;
    } else if (suspend == 10) {
      ax = x, ay = y;
    } else if (suspend == 20) {
      bx = x, by = y;
    } else if (suspend == 30) {
      // In a walk of 45 pixels numbered from 0, pixels 10 and 20 become control points and pixel
      // 30 closes the curve and starts the next. Pixel 40 is the new a, and the walk ends at pixel
      // 44 with suspend at 15, which gives a curve using a twice.
      curve(ax, ay, bx, by, x, y);
      ox = x, oy = y;
      suspend = 0;
    }
    suspend++;
    const int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1}, dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
    // The first neighbour that is taken ends the search here, so a walk never branches. Neighbours
    // it passes by stay unvisited for later starts.
    for (int k = 0; k < 8; k++)
      if (search(row + dr[k], col + dc[k])) return 1;
    // suspend has already been raised for the last pixel. Above 20 both control points belong to
    // this piece, from 11 to 20 only a does, and up to 10 neither does, so a straight line is
    // written. A lone pixel gives a line from itself to itself.
    if (suspend > 20)
      curve(ax, ay, bx, by, x, y);
    else if (suspend <= 10)
      out += std::to_string(ox) + " " + std::to_string(oy) + " M " + std::to_string(x) + " " + std::to_string(y) +
             " D S\n";
    else
      curve(ax, ay, ax, ay, x, y);
    suspend = 0;
    return 1;
  }

  explicit PathsExpected(const Grid &grid) : g(grid), h(grid.size()), w(grid[0].size()) {
    visited.assign(h, std::vector<bool>(w, false));
    const int n = w * h;
    std::vector<int> order(n);
    for (int i = 0; i < n; i++) order[i] = i;
    for (int i = 0; i < n; i++) {
      // The partner is drawn from the whole range for each i, one random() call apiece, and the
      // expected text depends on exactly this shuffle. The largest draw gives j == n, which would
      // be past the end.
      int j = static_cast<int>(random() / 2147483647.0 * n);
      if (j == n) j = n - 1;
      std::swap(order[i], order[j]);
    }
    out = "0 G\n2 W\n";
    for (int p : order) search(p / w, p % w);
    out += "showpage\n";
  }
};

TEST(PaintReferenceTest, PostScriptPathsFollowTheRecursiveWalkFromShuffledStarts) {
  const Shape shapes[] = {{30, 20, false}, {17, 23, true}, {1, 40, false}, {64, 1, false}};
  bool curves = false;
  for (const Shape &s : shapes) {
    unsigned seed = static_cast<unsigned>(s.w * 7 + s.h);
    auto next = [&seed] {
      seed = seed * 1103515245u + 12345u;
      return static_cast<int>((seed >> 16) & 0x7fff);
    };
    // Mostly black, so the walks are long enough for curves of 30 steps.
    Picture pb = make(s.w, s.h, [&](int, int) { return next() % 4 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; }, s.alpha);
    srandom(99);
    const PathsExpected want(grid_of(pb.get()));
    srandom(99);
    const std::string ps = textize_postscript(pb.get(), "p.png");
    // Whatever comes before the first "0 G" line is left out of the comparison; from there to the
    // end the text must match exactly.
    const size_t body = ps.find("0 G\n");
    ASSERT_NE(body, std::string::npos);
    EXPECT_EQ(ps.substr(body), want.out) << label("paths", s);
    curves |= want.out.find("curveto") != std::string::npos;
  }
  EXPECT_TRUE(curves) << "the fixtures must give walks of more than 10 steps";
}

// --- text sampling --------------------------------------------------------------------

TEST(PaintReferenceTest, TextSamplingTakesEverySecondSampleRow) {
  const Shape shapes[] = {{79, 79, false}, {20, 50, true}, {160, 90, false}, {3, 7, false}, {200, 3, true}};
  for (const Shape &s : shapes) {
    Picture pb = patchy(s.w, s.h, 43, s.alpha);
    const Grid g = grid_of(pb.get());
    // For 160x90 this is 79 / 160 * 90 = 44.4, cut to 44, with a step of about 2.05 source pixels.
    // Every second i is used, so 22 lines of 79 characters come out.
    const int count = static_cast<int>(79.0 / s.w * s.h);
    const double t = static_cast<double>(s.h) / count;
    std::string want;
    for (int i = 0; i < count; i += 2) {
      for (int k = 0; k < 79; k++) {
        // The column uses the step worked out from the height, which can overrun: for 200x3 the
        // step is 3, and k = 67 would give column 201, held at 199.
        const int col = std::min(static_cast<int>(k * t), s.w - 1);
        const Rgb &p = g.at(static_cast<int>(i * t)).at(col);
        // The channel sum runs from 0 to 765, so the index is 0 to 7: black gives "@" and white
        // gives the space.
        want += "@*%O+-. "[(p[0] + p[1] + p[2]) / 96];
      }
      want += "\n";
    }
    EXPECT_EQ(textize_text(pb.get()), want) << label("textize", s);
  }
}

// --- the recipes --------------------------------------------------------------------
// Each recipe written out step by step from its description, with the per-pixel
// steps that only recipes have (the halving mix, the level table of "Cartoon", the
// full-strength scaling, the bright-area cap of `crayon`) done here on the grid.

using Packed = std::vector<guchar>;

void put_back(GdkPixbuf *pb, const Packed &snap) {
  for (int r = 0; r < gdk_pixbuf_get_height(pb); r++)
    for (int c = 0; c < gdk_pixbuf_get_width(pb); c++) {
      const guchar *q = &snap[(static_cast<size_t>(r) * gdk_pixbuf_get_width(pb) + c) * 3];
      set(pb, r, c, {q[0], q[1], q[2]});
    }
}

// Every channel c of the picture becomes f(c, o), o the same channel of `other`.
void mix(GdkPixbuf *pb, const Packed &other, int (*f)(int, int)) {
  // f must return 0 to 255, because the result is stored as a byte. Alpha is left alone.
  const int w = gdk_pixbuf_get_width(pb);
  for (int r = 0; r < gdk_pixbuf_get_height(pb); r++)
    for (int c = 0; c < w; c++) {
      Rgb v = rgb(pb, r, c);
      for (int k = 0; k < 3; k++) v[k] = f(v[k], other[(static_cast<size_t>(r) * w + c) * 3 + k]);
      set(pb, r, c, v);
    }
}

// Turns the picture itself into its line drawing. A caller that still needs the colours takes a
// packed copy first.
void auto_draw_steps(GdkPixbuf *w, bool vibrate, bool single, int n) {
  noise_reduction(w, n, nullptr);
  reverse(w);
  if (vibrate) pixel_vibration(w, 1);
  edge_detect(w, true);
  power_f1(w, 2.5);
  contrast_brightness_gamma(w, 2.343, 0.391, 1.0);
  gray_scale(w);
  if (!single) gray_scale(w);
}

void flat_and_sharp_steps(GdkPixbuf *w) {
  const Packed o = packed_of(w);
  auto_draw_steps(w, false, true, 10);
  // Halving before adding drops both low bits: 3 and 5 give 1 + 2 = 3, and two values of 255 give
  // 254. "Dessin" adds first and would give 4 and 255.
  mix(w, o, [](int c, int q) { return (c >> 1) + (q >> 1); });
  contrast_brightness_gamma(w, 2.0, 0.586, 1.0);
  monotonic(w, 25);
  noise_reduction(w, 20, nullptr);
}

void sketch_steps(GdkPixbuf *w) {
  power_f1(w, 0.667);
  // Taken after the first power_f1, so the edges and the colours put back later both come from the
  // adjusted picture.
  const Packed o = packed_of(w);
  auto_draw_steps(w, false, true, 10);
  const Packed e = packed_of(w);
  put_back(w, o);
  monotonic_flat(w);
  power_f1(w, 1.5);
  edge_append(w, e.data());
  edge_append_bump(w, e.data());
  contrast_brightness_gamma(w, 1.0, 1.05, 1.0);
  stella_by_starlight(w, 1.5);
}

void crayon_steps(GdkPixbuf *w) {
  // The untouched input serves three times: as the colours to put back, as the dark areas for
  // save_black_area and as the bright areas for the cap at the end.
  const Packed o = packed_of(w);
  auto_draw_steps(w, false, true, 10);
  const Packed e = packed_of(w);
  put_back(w, o);
  mesh_auto_level(w, 127);
  monotonic(w, 64);
  power_f2(w, 4.0);
  pixel_vibration(w, 5);
  edge_append(w, e.data());
  edge_append_bump(w, e.data());
  stella_by_starlight(w, 1.5);
  contrast_brightness_gamma(w, 1.0, 1.1, 1.0);
  save_black_area(w, 64, 64, o.data());
  const int width = gdk_pixbuf_get_width(w);
  for (int r = 0; r < gdk_pixbuf_get_height(w); r++)
    for (int c = 0; c < width; c++) {
      const guchar *q = &o[(static_cast<size_t>(r) * width + c) * 3];
      // The test looks at the input, not the result: a pixel whose input channels are all above
      // 240 becomes 240 grey whatever the steps made of it, so this has to come last.
      if (q[0] > 240 && q[1] > 240 && q[2] > 240) set(w, r, c, {240, 240, 240});
    }
}

struct RecipeCase {
  const char *name;
  void (*steps)(GdkPixbuf *);
};

// The steps call the named blocks themselves, so this table pins down their order and arguments.
// The lambdas capture nothing, as the plain function pointer requires.
const RecipeCase kRecipes[] = {
    {"Blur", [](GdkPixbuf *w) { blur(w); }},
    {"Softning", [](GdkPixbuf *w) { softning(w, nullptr); }},
    {"Enhance", [](GdkPixbuf *w) { enhance(w, 0.5); }},
    {"Noise Reduction", [](GdkPixbuf *w) { noise_reduction(w, 10, nullptr); }},
    {"Outline",
     [](GdkPixbuf *w) {
       auto_draw_steps(w, false, true, 10);
       enhance(w, 1.0);
       black_white(w);
       outline_thinning(w);
       black_expansion(w, 100, 0, 0, TINTO_NONE);
     }},
    {"Outline(for PostScriptize)",
     [](GdkPixbuf *w) {
       auto_draw_steps(w, false, true, 10);
       enhance(w, 1.0);
       black_white(w);
       outline_thinning(w);
     }},
    {"Auto Draw", [](GdkPixbuf *w) { auto_draw_steps(w, false, true, 10); }},
    {"Auto Paint", [](GdkPixbuf *w) { auto_paint(w, nullptr); }},
    {"b & #", flat_and_sharp_steps},
    {"Recursive Paint", [](GdkPixbuf *w) { recursive_paint(w); }},
    {"Sketch", sketch_steps},
    {"Crayon", crayon_steps},
    {"Dessin",
     [](GdkPixbuf *w) {
       const Packed o = packed_of(w);
       monotonic_flat(w);
       // Keeps the flattened colours for the mix, then puts the input back so that the drawing is
       // made from the original and not from the flattened picture.
       const Packed m = packed_of(w);
       put_back(w, o);
       auto_draw_steps(w, true, false, 10);
       mix(w, m, [](int c, int q) { return (c + q) >> 1; });
       power_f2(w, 1.5);
       power_f1(w, 2.0);
     }},
    {"Cartoon",
     [](GdkPixbuf *w) {
       flat_and_sharp_steps(w);
       guchar table[256];
       // The lower half stays as it is and the upper half is squeezed to 128..191: 200 becomes 128
       // + 36 = 164 and 255 becomes 128 + 63 = 191.
       for (int i = 0; i < 256; i++) table[i] = static_cast<guchar>(i < 128 ? i : 128 + (i - 128) / 2);
       color_level_change_by(w, table);
       monotonic(w, 64);
       contrast_brightness_gamma(w, 2.0, 0.7, 2.0);
       stella_by_starlight(w, 2.25);
     }},
    {"Watercolor",
     [](GdkPixbuf *w) {
       flat_and_sharp_steps(w);
       auto_paint(w, nullptr);
       softning(w, nullptr);
       enhance(w, 0.5);
       stella_by_starlight(w, 1.5);
     }},
    {"Oilify",
     [](GdkPixbuf *w) {
       recursive_paint(w);
       pixel_vibration(w, 1);
       softning(w, nullptr);
       auto_paint(w, nullptr);
       noise_reduction(w, 10, nullptr);
       impulse(w);
       stella_by_starlight(w, 0.667);
     }},
    {"Poster",
     [](GdkPixbuf *w) {
       const Packed o = packed_of(w);
       auto_draw_steps(w, false, true, 10);
       const Packed e = packed_of(w);
       put_back(w, o);
       for (int r = 0; r < gdk_pixbuf_get_height(w); r++)
         for (int c = 0; c < gdk_pixbuf_get_width(w); c++) {
           Rgb v = rgb(w, r, c);
           // Stretches the colour until its length is 255, keeping its hue: (10, 20, 20) has
           // length 30 and becomes (85, 170, 170). Black has length 0 and is skipped, which avoids
           // the division by zero.
           const double l = std::sqrt(static_cast<double>(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
           if (l > 0)
             for (int k = 0; k < 3; k++) v[k] = static_cast<int>(v[k] * (255 / l));
           set(w, r, c, v);
         }
       power_f2(w, 3.0);
       monotonic_flat(w);
       edge_append(w, e.data());
       save_black_area(w, 64, 64, o.data());
     }},
    {"Chris",
     [](GdkPixbuf *w) {
       crayon_steps(w);
       blur(w);
       recursive_paint(w);
       softning(w, nullptr);
       enhance(w, 1.0);
     }},
    {"Daisy",
     [](GdkPixbuf *w) {
       power_f1(w, 0.667);
       const Packed o = packed_of(w);
       auto_draw_steps(w, false, true, 10);
       black_expansion(w, 100, 0, 0, TINTO_NONE);
       // The edges are stored after their expansion and before the vibration, so the vibration
       // scatters the colours but not the lines.
       const Packed e = packed_of(w);
       put_back(w, o);
       pixel_vibration(w, 10);
       edge_append(w, e.data());
       edge_append_bump(w, e.data());
       monotonic_flat(w);
       power_f1(w, 1.5);
       power_f2(w, 1.5);
     }},
    {"Susie",
     [](GdkPixbuf *w) {
       impulse(w);
       noise_reduction(w, 30, nullptr);
       softning(w, nullptr);
       stella_by_starlight(w, 0.667);
       power_f2(w, 1.5);
     }},
    {"Pixel Vibration", [](GdkPixbuf *w) { pixel_vibration(w, 5); }},
};

TEST(PaintReferenceTest, EveryRecipeIsItsStepsInOrder) {
  for (const RecipeCase &rc : kRecipes) {
    const Operation *op = operation_find(Dispatcher::Filter, rc.name);
    ASSERT_NE(op, nullptr) << rc.name;
    for (bool alpha : {false, true}) {
      Picture want = patchy(26, 19, 47, alpha);
      // The copy has to be taken before the steps run, because `want` starts as the input and is
      // turned into the expected picture in place.
      Picture got = copy(want.get());
      srandom(5);
      rc.steps(want.get());
      srandom(5);
      // The operation must return the picture it was given, which shows that it worked in place.
      // The second seeding just before it replays the random draws of the expected side.
      EXPECT_EQ(op->apply(got.get(), nullptr), got.get()) << rc.name;
      expect_picture(got.get(), grid_of(want.get()), std::string("recipe ") + rc.name + (alpha ? " alpha" : ""));
    }
  }
}

}  // namespace
