// Resizes, turns and mirrors, checked pixel by pixel against the index rules of the
// turns and the sizes of the resizes.
#include <gtest/gtest.h>

#include "geometry.h"
#include "operations.h"
#include "paint_fixtures.h"

using namespace fixture;

namespace {

Picture apply(const char *name, GdkPixbuf *pb) {
  const Operation *op = operation_find(Dispatcher::Process, name);
  EXPECT_NE(op, nullptr) << name;
  return Picture(op ? op->apply(pb, nullptr) : nullptr);
}

Picture numbered(int w, int h, bool alpha = false) {
  return make(w, h, [](int r, int c) { return Rgb{r, c, r * 16 + c}; }, alpha);
}

TEST(GeometryTest, Rotate90Of4x2PutsTheTopLeftPixelTopRight) {
  Picture src = numbered(4, 2);
  Picture out = apply("Rotate 90deg.", src.get());
  ASSERT_EQ(gdk_pixbuf_get_width(out.get()), 2);
  ASSERT_EQ(gdk_pixbuf_get_height(out.get()), 4);
  EXPECT_EQ(rgb(out.get(), 0, 1), rgb(src.get(), 0, 0));
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 2; j++) EXPECT_EQ(rgb(out.get(), i, j), rgb(src.get(), 1 - j, i));
}

TEST(GeometryTest, TurnsAndMirrorsFollowTheirIndexRules) {
  // The large picture is shared out over several cores, in uneven bands and blocks.
  const struct Size {
    int w, h;
    bool alpha;
  } sizes[] = {{5, 3, true}, {1037, 1013, false}};
  for (const Size &size : sizes) {
    const int W = size.w, H = size.h;
    Picture src = make(W, H, [](int r, int c) { return Rgb{r % 256, c % 256, (r * 16 + c) % 256}; }, size.alpha);
    struct Case {
      const char *name;
      int out_w, out_h;
      // The source pixel (row, col) of output pixel (i, j).
      std::pair<int, int> (*from)(int i, int j, int W, int H);
    } cases[] = {
        {"Rotate 90deg.", H, W, [](int i, int j, int, int H) { return std::make_pair(H - 1 - j, i); }},
        {"Rotate 180deg.", W, H, [](int i, int j, int W, int H) { return std::make_pair(H - 1 - i, W - 1 - j); }},
        {"Rotate 270deg.", H, W, [](int i, int j, int W, int) { return std::make_pair(j, W - 1 - i); }},
        {"Flip Horizontal", W, H, [](int i, int j, int W, int) { return std::make_pair(i, W - 1 - j); }},
        {"Flip Vertical", W, H, [](int i, int j, int, int H) { return std::make_pair(H - 1 - i, j); }},
    };
    for (const Case &c : cases) {
      Picture out = apply(c.name, src.get());
      ASSERT_EQ(gdk_pixbuf_get_width(out.get()), c.out_w) << c.name;
      ASSERT_EQ(gdk_pixbuf_get_height(out.get()), c.out_h) << c.name;
      EXPECT_FALSE(gdk_pixbuf_get_has_alpha(out.get())) << c.name;
      for (int i = 0; i < c.out_h; i++)
        for (int j = 0; j < c.out_w; j++) {
          auto [r, col] = c.from(i, j, W, H);
          ASSERT_EQ(rgb(out.get(), i, j), rgb(src.get(), r, col)) << c.name << " " << W << "x" << H << " " << i << "," << j;
        }
    }
  }
}

TEST(GeometryTest, Rotate180TwiceGivesTheStartingPicture) {
  Picture src = noisy(7, 4);
  Picture once = apply("Rotate 180deg.", src.get());
  Picture twice = apply("Rotate 180deg.", once.get());
  EXPECT_TRUE(same(twice.get(), src.get()));
}

TEST(GeometryTest, ResizeSizesRoundHalfUp) {
  struct Case {
    const char *name;
    int w, h, out_w, out_h;
  } cases[] = {
      {"Resize 33%", 100, 100, 33, 33},  {"Resize 141%", 100, 100, 141, 141}, {"Resize 50%", 5, 3, 3, 2},
      {"Resize 90%", 10, 20, 9, 18},     {"Resize 300%", 2, 1, 6, 3},         {"Resize 33%", 1, 1, 1, 1},
  };
  for (const Case &c : cases) {
    Picture src = noisy(c.w, c.h);
    Picture out = apply(c.name, src.get());
    EXPECT_EQ(gdk_pixbuf_get_width(out.get()), c.out_w) << c.name << " " << c.w;
    EXPECT_EQ(gdk_pixbuf_get_height(out.get()), c.out_h) << c.name << " " << c.h;
  }
  // Any "Resize N%" scales by N; a name without a positive number has no result.
  Picture src = noisy(10, 10);
  Picture out(geometry_apply("Resize 70%", src.get(), nullptr));
  EXPECT_EQ(gdk_pixbuf_get_width(out.get()), 7);
  EXPECT_EQ(geometry_apply("Resize x%", src.get(), nullptr), nullptr);
  EXPECT_EQ(geometry_apply("Turn", src.get(), nullptr), nullptr);
}

