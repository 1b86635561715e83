// The tone building blocks and the "Color" and "Level" recipes on small pictures,
// with expected pixels worked out from the formulas by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "operations.h"
#include "tone.h"
#include "utils.h"

namespace {

using Rgb = std::array<int, 3>;

// Owns one pixbuf for the length of a test: the constructor creates it and the destructor drops
// that reference. Copying is deleted because two owners would release the same reference twice.
// The constructor writes every pixel, since gdk_pixbuf_new leaves the memory uninitialised.
struct Picture {
  GdkPixbuf *pb;
  Picture(int w, int h, Rgb fill, bool alpha = false) : pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h)) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        set(x, y, fill);
        // 77 is a marker: set() writes three channels only, so any other value found here later
        // was written by the operation under test.
        if (alpha) px(x, y)[3] = 77;
      }
  }
  ~Picture() { g_object_unref(pb); }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;
  guchar *px(int x, int y) {
    // Rows may end in padding, so the row offset uses the rowstride and not width times channels:
    // 7 RGB pixels take 21 bytes, but the next row starts at byte 24. The step between pixels is 3
    // or 4 bytes, depending on alpha.
    return gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
  }
  Rgb at(int x, int y) {
    guchar *p = px(x, y);
    return {p[0], p[1], p[2]};
  }
  void set(int x, int y, Rgb c) {
    guchar *p = px(x, y);
    // The cast does not clamp, so callers must pass 0 to 255; 256 would be stored as 0.
    for (int i = 0; i < 3; i++) p[i] = static_cast<guchar>(c[i]);
  }
  std::vector<guchar> bytes() {
    guint len;
    // The length includes the padding between rows, so comparing two results of bytes() compares
    // those bytes too.
    const guchar *d = gdk_pixbuf_get_pixels_with_length(pb, &len);
    return std::vector<guchar>(d, d + len);
  }
};

// Looks the recipe up by its exact name and applies it to pb. ASSERT_NE returns from this helper
// only, which is why it must return void; after a failed lookup the calling test carries on with
// an unchanged picture and reports further mismatches.
void run(const char *name, GdkPixbuf *pb, OperationContext *ctx = nullptr) {
  const Operation *op = operation_find(Dispatcher::Filter, name);
  ASSERT_NE(op, nullptr) << name;
  EXPECT_EQ(op->apply(pb, ctx), pb) << name << " works in place";
}

// One row of the recipe table: the single pixel `in` must become exactly `out`. A 1 x 1 picture
// has no neighbours, so this form suits recipes that treat each pixel by itself.
struct PixelCase {
  const char *recipe;
  Rgb in;
  Rgb out;
};

// One pixel through a whole recipe.
const PixelCase pixel_cases[] = {
    {"Black/White", {128, 128, 128}, {0, 0, 0}},        // Y of grey 128 is 127
    {"Black/White", {129, 129, 129}, {255, 255, 255}},
    {"Gray Scale", {128, 128, 128}, {127, 127, 127}},
    {"Gray Scale", {100, 150, 200}, {140, 140, 140}},   // (29.9 + 88.05) + 22.8 = 140.75
    {"Sepia", {100, 150, 200}, {132, 109, 76}},         // 140.75 x 0.94, 0.78, 0.54
    {"Reverse", {10, 20, 30}, {245, 235, 225}},
    {"Anti Sepia", {255, 255, 255}, {255, 255, 255}},    // black -> sepia black -> white
    {"Contrast-On", {0, 0, 0}, {0, 0, 0}},
    {"Contrast-On", {128, 128, 128}, {128, 128, 128}},
    {"Contrast-Off", {0, 0, 0}, {32, 32, 32}},          // (-0.5 x 0.75 + 0.5) x 256
    {"Sunshine", {0, 0, 0}, {32, 32, 32}},
    {"Sunshine", {128, 128, 128}, {192, 192, 192}},
    {"Sunshine", {255, 255, 255}, {255, 255, 255}},     // clamped
    {"Brightness-On", {0, 0, 0}, {25, 25, 25}},         // 0.1 x 256 = 25.6
    {"Brightness-Off", {255, 255, 255}, {229, 229, 229}},  // (0.99609375 + 0.9 - 1.0) x 256 = 229.4
    {"Stella by Starlight", {200, 100, 0}, {250, 100, 0}},  // f = 100; -50 clamps to 0
    {"Autumn Leaves", {200, 100, 0}, {166, 100, 33}},       // 100 x 0.667 + 100 = 166.7
    {"Pow-Brightness-On", {0, 0, 0}, {0, 0, 0}},
    {"Pow-Brightness-On", {255, 255, 255}, {255, 255, 255}},
    {"Pow-Contrast-On", {0, 0, 0}, {0, 0, 0}},
    {"Pow-Contrast-On", {255, 255, 255}, {255, 255, 255}},
    {"Impressions", {255, 255, 255}, {255, 255, 255}},
};

TEST(ToneRecipes, OnePixelThroughTheRecipe) {
  for (const PixelCase &c : pixel_cases) {
    Picture p(1, 1, c.in);
    run(c.recipe, p.pb);
    EXPECT_EQ(p.at(0, 0), c.out) << c.recipe << " of (" << c.in[0] << ", " << c.in[1] << ", " << c.in[2] << ")";
  }
}

// Like PixelCase, but for a building block called directly. The lambdas capture nothing, so they
// convert to plain function pointers, and each fixes the parameters of its block.
struct BlockCase {
  const char *what;
  void (*apply)(GdkPixbuf *);
  Rgb in;
  Rgb out;
};

