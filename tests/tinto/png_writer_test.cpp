// PNG output: every kind of picture reads back with the same pixels, in the smallest
// colour type that holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "codecs.h"
#include "png_writer.h"

namespace {

struct Case {
  const char *what;
  bool alpha;
  int (*value)(int x, int y, int channel);
  int bit_depth, colour_type;  // as written in the file's header
};

const Case cases[] = {
    {"colour", false, [](int x, int y, int c) { return (x * 40 + y * 7 + c * 90) % 256; }, 8, 2},
    {"colour with alpha", true, [](int x, int y, int c) { return c == 3 ? x * 20 : (x + y + c) * 11 % 256; }, 8, 6},
    {"grey", false, [](int x, int y, int) { return (x * 31 + y * 17) % 256; }, 8, 0},
    {"black and white", false, [](int x, int y, int) { return (x + y) % 3 ? 255 : 0; }, 1, 0},
    {"all black", false, [](int, int, int) { return 0; }, 1, 0},
    {"nearly grey", false, [](int x, int, int c) { return x == 4 && c == 2 ? 101 : 100; }, 8, 2},
};

TEST(PngWriter, PicturesReadBackUnchangedInTheSmallestColourType) {
  for (const Case &c : cases) {
    // 13 pixels wide: the one-bit rows end in a partly used byte.
    const int w = 13, h = 5;
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, c.alpha, 8, w, h);
    int nc = gdk_pixbuf_get_n_channels(pb);
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int ch = 0; ch < nc; ch++)
          gdk_pixbuf_get_pixels(pb)[y * gdk_pixbuf_get_rowstride(pb) + x * nc + ch] =
              static_cast<guchar>(c.value(x, y, ch));
    std::string png, error;
    ASSERT_TRUE(png_encode(pb, &png, &error)) << c.what << ": " << error;
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(static_cast<unsigned char>(png[24]), c.bit_depth) << c.what;
    EXPECT_EQ(static_cast<unsigned char>(png[25]), c.colour_type) << c.what;

    GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(png.data()), png.size(), nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    GdkPixbuf *back = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_EQ(gdk_pixbuf_get_width(back), w);
    ASSERT_EQ(gdk_pixbuf_get_n_channels(back), nc) << c.what;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int ch = 0; ch < nc; ch++)
          ASSERT_EQ(gdk_pixbuf_read_pixels(back)[y * gdk_pixbuf_get_rowstride(back) + x * nc + ch],
                    c.value(x, y, ch))
              << c.what << " at " << x << "," << y << " channel " << ch;
    g_object_unref(loader);
    g_object_unref(pb);
  }
}

TEST(PngWriter, PicturesOverAMillionPixelsWideOrHighAreWritten) {
  // The format allows sides up to 2^31 - 1; the PNG library's default stops at a
  // million, which the workbench loads (and makes) without trouble.
  const struct {
    int w, h;
  } sizes[] = {{1000001, 1}, {1, 1000001}};
  for (const auto &s : sizes) {
    GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, s.w, s.h);
    ASSERT_NE(pb, nullptr);
    const int rs = gdk_pixbuf_get_rowstride(pb);
    guchar *px = gdk_pixbuf_get_pixels(pb);
    for (int y = 0; y < s.h; y++)
      for (int x = 0; x < s.w; x++) {
        guchar *p = px + static_cast<size_t>(y) * rs + static_cast<size_t>(x) * 3;
        p[0] = static_cast<guchar>(x + y);
        p[1] = static_cast<guchar>(3 * x);
        p[2] = static_cast<guchar>(7 * y);
      }
    std::string png, error;
    ASSERT_TRUE(png_encode(pb, &png, &error)) << s.w << " x " << s.h << ": " << error;
    GdkPixbuf *back = png_decode_fast(reinterpret_cast<const guchar *>(png.data()), png.size());
    ASSERT_NE(back, nullptr) << s.w << " x " << s.h;
    EXPECT_EQ(gdk_pixbuf_get_width(back), s.w);
    EXPECT_EQ(gdk_pixbuf_get_height(back), s.h);
    const int brs = gdk_pixbuf_get_rowstride(back), bnc = gdk_pixbuf_get_n_channels(back);
    const guchar *bp = gdk_pixbuf_read_pixels(back);
    bool same = true;
    for (int y = 0; y < s.h && same; y++)
      for (int x = 0; x < s.w && same; x++)
        same = std::equal(px + static_cast<size_t>(y) * rs + static_cast<size_t>(x) * 3,
                          px + static_cast<size_t>(y) * rs + static_cast<size_t>(x) * 3 + 3,
                          bp + static_cast<size_t>(y) * brs + static_cast<size_t>(x) * bnc);
    EXPECT_TRUE(same) << s.w << " x " << s.h;
    g_object_unref(back);
    g_object_unref(pb);
  }
}

}  // namespace