TEST(GeometryTest, ScreenSizeFitsTheWidthThenTheHeight) {
  struct Case {
    int sw, sh, w, h, nw, nh;
  } cases[] = {
      {1280, 1024, 200, 100, 1230, 615},
      {1280, 1024, 100, 200, 450, 900},
      {1280, 1024, 1230, 900, 1230, 900},
  };
  for (const Case &c : cases) {
    int nw, nh;
    screen_size_target(c.sw, c.sh, c.w, c.h, &nw, &nh);
    EXPECT_EQ(nw, c.nw) << c.w << "x" << c.h;
    EXPECT_EQ(nh, c.nh) << c.w << "x" << c.h;
  }
  OperationContext ctx;
  ctx.screen_width = 1280;
  ctx.screen_height = 1024;
  Picture src = noisy(200, 100);
  const Operation *op = operation_find(Dispatcher::Process, "Screen Size");
  Picture out(op->apply(src.get(), &ctx));
  EXPECT_EQ(gdk_pixbuf_get_width(out.get()), 1230);
  EXPECT_EQ(gdk_pixbuf_get_height(out.get()), 615);
  // A picture so narrow for its height that the fitted width comes out as 0 has no
  // result: the picture stays as it was.
  Picture thin = noisy(1, 5000);
  EXPECT_EQ(op->apply(thin.get(), &ctx), nullptr);
}

TEST(GeometryTest, RotatingASelectedAreaPastesItClippedAtTheBorder) {
  Picture pic = noisy(60, 50);
  Picture before = copy(pic.get());
  const ImageArea area = {10, 30, 40, 20};
  Picture block = Picture(gdk_pixbuf_new_subpixbuf(before.get(), 10, 30, 40, 20));
  Picture turned = apply("Rotate 90deg.", block.get());  // 20 x 40
  Picture result(operation_run(operation_find(Dispatcher::Process, "Rotate 90deg."), pic.get(), &area, nullptr));
  ASSERT_NE(result, nullptr);
  for (int r = 0; r < 50; r++)
    for (int c = 0; c < 60; c++) {
      const bool pasted = r >= 30 && c >= 10 && c < 30;
      const Rgb want = pasted ? rgb(turned.get(), r - 30, c - 10) : rgb(before.get(), r, c);
      ASSERT_EQ(rgb(pic.get(), r, c), want) << r << "," << c;
    }
}

// The changes made in a picture's own pixels, each with the operation whose new
// picture it must match byte for byte.
struct InPlace {
  const char *operation;
  bool (*change)(GdkPixbuf *pbuf);
};
const InPlace in_place_changes[] = {
    {"Flip Horizontal", [](GdkPixbuf *pb) { return flip_in_place(pb, 0); }},
    {"Flip Vertical", [](GdkPixbuf *pb) { return flip_in_place(pb, 1); }},
    {"Rotate 180deg.", rotate_180_in_place},
};

TEST(GeometryTest, ChangesInPlaceGiveThePixelsOfTheNewPicture) {
  // Odd and even sides (the middle column or row stays, or is reversed on its own),
  // one column and one row, rows padded past their pixels (5 x 3 bytes in a 16-byte
  // row), and pictures shared out over cores, of an odd and an even height.
  const struct Size {
    int w, h;
  } sizes[] = {{1, 1}, {1, 3}, {1, 4}, {3, 1}, {4, 1}, {2, 2}, {5, 4}, {6, 3}, {5, 5}, {1037, 1013}, {1024, 1030}};
  for (const InPlace &c : in_place_changes)
    for (const Size &size : sizes) {
      Picture src = noisy(size.w, size.h, 3);
      Picture want = apply(c.operation, src.get());
      Picture pic = copy(src.get());
      ASSERT_TRUE(c.change(pic.get())) << c.operation << ": " << size.w << " x " << size.h;
      EXPECT_TRUE(same(pic.get(), want.get())) << c.operation << ": " << size.w << " x " << size.h;
    }
}

TEST(GeometryTest, ChangesInPlaceLeaveWhatTheyCannotChangeSo) {
  // The new picture drops the alpha channel, which a change in place cannot do.
  for (const InPlace &c : in_place_changes) {
    Picture src = noisy(4, 3, 3, true);
    Picture pic = copy(src.get());
    EXPECT_FALSE(c.change(pic.get())) << c.operation;
    EXPECT_TRUE(same(pic.get(), src.get())) << c.operation;
  }
  // A transpose changes the size.
  Picture src = noisy(4, 3, 3);
  Picture pic = copy(src.get());
  EXPECT_FALSE(flip_in_place(pic.get(), 2));
  EXPECT_TRUE(same(pic.get(), src.get()));
}

TEST(GeometryTest, FlipWithAnUnknownModeGivesAnUnfilledPicture) {
  Picture src = noisy(3, 2);
  Picture out(flip(src.get(), 7));
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(out.get()), 3);
}

}  // namespace