// Black under monotonic 64 has ink 255 per channel; 255 / 64 gives 3 whole steps, so the ink
// becomes 192 and the value 63. Grey 100 has ink 155, hence 2 steps, ink 128 and value 127. For
// stella 2.0 the mean of (10, 20, 90) is 40, and the results -20, 0 and 140 clamp to 0, 0 and 140.
const BlockCase block_cases[] = {
    {"monotonic 64 keeps white", [](GdkPixbuf *p) { monotonic(p, 64); }, {255, 255, 255}, {255, 255, 255}},
    {"monotonic 64 of black", [](GdkPixbuf *p) { monotonic(p, 64); }, {0, 0, 0}, {63, 63, 63}},
    {"monotonic 64 of grey 100", [](GdkPixbuf *p) { monotonic(p, 64); }, {100, 100, 100}, {127, 127, 127}},
    // K = 55; c + 55 - 27.5 truncated
    {"cmy_k0 0.5", [](GdkPixbuf *p) { cmy_k0(p, 0.5); }, {100, 150, 200}, {127, 177, 227}},
    {"cmy_k0 0.0 whitens grey", [](GdkPixbuf *p) { cmy_k0(p, 0.0); }, {30, 30, 30}, {255, 255, 255}},
    {"stella 2.0 spreads and clamps", [](GdkPixbuf *p) { stella_by_starlight(p, 2.0); }, {10, 20, 90}, {0, 0, 140}},
};

TEST(ToneBlocks, OnePixelThroughTheBlock) {
  for (const BlockCase &c : block_cases) {
    Picture p(1, 1, c.in);
    c.apply(p.pb);
    EXPECT_EQ(p.at(0, 0), c.out) << c.what;
  }
}

// The saturation and posterising blocks work through lookup tables; every pixel of a
// varied picture must match the formulas computed directly.
TEST(ToneBlocks, TableDrivenBlocksMatchTheFormulas) {
  Picture stella(64, 64, {0, 0, 0}), mono(64, 64, {0, 0, 0});
  unsigned seed = 7;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      Rgb c;
      for (int& v : c) {
        // The unsigned arithmetic wraps without undefined behaviour and the seed is fixed, so each
        // run tests the same colours. Bits 16 to 23 are used because the low bits of such a
        // generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        v = (seed >> 16) & 255;
      }
      // A white pixel has no ink, so its mean m is 0 and the formula cannot divide by it. The
      // random colours might not contain one, so column 0 is forced to white to reach that branch.
      if (x == 0) c = {255, 255, 255};
      stella.set(x, y, c);
      mono.set(x, y, c);
    }
  // The blocks overwrite their input, so the starting values must be saved before either one runs.
  Picture original(64, 64, {0, 0, 0});
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) original.set(x, y, stella.at(x, y));
  stella_by_starlight(stella.pb, 1.5);
  monotonic(mono.pb, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      Rgb o = original.at(x, y), want_s, want_m;
      // The two means differ on purpose: f is an integer and drops its fraction, while m stays a
      // double. For (0, 0, 100), f is 33 and m is 665 / 3 = 221.67, which gives q = 3 and an ink
      // scale of 192 / 221.67.
      int f = (o[0] + o[1] + o[2]) / 3;
      double m = ((255 - o[0]) + (255 - o[1]) + (255 - o[2])) / 3.0;
      for (int c = 0; c < 3; c++) {
        want_s[c] = limit_byte_range(static_cast<int>((o[c] - f) * 1.5 + f));
        if (m == 0.0) {
          want_m[c] = o[c];
        } else {
          int q = static_cast<int>(m / 64);
          want_m[c] = 255 - static_cast<int>((255 - o[c]) * (q * 64 / m));
        }
      }
      ASSERT_EQ(stella.at(x, y), want_s) << x << "," << y;
      ASSERT_EQ(mono.at(x, y), want_m) << x << "," << y;
    }
}

// Checks properties that hold for each listed exponent instead of single values: 0 and 1 raised to
// a positive power stay put, so the ends are fixed. In the S curve entry 128 mirrors entry 127,
// and entry 255 mirrors entry 0.
TEST(ToneTables, EndsOfThePowerTablesStay) {
  guchar t[256];
  for (double p : {0.5, 0.667, 1.5, 2.0, 3.0, 6.0, 20.0}) {
    power_f1_table(t, p);
    EXPECT_EQ(t[0], 0) << "power_f1 " << p;
    EXPECT_EQ(t[255], 255) << "power_f1 " << p;
    power_f2_table(t, p);
    EXPECT_EQ(t[0], 0) << "power_f2 " << p;
    EXPECT_EQ(t[255], 255) << "power_f2 " << p;
    // The S curve is symmetric about the middle.
    for (int k = 0; k < 128; k++) ASSERT_EQ(t[128 + k], 255 - t[127 - k]) << "power_f2 " << p << " at " << k;
  }
}

TEST(ToneTables, NegativeBaseWithGammaGivesZero) {
  // cbg(2.0, 0.7, 2.0): the dark entries have a negative base and no real square root.
  guchar t[256];
  // With these parameters the base is i / 128 - 0.8, which turns positive between i = 102 and 103.
  // At 255 it is about 1.19; its square root times 256 is about 279, which clamps to 255.
  contrast_brightness_gamma_table(t, 2.0, 0.7, 2.0);
  for (int i = 0; i < 100; i++) ASSERT_EQ(t[i], 0) << i;  // base < 0 up to i = 102
  EXPECT_EQ(t[255], 255);
  // Gamma 1 with a negative base is a plain negative number, clamped.
  contrast_brightness_gamma_table(t, 1.25, 0.5, 1.0);
  // The base is -0.5 x 1.25 + 0.5 + 0.5 - 1.0 = -0.625, which times 256 is -160.
  EXPECT_EQ(t[0], 0);
}

