// The tone building blocks and the "Color" and "Level" recipes on small pictures,
// with expected pixels worked out from the formulas by hand.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "operations.h"
#include "tone.h"
#include "utils.h"

namespace {

using Rgb = std::array<int, 3>;

struct Picture {
  GdkPixbuf *pb;
  Picture(int w, int h, Rgb fill, bool alpha = false) : pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h)) {
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) {
        set(x, y, fill);
        if (alpha) px(x, y)[3] = 77;
      }
  }
  ~Picture() { g_object_unref(pb); }
  Picture(const Picture &) = delete;
  Picture &operator=(const Picture &) = delete;
  guchar *px(int x, int y) {
    return gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
  }
  Rgb at(int x, int y) {
    guchar *p = px(x, y);
    return {p[0], p[1], p[2]};
  }
  void set(int x, int y, Rgb c) {
    guchar *p = px(x, y);
    for (int i = 0; i < 3; i++) p[i] = static_cast<guchar>(c[i]);
  }
  std::vector<guchar> bytes() {
    guint len;
    const guchar *d = gdk_pixbuf_get_pixels_with_length(pb, &len);
    return std::vector<guchar>(d, d + len);
  }
};

void run(const char *name, GdkPixbuf *pb, OperationContext *ctx = nullptr) {
  const Operation *op = operation_find(Dispatcher::Filter, name);
  ASSERT_NE(op, nullptr) << name;
  EXPECT_EQ(op->apply(pb, ctx), pb) << name << " works in place";
}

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

struct BlockCase {
  const char *what;
  void (*apply)(GdkPixbuf *);
  Rgb in;
  Rgb out;
};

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
        seed = seed * 1103515245u + 12345u;
        v = (seed >> 16) & 255;
      }
      if (x == 0) c = {255, 255, 255};
      stella.set(x, y, c);
      mono.set(x, y, c);
    }
  Picture original(64, 64, {0, 0, 0});
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) original.set(x, y, stella.at(x, y));
  stella_by_starlight(stella.pb, 1.5);
  monotonic(mono.pb, 64);
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      Rgb o = original.at(x, y), want_s, want_m;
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
  contrast_brightness_gamma_table(t, 2.0, 0.7, 2.0);
  for (int i = 0; i < 100; i++) ASSERT_EQ(t[i], 0) << i;  // base < 0 up to i = 102
  EXPECT_EQ(t[255], 255);
  // Gamma 1 with a negative base is a plain negative number, clamped.
  contrast_brightness_gamma_table(t, 1.25, 0.5, 1.0);
  EXPECT_EQ(t[0], 0);
}

TEST(ToneRecipes, ReverseTwiceGivesTheStartingPicture) {
  Picture p(7, 5, {0, 0, 0});
  for (int y = 0; y < 5; y++)
    for (int x = 0; x < 7; x++) p.set(x, y, {x * 37 % 256, y * 51 % 256, (x * y * 13) % 256});
  std::vector<guchar> before = p.bytes();
  run("Reverse", p.pb);
  EXPECT_NE(p.bytes(), before);
  run("Reverse", p.pb);
  EXPECT_EQ(p.bytes(), before);
}

TEST(ToneRecipes, AlphaIsNeverTouched) {
  for (size_t i = 0; i < tone_operation_table.count; i++) {
    const Operation &op = tone_operation_table.entries[i];
    Picture p(6, 6, {90, 160, 220}, true);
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
    for (int size : {1, 2, 3}) {
      Picture p(size, size, {0, 0, 0});
      EXPECT_EQ(op.apply(p.pb, nullptr), p.pb) << op.name << " on " << size << "x" << size;
    }
  }
}

TEST(ToneBlocks, MeshAutoLevelTreatsOnlyWholeBlocks) {
  Picture p(7, 7, {100, 100, 100});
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
  for (int i = 0; i < 25; i++) ASSERT_EQ(p.at(i % 5, i / 5), (Rgb{3 * i + 13, 3 * i + 14, 3 * i + 15})) << i;
}

TEST(ToneBlocks, EnhanceSharpensInsideAndKeepsTheEdges) {
  Picture p(3, 3, {50, 50, 50});
  p.set(1, 1, {100, 60, 50});
  enhance(p.pb, 1.0);
  // R: 100 - (200 - 400) = 300 -> 255; G: 60 - (200 - 240) = 100; B: flat stays.
  EXPECT_EQ(p.at(1, 1), (Rgb{255, 100, 50}));
  EXPECT_EQ(p.at(0, 0), (Rgb{50, 50, 50}));
  EXPECT_EQ(p.at(2, 1), (Rgb{50, 50, 50}));
}

// The pixels of a small picture as a text map: '#' black, '.' white, '?' other.
std::string map_of(Picture &p, int w, int h) {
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
  border.set(0, 2, {0, 0, 0});
  run("Black Expansion", border.pb);
  EXPECT_EQ(map_of(border, 5, 5), ".....\n.....\n#....\n.....\n.....\n");
}

TEST(ToneRecipes, WhiteExpansionReachesTheBorderFromOneStepInside) {
  Picture p(4, 4, {0, 0, 0});
  p.set(1, 1, {210, 210, 210});  // bright, one step inside
  p.set(3, 3, {255, 255, 255});  // bright, on the border: never tested
  run("White Expansion", p.pb);
  EXPECT_EQ(map_of(p, 4, 4), "#.##\n...#\n#.##\n###.\n");
}

TEST(ToneRecipes, CaricatureReportsItsProgress) {
  struct Seen {
    std::vector<double> fractions;
    GdkPixbuf *picture = nullptr;
  } seen;
  OperationContext ctx;
  ctx.user_data = &seen;
  ctx.progress = [](OperationContext *c, GdkPixbuf *pb, double f) {
    auto *s = static_cast<Seen *>(c->user_data);
    s->fractions.push_back(f);
    s->picture = pb;
  };
  Picture p(2, 2, {40, 80, 120});
  run("Caricature", p.pb, &ctx);
  EXPECT_EQ(seen.fractions, (std::vector<double>{0.5, 0.75, 1.0}));
  EXPECT_EQ(seen.picture, p.pb);
}

TEST(OperationRun, AnAreaLimitedFilterChangesOnlyTheArea) {
  Picture p(6, 5, {10, 20, 30});
  ImageArea area{1, 2, 3, 2};
  GdkPixbuf *result = operation_run(operation_find("Reverse"), p.pb, &area, nullptr);
  ASSERT_EQ(result, p.pb);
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
  EXPECT_EQ(snap[(1 * 3 + 2) * 3 + 0], 200);  // packed: no gaps, no alpha
  reverse(p.pb);
  restore_rgb_data(p.pb, snap, si.width, si.height, si.rowstride, si.n_channels);
  g_free(snap);
  EXPECT_EQ(p.at(2, 1), (Rgb{200, 100, 50}));
  EXPECT_EQ(p.at(0, 0), (Rgb{1, 2, 3}));
  EXPECT_EQ(limit_byte_range(256), 255);
  EXPECT_EQ(limit_byte_range(-1), 0);
  EXPECT_EQ(limit_byte_range(17), 17);
}

}  // namespace
