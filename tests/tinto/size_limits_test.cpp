// The workbench at the edges of picture sizes: products of sizes and factors that
// pass INT_MAX, and the character art's bound on tall pictures.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "geometry.h"
#include "image_info.h"
#include "operations.h"
#include "paint_fixtures.h"
#include "textize.h"
#include "utils.h"

using namespace fixture;

namespace {

TEST(SizeLimits, AutoPaintOnAPictureWiderThanIntMaxOver400) {
  // 400 x 6,000,000 passes INT_MAX: the dab positions must still lie in the picture.
  constexpr int kWidth = 6000000;
  Picture pb(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, 1));
  ASSERT_TRUE(pb);
  guchar *p = gdk_pixbuf_get_pixels(pb.get());
  for (int x = 0; x < kWidth; x++) {
    const guchar v = x % 2 ? 0 : 255;
    p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
  }
  const Operation *op = operation_find("Auto Paint");
  ASSERT_NE(op, nullptr);
  OperationContext ctx;
  GdkPixbuf *result = operation_run(op, pb.get(), nullptr, &ctx);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(result), kWidth);
  g_object_unref(result);
}

TEST(SizeLimits, ScreenSizeTargetOfExtremeProportions) {
  struct Case {
    int sw, sh, w, h, nw, nh;
  } cases[] = {
      {1280, 1024, 640, 480, 1200, 900},      // limited by the height
      {1280, 1024, 1000, 100, 1230, 123},     // limited by the width
      {1280, 1024, 2000, 1800000, 1, 900},    // height x screen width passes INT_MAX
      {1280, 1024, 1800000, 2000, 1230, 1},
      {4000, 4000, 1000000, 1000000, 3876, 3876},
  };
  for (const Case &c : cases) {
    int nw = 0, nh = 0;
    screen_size_target(c.sw, c.sh, c.w, c.h, &nw, &nh);
    EXPECT_EQ(nw, c.nw) << c.w << " x " << c.h;
    EXPECT_EQ(nh, c.nh) << c.w << " x " << c.h;
  }
}

TEST(SizeLimits, ZoomedSizesOfWidePictures) {
  // A float holds whole numbers exactly only up to 2^24, and a zoomed size past
  // INT_MAX cannot be shown: such a size is 0, which the window takes as "nothing
  // to show at that size".
  struct Case {
    float z;
    int w, h, zw, zh;
  } cases[] = {
      {1.0f, 16777217, 1, 16777217, 1},
      {1.0f, 1, 30000001, 1, 30000001},
      {0.5f, 16777219, 2, 8388609, 1},
      {2.0f, 1500000000, 1, 0, 2},
      {1.1f, 10, 2000000000, 11, 0},
      {0.1f, 5, 5, 0, 0},
  };
  for (const Case &c : cases) {
    int zw = -1, zh = -1;
    zoomed_size(c.z, c.w, c.h, &zw, &zh);
    EXPECT_EQ(zw, c.zw) << c.z << " x " << c.w;
    EXPECT_EQ(zh, c.zh) << c.z << " x " << c.h;
  }
}

TEST(SizeLimits, PixelCountsFromTwoToThe31AreRefused) {
  EXPECT_TRUE(pixel_count_fits_int(46340, 46340));
  EXPECT_TRUE(pixel_count_fits_int(INT_MAX, 1));
  EXPECT_FALSE(pixel_count_fits_int(46341, 46341));
  EXPECT_FALSE(pixel_count_fits_int(65536, 32768));
  EXPECT_EQ(textize_vector_refusal(640, 480), "");
  EXPECT_NE(textize_vector_refusal(65536, 32768).find("2^31"), std::string::npos);
}

TEST(SizeLimits, CharacterArtLinesAndTheirBound) {
  struct Case {
    int w, h;
    long long lines;
    bool refused;
  } cases[] = {
      {79, 79, 40, false},   {79, 100, 50, false},     {640, 480, 30, false},
      {1, 800, 31600, false}, {1, 1265, 49968, false}, {1, 1266, 50007, true},    {1, 5000, 197500, true},
      {1, INT_MAX, 84825604056, true},                 {INT_MAX, 1, 0, false},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(static_cast<double>(textize_line_count(c.w, c.h)), static_cast<double>(c.lines), 1.0)
        << c.w << " x " << c.h;
    const std::string why = textize_art_refusal(c.w, c.h);
    EXPECT_EQ(!why.empty(), c.refused) << c.w << " x " << c.h << ": " << why;
    if (c.refused) {
      EXPECT_NE(why.find("more than 50000"), std::string::npos) << why;
    }
  }
  // A refused picture gives no art at all instead of an unbounded one.
  Picture tall = flat(1, 5000, {0, 0, 0});
  EXPECT_EQ(textize_text(tall.get()), "");
  EXPECT_EQ(textize_html(tall.get(), "t").find("<font"), std::string::npos);
  Picture fits = flat(1, 1265, {0, 0, 0});
  EXPECT_EQ(textize_text(fits.get()).size(), 49968u * 80u);
}

}  // namespace