TEST(ToneRecipes, ReverseTwiceGivesTheStartingPicture) {
  Picture p(7, 5, {0, 0, 0});
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) p.set(x, y, {x * 37 % 256, y * 51 % 256, (x * y * 13) % 256});
  std::vector<guchar> before = p.bytes();
  run("Reverse", p.pb);
  // Without this check a recipe that did nothing at all would also pass the comparison after the
  // second run.
  EXPECT_NE(p.bytes(), before);
  run("Reverse", p.pb);
  EXPECT_EQ(p.bytes(), before);
}

TEST(ToneRecipes, AlphaIsNeverTouched) {
  for (size_t i = 0; i < tone_operation_table.count; i++) {
    const Operation &op = tone_operation_table.entries[i];
    Picture p(6, 6, {90, 160, 220}, true);
    // The fill colour has one channel below 100 and one above 200, so it triggers neither
    // expansion recipe. The dark pixel sets off the black one and the bright pixel the white one,
    // and both lie off the border, where pixels are tested.
    p.set(2, 2, {10, 10, 10});
    p.set(3, 3, {250, 250, 250});
    op.apply(p.pb, nullptr);
    for (int y = 0; y < 6; y++)
      for (int x = 0; x < 6; x++) ASSERT_EQ(p.px(x, y)[3], 77) << op.name << " at " << x << "," << y;
  }
}

TEST(ToneRecipes, EveryRecipeRunsOnTinyPictures) {
  // Blocks that look at neighbours or 5 x 5 blocks must leave pictures smaller than
  // their reach alone and never read outside them.
  for (size_t i = 0; i < tone_operation_table.count; i++) {
    const Operation &op = tone_operation_table.entries[i];
    // Sizes 1 and 2 have no pixel with four neighbours, 3 has exactly one, and none of them holds
    // a whole 5 x 5 block.
    for (int size : {1, 2, 3}) {
      Picture p(size, size, {0, 0, 0});
      EXPECT_EQ(op.apply(p.pb, nullptr), p.pb) << op.name << " on " << size << "x" << size;
    }
  }
}

TEST(ToneBlocks, MeshAutoLevelTreatsOnlyWholeBlocks) {
  Picture p(7, 7, {100, 100, 100});
  // Only one whole block fits, in columns and rows 0 to 4. Its mean is 100, so each value becomes
  // 100 - (100 - 255) = 255, while the strips two pixels wide keep their 100.
  mesh_auto_level(p.pb, 255);
  for (int y = 0; y < 7; y++)
    for (int x = 0; x < 7; x++) {
      Rgb want = (x < 5 && y < 5) ? Rgb{255, 255, 255} : Rgb{100, 100, 100};
      ASSERT_EQ(p.at(x, y), want) << x << "," << y;
    }
}

TEST(ToneBlocks, MeshAutoLevelMovesTheBlockMeanToTheLevel) {
  // Channels 0..74 in one block: mean 37, level 50 adds 13 to every value.
  Picture p(5, 5, {0, 0, 0});
  for (int i = 0; i < 25; i++) p.set(i % 5, i / 5, {3 * i, 3 * i + 1, 3 * i + 2});
  mesh_auto_level(p.pb, 50);
  // The extra parentheses round Rgb{...} are needed: the preprocessor does not treat braces as
  // grouping and would split the macro's arguments at the commas inside.
  for (int i = 0; i < 25; i++) ASSERT_EQ(p.at(i % 5, i / 5), (Rgb{3 * i + 13, 3 * i + 14, 3 * i + 15})) << i;
}

TEST(ToneBlocks, EnhanceSharpensInsideAndKeepsTheEdges) {
  Picture p(3, 3, {50, 50, 50});
  p.set(1, 1, {100, 60, 50});
  enhance(p.pb, 1.0);
  // R: 100 - (200 - 400) = 300 -> 255; G: 60 - (200 - 240) = 100; B: flat stays.
  EXPECT_EQ(p.at(1, 1), (Rgb{255, 100, 50}));
  EXPECT_EQ(p.at(0, 0), (Rgb{50, 50, 50}));
  // This pixel touches the bright centre but has no right neighbour, so it is not sharpened.
  EXPECT_EQ(p.at(2, 1), (Rgb{50, 50, 50}));
}

// The pixels of a small picture as a text map: '#' black, '.' white, '?' other.
std::string map_of(Picture &p, int w, int h) {
  // Turns the picture into one line per row, so a failed comparison prints both shapes. A pixel
  // counts as '#' or '.' only if all three channels are exactly 0 or 255; a map without '?'
  // therefore also pins the colour values.
  std::string s;
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      Rgb c = p.at(x, y);
      s += c == Rgb{0, 0, 0} ? '#' : c == Rgb{255, 255, 255} ? '.' : '?';
    }
    s += '\n';
  }
  return s;
}

TEST(ToneRecipes, BlackExpansionMakesAPlusInsideOnly) {
  Picture inside(5, 5, {255, 255, 255});
  inside.set(2, 2, {0, 0, 0});
  run("Black Expansion", inside.pb);
  EXPECT_EQ(map_of(inside, 5, 5), ".....\n..#..\n.###.\n..#..\n.....\n");

  Picture border(5, 5, {255, 255, 255});
  // A black pixel in column 0 is on the border and is not tested, so it does not spread, but
  // nothing overwrites it either and it stays black.
  border.set(0, 2, {0, 0, 0});
  run("Black Expansion", border.pb);
  EXPECT_EQ(map_of(border, 5, 5), ".....\n.....\n#....\n.....\n.....\n");
}

TEST(ToneRecipes, WhiteExpansionReachesTheBorderFromOneStepInside) {
  Picture p(4, 4, {0, 0, 0});
  p.set(1, 1, {210, 210, 210});  // bright, one step inside
  p.set(3, 3, {255, 255, 255});  // bright, on the border: never tested
  // The pixel at (1, 1) whitens itself and its four direct neighbours, two of which lie on the
  // border. It shows as '.' and not '?' because its own 210 is raised to 255 as well.
  run("White Expansion", p.pb);
  EXPECT_EQ(map_of(p, 4, 4), "#.##\n...#\n#.##\n###.\n");
}

TEST(ToneRecipes, CaricatureReportsItsProgress) {
  struct Seen {
    std::vector<double> fractions;
    GdkPixbuf *picture = nullptr;
  } seen;
  OperationContext ctx;
  // The callback captures nothing and reaches `seen` through user_data, so `seen` must outlive the
  // run.
  ctx.user_data = &seen;
  ctx.progress = [](OperationContext *c, GdkPixbuf *pb, double f) {
    auto *s = static_cast<Seen *>(c->user_data);
    s->fractions.push_back(f);
    s->picture = pb;
  };
  Picture p(2, 2, {40, 80, 120});
  run("Caricature", p.pb, &ctx);
  // Comparing doubles for equality works here because 0.5, 0.75 and 1.0 have exact binary forms.
  EXPECT_EQ(seen.fractions, (std::vector<double>{0.5, 0.75, 1.0}));
  EXPECT_EQ(seen.picture, p.pb);
}

TEST(OperationRun, AnAreaLimitedFilterChangesOnlyTheArea) {
  Picture p(6, 5, {10, 20, 30});
  // The area is x, y, width, height, so it covers columns 1 to 3 and rows 2 to 3.
  ImageArea area{1, 2, 3, 2};
  GdkPixbuf *result = operation_run(operation_find("Reverse"), p.pb, &area, nullptr);
  ASSERT_EQ(result, p.pb);
  // The result carries a reference of its own even when it is the same pixbuf. Dropping it leaves
  // the one held by p, so p can still be read below.
  g_object_unref(result);
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 6; x++) {
      bool in = x >= 1 && x < 4 && y >= 2 && y < 4;
      ASSERT_EQ(p.at(x, y), in ? (Rgb{245, 235, 225}) : (Rgb{10, 20, 30})) << x << "," << y;
    }
}

TEST(OperationRun, AreaWorkCopyOfAPictureWithAlphaKeepsItsAlpha) {
  Picture p(4, 4, {0, 0, 0}, true);
  ImageArea area{0, 0, 2, 2};
  GdkPixbuf *result = operation_run(operation_find("Reverse"), p.pb, &area, nullptr);
  g_object_unref(result);
  EXPECT_EQ(p.at(1, 1), (Rgb{255, 255, 255}));
  // The marker must survive inside the area, where the colour did change, and not just outside it.
  EXPECT_EQ(p.px(1, 1)[3], 77);
  EXPECT_EQ(p.at(2, 2), (Rgb{0, 0, 0}));
}

TEST(OperationRegistry, NamesAreFoundWholeAndUnknownNamesAreNot) {
  EXPECT_NE(operation_find("Reverse"), nullptr);
  EXPECT_NE(operation_find(Dispatcher::Filter, "Mesh Auto-level"), nullptr);
  EXPECT_EQ(operation_find("Mesh Auto"), nullptr);  // the menu label is not the name
  EXPECT_EQ(operation_find("Revers"), nullptr);
  EXPECT_EQ(operation_find("Reverse "), nullptr);
  EXPECT_EQ(operation_find(nullptr), nullptr);
  // Every registered name is unique, so the batch mode's lookup is unambiguous.
  std::vector<const Operation *> all = operation_list();
  // Each pair is compared once, by the text of the names and not by their addresses.
  for (size_t i = 0; i < all.size(); i++)
    for (size_t j = i + 1; j < all.size(); j++) EXPECT_STRNE(all[i]->name, all[j]->name);
}

TEST(Utils, SnapshotRoundTripAndClamp) {
  Picture p(3, 2, {1, 2, 3}, true);
  p.set(2, 1, {200, 100, 50});
  SizeInfo si;
  get_size_info(&si, p.pb);
  EXPECT_EQ(si.n_channels, 4);
  guchar *snap = stock_rgb_data(p.pb, si.width, si.height, si.rowstride, si.n_channels);
  ASSERT_NE(snap, nullptr);
  // The snapshot holds three bytes per pixel, so (2, 1) starts at (1 x 3 + 2) x 3 = 15. In the
  // four-channel pixbuf the same pixel starts at byte 20, so an index computed with its layout
  // would read the wrong value.
  EXPECT_EQ(snap[(1 * 3 + 2) * 3 + 0], 200);  // packed: no gaps, no alpha
  // Changes every colour first, here 200 to 55, so that the checks below can pass only if the
  // restore wrote the pixels back.
  reverse(p.pb);
  restore_rgb_data(p.pb, snap, si.width, si.height, si.rowstride, si.n_channels);
  // The snapshot belongs to the caller and is released with g_free.
  g_free(snap);
  EXPECT_EQ(p.at(2, 1), (Rgb{200, 100, 50}));
  EXPECT_EQ(p.at(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(limit_byte_range(256), 255);
  EXPECT_EQ(limit_byte_range(-1), 0);
  EXPECT_EQ(limit_byte_range(17), 17);
}

// ---- Every building block and recipe against an independent computation ----
//
// The reference below is written straight from the formulas, pixel by pixel, on a
// plain array: no level tables, no shared code with the building blocks.
namespace reference {

// Row by row, `px` must hold w x h entries, since at() does not check its index. Values are ints,
// so nothing wraps at 256 as it would in a byte; each step has to bring its own results back into
// 0 to 255.
struct Image {
  int w, h;
  std::vector<Rgb> px;
  Rgb &at(int x, int y) { return px[y * w + x]; }
};

int clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }
// The brackets fix the order of the additions, because another order may round differently and
// change the truncated result. Grey 128 shows how close this is: the weights add up to 1, yet the
// rounded sum falls just short of 128 and truncates to 127.
int y_of(const Rgb &c) { return static_cast<int>((c[0] * 0.299 + c[1] * 0.587) + c[2] * 0.114); }

// Applies f to each value by itself, with no knowledge of the other channels or of the position.
// Steps that mix channels or look at neighbours need loops of their own.
template <typename F>
void each_channel(Image &im, F f) {
  for (Rgb &c : im.px)
    for (int &v : c) v = f(v);
}

void reverse(Image &im) { each_channel(im, [](int c) { return 255 - c; }); }
// y_of has returned before the first assignment, so overwriting the channels does not disturb its
// input.
void gray_scale(Image &im) {
  for (Rgb &c : im.px) c[0] = c[1] = c[2] = y_of(c);
}
void sepia(Image &im) {
  for (Rgb &c : im.px) {
    // The luminance must stay a double until it is tinted. For (100, 150, 200) it is 140.75 and x
    // 0.94 gives 132; truncated to 140 first, it would give 131.
    double y = (c[0] * 0.299 + c[1] * 0.587) + c[2] * 0.114;
    c = {static_cast<int>(y * 0.94), static_cast<int>(y * 0.78), static_cast<int>(y * 0.54)};
  }
}
void black_white(Image &im) {
  // The threshold applies to the truncated luminance, so grey 128, whose luminance truncates to
  // 127, turns black.
  for (Rgb &c : im.px) c[0] = c[1] = c[2] = y_of(c) >= 128 ? 255 : 0;
}
void cbg(Image &im, double k, double b, double g) {
  each_channel(im, [=](int i) {
    // k stretches the values about the middle, b shifts them with 1.0 as neutral, and 1 / g is the
    // exponent. For k = b = 1.25 and g = 1, level 128 gives 0 + 0.5 + 1.25 - 1.0 = 0.75, which is
    // 192.
    double base = ((i * 0.00390625) - 0.5) * k + 0.5 + b - 1.0;
    if (base < 0.0) return 0;  // no real power
    return clamp(static_cast<int>(std::pow(base, 1.0 / g) * 256.0));
  });
}
// Exponents above 1 darken and those below 1 brighten: level 128 with p = 2 becomes 64. The base
// lies in 0 to 1, so a positive p cannot leave the byte range and no clamp is needed.
void power_f1(Image &im, double p) {
  each_channel(im, [=](int i) { return static_cast<int>(std::pow(i / 255.0, p) * 255.0); });
}
// The lower half follows a power curve and the upper half is its mirror image, computed from level
// 255 - i. With p = 2, level 64 gives 0.25 x 127 = 31, and level 191 gives 255 - 31 = 224.
void power_f2(Image &im, double p) {
  auto low = [=](int i) { return static_cast<int>(std::pow(i * 0.0078125, p) * 127.0); };
  each_channel(im, [=](int i) { return i < 128 ? low(i) : 255 - low(127 - (i - 128)); });
}
// Moves each channel away from the pixel's mean for x above 1 and towards it for x below 1: with x
// = 0.5, (200, 100, 0) becomes (150, 100, 50). The mean is taken before the loop because the loop
// overwrites the channels.
void stella(Image &im, double x) {
  for (Rgb &c : im.px) {
    int f = (c[0] + c[1] + c[2]) / 3;
    for (int &v : c) v = clamp(static_cast<int>((v - f) * x + f));
  }
}
// Rounds the mean ink down to a multiple of n and scales all three inks by the same factor, so
// their proportions stay, apart from truncation. A mean below n gives q = 0, so light pixels turn
// white: grey 200 has ink 55 and becomes 255 for n = 64. The factor does not exceed 1, so no clamp
// is needed.
void monotonic(Image &im, int n) {
  for (Rgb &c : im.px) {
    int ink[3] = {255 - c[0], 255 - c[1], 255 - c[2]};
    double m = (ink[0] + ink[1] + ink[2]) / 3.0;
    if (m == 0.0) continue;
    int q = static_cast<int>(m / n);
    double s = q * n / m;
    for (int i = 0; i < 3; i++) c[i] = 255 - static_cast<int>(ink[i] * s);
  }
}
void monotonic_flat(Image &im) {
  // Squeezes the levels into 64 to 191 first, which leaves stella room to double the colour
  // differences before values clamp. The last step widens the contrast again after posterising, so
  // the order matters.
  cbg(im, 0.5, 1.0, 1.0);
  stella(im, 2.0);
  monotonic(im, 64);
  cbg(im, 1.9531, 0.8789, 1.0);
}
// k is the ink all three channels share. It is removed in full and k * x of it is put back, so the
// result is v + k - k * x. Since k is at most 255 - v, an x from 0 to 1 keeps this within 0 to 255
// without a clamp.
void cmy_k0(Image &im, double x) {
  for (Rgb &c : im.px) {
    int k = std::min({255 - c[0], 255 - c[1], 255 - c[2]});
    for (int &v : c) v = static_cast<int>((255 - ((255 - v) - k)) - k * x);
  }
}
void super_nova(Image &im) {
  power_f1(im, 0.5);
  stella(im, 1.5);
}
void impressions(Image &im) {
  // With no shared ink put back, the brightest channel becomes 255, and the power curve leaves it
  // there while the others drop steeply. (100, 150, 200) first becomes (155, 205, 255), and then
  // 155 falls to 12. Greys end up white.
  cmy_k0(im, 0.0);
  power_f1(im, 6.0);
}
// Each step truncates to whole levels before the next one reads them, so the steps can be neither
// merged nor reordered without changing some bytes.
void impulse(Image &im) {
  cmy_k0(im, 0.5);
  stella(im, 1.5);
  power_f2(im, 1.5);
  power_f1(im, 2.0);
}
void mesh_auto_level(Image &im, int a) {
  // Only blocks that fit entirely are visited. In the 23 x 17 fixture that is four across and
  // three down, leaving three columns and two rows untouched.
  for (int r = 0; r + 4 < im.h; r += 5)
    for (int col = 0; col + 4 < im.w; col += 5) {
      double sum = 0;
      for (int y = r; y < r + 5; y++)
        for (int x = col; x < col + 5; x++)
          for (int v : im.at(x, y)) sum += v;
      // 75 is 25 pixels times 3 channels. One mean serves all three channels, so every value in
      // the block shifts by the same amount and colour differences last until a value clamps. The
      // sum is finished before the first write.
      double mean = sum / 75.0;
      for (int y = r; y < r + 5; y++)
        for (int x = col; x < col + 5; x++)
          for (int &v : im.at(x, y)) v = clamp(static_cast<int>(v - (mean - a)));
    }
}
void enhance(Image &im, double x) {
  // Neighbours are read from this copy. Read from `im`, the pixels above and to the left would
  // already be sharpened and the result would depend on the scan order.
  Image s = im;
  for (int y = 1; y < im.h - 1; y++)
    for (int xx = 1; xx < im.w - 1; xx++)
      for (int c = 0; c < 3; c++) {
        int v = s.at(xx, y)[c];
        int around = s.at(xx, y - 1)[c] + s.at(xx, y + 1)[c] + s.at(xx - 1, y)[c] + s.at(xx + 1, y)[c];
        im.at(xx, y)[c] = clamp(static_cast<int>(v - (around - 4 * v) * x));
      }
}
// Pixels off the outermost rows and columns whose snapshot passes `test` in R, G, B
// write `value(dx, dy)` (or nothing for -1) into themselves and their neighbours.
template <typename Test, typename Value>
void expand(Image &im, Test test, Value value) {
  // Tests read this copy, so a pixel painted during the pass does not spread in turn; otherwise
  // one dark pixel would run on across the picture.
  Image s = im;
  for (int y = 1; y < im.h - 1; y++)
    for (int x = 1; x < im.w - 1; x++) {
      const Rgb &c = s.at(x, y);
      if (!(test(c[0]) && test(c[1]) && test(c[2]))) continue;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int v = value(dx, dy);
          // The tested pixel is at least one step from each edge, so x + dx and y + dy stay inside
          // the picture.
          if (v >= 0) im.at(x + dx, y + dy) = {v, v, v};
        }
    }
}
void black_expansion_100(Image &im) {
  // dx && dy is true for the four corners only; they are skipped, which leaves a plus made of the
  // pixel and its direct neighbours.
  expand(im, [](int c) { return c < 100; }, [](int dx, int dy) { return (dx && dy) ? -1 : 0; });
}
void white_expansion(Image &im) {
  // The comparison is strict and must hold in all three channels, so a pixel with one channel at
  // exactly 200 does not spread.
  expand(im, [](int c) { return c > 200; }, [](int dx, int dy) { return (dx && dy) ? -1 : 255; });
}

}  // namespace reference

// 23 x 17 pixels: every grey level 0..255 first (so every entry of a level table is
// used), then varied colours, with pure white and black among them; the size is no
// multiple of 5, so the 5 x 5 blocks leave strips.
reference::Image fixture() {
  reference::Image im{23, 17, {}};
  unsigned seed = 12345;
  // There are 391 pixels: 256 greys and then 135 colours. Among the latter, multiples of 37 such
  // as 259 are white and multiples of 41 such as 287 are black; no index in this range is a
  // multiple of both.
  for (int i = 0; i < im.w * im.h; i++) {
    if (i < 256) {
      im.px.push_back({i, i, i});
      continue;
    }
    Rgb c;
    for (int &v : c) {
      seed = seed * 1103515245u + 12345u;
      v = (seed >> 16) & 255;
    }
    if (i % 37 == 0) c = {255, 255, 255};
    if (i % 41 == 0) c = {0, 0, 0};
    im.px.push_back(c);
  }
  return im;
}

// p must be at least as large as `im`. Only the colours are written, so an alpha of 77 from the
// constructor survives.
void fill(Picture &p, const reference::Image &im) {
  for (int y = 0; y < im.h; y++)
    for (int x = 0; x < im.w; x++) p.set(x, y, im.px[y * im.w + x]);
}

// Pairs the code under test with its reference function. For a recipe row the name is also the
// lookup key, so it must match the registered name exactly; for a block row it is only the label
// shown on failure.
struct ReferenceCase {
  const char *name;                        // recipe name, or a block with its parameters
  void (*block)(GdkPixbuf *);              // null: run the recipe `name`
  void (*expected)(reference::Image &);
};

const ReferenceCase reference_cases[] = {
    // Building blocks with the parameters the recipes use.
    {"reverse", reverse, reference::reverse},
    {"gray_scale", gray_scale, reference::gray_scale},
    {"sepia", sepia, reference::sepia},
    {"black_white", black_white, reference::black_white},
    {"cbg(0.5, 1.0, 1.0)", [](GdkPixbuf *p) { contrast_brightness_gamma(p, 0.5, 1.0, 1.0); },
     [](reference::Image &im) { reference::cbg(im, 0.5, 1.0, 1.0); }},
    {"cbg(2.0, 0.7, 2.0)", [](GdkPixbuf *p) { contrast_brightness_gamma(p, 2.0, 0.7, 2.0); },
     [](reference::Image &im) { reference::cbg(im, 2.0, 0.7, 2.0); }},
    {"cbg(1.5, 0.8, 0.5)", [](GdkPixbuf *p) { contrast_brightness_gamma(p, 1.5, 0.8, 0.5); },
     [](reference::Image &im) { reference::cbg(im, 1.5, 0.8, 0.5); }},
    {"power_f1(20.0)", [](GdkPixbuf *p) { power_f1(p, 20.0); }, [](reference::Image &im) { reference::power_f1(im, 20.0); }},
    {"power_f2(0.667)", [](GdkPixbuf *p) { power_f2(p, 0.667); },
     [](reference::Image &im) { reference::power_f2(im, 0.667); }},
    {"stella_by_starlight(0.3)", [](GdkPixbuf *p) { stella_by_starlight(p, 0.3); },
     [](reference::Image &im) { reference::stella(im, 0.3); }},
    {"monotonic(64)", [](GdkPixbuf *p) { monotonic(p, 64); }, [](reference::Image &im) { reference::monotonic(im, 64); }},
    {"monotonic_flat", monotonic_flat, reference::monotonic_flat},
    {"cmy_k0(0.5)", [](GdkPixbuf *p) { cmy_k0(p, 0.5); }, [](reference::Image &im) { reference::cmy_k0(im, 0.5); }},
    {"super_nova", super_nova, reference::super_nova},
    {"impressions", impressions, reference::impressions},
    {"impulse", impulse, reference::impulse},
    {"mesh_auto_level(255)", [](GdkPixbuf *p) { mesh_auto_level(p, 255); },
     [](reference::Image &im) { reference::mesh_auto_level(im, 255); }},
    {"mesh_auto_level(90)", [](GdkPixbuf *p) { mesh_auto_level(p, 90); },
     [](reference::Image &im) { reference::mesh_auto_level(im, 90); }},
    {"enhance(1.0)", [](GdkPixbuf *p) { enhance(p, 1.0); }, [](reference::Image &im) { reference::enhance(im, 1.0); }},
    {"black_expansion(100, 0, 0, none)", [](GdkPixbuf *p) { black_expansion(p, 100, 0, 0, TINTO_NONE); },
     reference::black_expansion_100},
    {"white_expansion", white_expansion, reference::white_expansion},
    // Every recipe of the "Color" and "Level" menus, as the sequence the menus name.
    {"Reverse", nullptr, reference::reverse},
    {"Gray Scale", nullptr, reference::gray_scale},
    {"Sepia", nullptr, reference::sepia},
    {"Anti Sepia", nullptr, [](reference::Image &im) {
       // The tint is applied to the negative, so it lands on the dark tones: black becomes white,
       // then (239, 198, 137), and finally (16, 57, 118), while white stays white.
       reference::reverse(im);
       reference::sepia(im);
       reference::reverse(im);
     }},
    {"Black/White", nullptr, reference::black_white},
    {"Enhanced Black/White", nullptr, [](reference::Image &im) {
       // Sharpening has to come first. On a picture of pure black and white it has no effect,
       // because 0 is pushed down, 255 is pushed up, and both clamp back to where they were.
       reference::enhance(im, 1.0);
       reference::black_white(im);
     }},
    {"Stella by Starlight", nullptr, [](reference::Image &im) { reference::stella(im, 1.5); }},
    {"Autumn Leaves", nullptr, [](reference::Image &im) { reference::stella(im, 0.667); }},
    {"Caricature", nullptr, [](reference::Image &im) {
       reference::impulse(im);
       reference::stella(im, 0.5);
       reference::power_f2(im, 2.0);
     }},
    {"Pale", nullptr, [](reference::Image &im) {
       reference::power_f1(im, 0.667);
       reference::stella(im, 0.3);
       reference::power_f2(im, 2.0);
       reference::power_f1(im, 2.0);
     }},
    {"Monotonic", nullptr, reference::monotonic_flat},
    {"Nature", nullptr, [](reference::Image &im) {
       reference::monotonic_flat(im);
       reference::power_f1(im, 1.5);
       reference::power_f2(im, 2.0);
     }},
    {"Mesh Auto-level", nullptr, [](reference::Image &im) {
       // The block mean moves to 255, so only pixels darker than their block stay below white. The
       // steep power then makes them stand out: one that was 25 below the mean becomes 230 and
       // then 32.
       reference::mesh_auto_level(im, 255);
       reference::power_f1(im, 20.0);
     }},
    {"Impulse", nullptr, reference::impulse},
    {"Infinity", nullptr, [](reference::Image &im) {
       reference::power_f1(im, 3.0);
       // Between the two reversals impressions works on the negative, so it is each pixel's
       // darkest channel that ends at 0 instead of the brightest at 255. super_nova then leaves
       // that channel at 0.
       reference::reverse(im);
       reference::impressions(im);
       reference::reverse(im);
       reference::super_nova(im);
     }},
    {"Impressions", nullptr, reference::impressions},
    {"Black Expansion", nullptr, reference::black_expansion_100},
    {"White Expansion", nullptr, reference::white_expansion},
    {"Brightness-On", nullptr, [](reference::Image &im) { reference::cbg(im, 1.0, 1.1, 1.0); }},
    {"Contrast-On", nullptr, [](reference::Image &im) { reference::cbg(im, 1.25, 1.0, 1.0); }},
    {"Contrast-Off", nullptr, [](reference::Image &im) { reference::cbg(im, 0.75, 1.0, 1.0); }},
    {"Brightness-Off", nullptr, [](reference::Image &im) { reference::cbg(im, 1.0, 0.9, 1.0); }},
    {"Sunshine", nullptr, [](reference::Image &im) { reference::cbg(im, 1.25, 1.25, 1.0); }},
    {"Super Nova", nullptr, reference::super_nova},
    {"Pow-Brightness-On", nullptr, [](reference::Image &im) { reference::power_f1(im, 0.667); }},
    {"Pow-Contrast-On", nullptr, [](reference::Image &im) { reference::power_f2(im, 1.5); }},
    {"Pow-Contrast-Off", nullptr, [](reference::Image &im) { reference::power_f2(im, 0.667); }},
    {"Pow-Brightness-Off", nullptr, [](reference::Image &im) { reference::power_f1(im, 1.5); }},
};

TEST(ToneReference, EveryBlockAndRecipeMatchesTheFormulasByteForByte) {
  for (const ReferenceCase &c : reference_cases) {
    // Both layouts are run because three and four bytes per pixel lead to different offsets in the
    // blocks.
    for (bool alpha : {false, true}) {
      reference::Image want = fixture();
      Picture p(want.w, want.h, {0, 0, 0}, alpha);
      // `want` still holds the input here; it must be copied into p before the reference function
      // overwrites it with the expected result.
      fill(p, want);
      if (c.block)
        c.block(p.pb);
      else
        run(c.name, p.pb);
      c.expected(want);
      for (int y = 0; y < want.h; y++)
        for (int x = 0; x < want.w; x++) {
          ASSERT_EQ(p.at(x, y), want.at(x, y)) << c.name << (alpha ? " with alpha" : "") << " at " << x << "," << y;
          if (alpha) {
            ASSERT_EQ(p.px(x, y)[3], 77) << c.name;
          }
        }
    }
  }
}

TEST(ToneReference, EveryRecipeOfTheTableHasAReferenceRow) {
  for (size_t i = 0; i < tone_operation_table.count; i++) {
    const char *name = tone_operation_table.entries[i].name;
    bool found = false;
    // Only rows without a block count, because only those run the registered recipe. A recipe
    // added to the table without such a row fails this test by name.
    for (const ReferenceCase &c : reference_cases) found = found || (!c.block && std::strcmp(c.name, name) == 0);
    EXPECT_TRUE(found) << name;
  }
}

// The saturation and posterising blocks look their results up by (channel value,
// pixel sum). One pixel per reachable pair puts every entry of those lookups to the
// test against the formulas.
TEST(ToneReference, LookupsOfSaturationAndPosterisingMatchForEveryPair) {
  // Each of the 256 channel values can meet 511 sums, which makes 130816 pairs, so 512 x 256 =
  // 131072 pixels hold them all with 256 to spare.
  reference::Image all{512, 256, {}};
  for (int sum = 0; sum <= 765; sum++)
    for (int c = std::max(0, sum - 510); c <= std::min(255, sum); c++) {
      // The second channel takes as much of the remainder as fits and the third gets the rest. The
      // loop bounds keep sum - c at 510 or less, so both fit a byte: sum 600 with c = 100 gives
      // 255 and 245.
      int a = std::min(255, sum - c);
      all.px.push_back({c, a, sum - c - a});
    }
  // Fills the spare places with white, because fill() and the comparison read all w x h entries.
  all.px.resize(static_cast<size_t>(all.w) * all.h, Rgb{255, 255, 255});
  const struct {
    const char *what;
    void (*block)(GdkPixbuf *);
    void (*expected)(reference::Image &);
  } cases[] = {
      {"stella 1.5", [](GdkPixbuf *p) { stella_by_starlight(p, 1.5); }, [](reference::Image &im) { reference::stella(im, 1.5); }},
      {"stella 0.667", [](GdkPixbuf *p) { stella_by_starlight(p, 0.667); },
       [](reference::Image &im) { reference::stella(im, 0.667); }},
      {"stella 0.5", [](GdkPixbuf *p) { stella_by_starlight(p, 0.5); }, [](reference::Image &im) { reference::stella(im, 0.5); }},
      {"stella 0.3", [](GdkPixbuf *p) { stella_by_starlight(p, 0.3); }, [](reference::Image &im) { reference::stella(im, 0.3); }},
      {"stella 2.0", [](GdkPixbuf *p) { stella_by_starlight(p, 2.0); }, [](reference::Image &im) { reference::stella(im, 2.0); }},
      {"monotonic 64", [](GdkPixbuf *p) { monotonic(p, 64); }, [](reference::Image &im) { reference::monotonic(im, 64); }},
  };
  for (const auto &c : cases) {
    // Each case needs a fresh copy, since the reference functions work in place and `all` has to
    // stay the common input.
    reference::Image want = all;
    Picture p(want.w, want.h, {0, 0, 0});
    fill(p, want);
    c.block(p.pb);
    c.expected(want);
    for (int y = 0; y < want.h; y++)
      for (int x = 0; x < want.w; x++) ASSERT_EQ(p.at(x, y), want.at(x, y)) << c.what << " at " << x << "," << y;
  }
}

}  // namespace
