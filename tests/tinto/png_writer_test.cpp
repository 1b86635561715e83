// PNG output: every kind of picture reads back with the same pixels, in the smallest
// colour type that holds them.
#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "codecs.h"
#include "paint_fixtures.h"
#include "png_writer.h"
#include "row_bands.h"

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

// The zlib stream of a PNG file: its data chunks joined, without the two-byte zlib
// header (which only tells the window size the writer allowed itself).
std::string compressed_data(const std::string &png) {
  std::string data;
  for (size_t at = 8; at + 12 <= png.size();) {
    const auto *p = reinterpret_cast<const unsigned char *>(png.data() + at);
    const size_t len = (size_t{p[0]} << 24) | (size_t{p[1]} << 16) | (size_t{p[2]} << 8) | p[3];
    if (std::memcmp(p + 4, "IDAT", 4) == 0) data.append(png, at + 8, len);
    at += 12 + len;
  }
  return data.size() > 2 ? data.substr(2) : std::string();
}

void append_to(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), n);
}

// The picture written by the PNG library with its default filtering and compression,
// in the colour type and depth given.
std::string library_default_png(GdkPixbuf *pb, int depth, int colour) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int rs = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append_to, nullptr);
  png_set_IHDR(png, info, w, h, depth, colour, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<size_t>(w) * 4);
  for (int y = 0; y < h; y++) {
    const guchar *p = gdk_pixbuf_read_pixels(pb) + static_cast<size_t>(y) * rs;
    if (colour != PNG_COLOR_TYPE_GRAY) {
      png_write_row(png, const_cast<png_bytep>(p));
      continue;
    }
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < w; x++) {
      if (depth == 8)
        row[x] = p[x * nc];
      else if (p[x * nc])
        row[x >> 3] |= static_cast<png_byte>(0x80 >> (x & 7));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

GdkPixbuf *library_read(const std::string &png) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(png.data()), png.size(), nullptr);
  GdkPixbuf *pb = gdk_pixbuf_loader_close(loader, nullptr) ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
  if (pb) g_object_ref(pb);
  g_object_unref(loader);
  return pb;
}

// A photograph-like picture of each kind the writer tells apart: smooth gradients
// with a little noise (or, for two levels, a dithered pattern).
struct Kind {
  const char *what;
  bool alpha;
  int depth, colour;
  fixture::Rgb (*colour_at)(int r, int c);
};
const Kind kinds[] = {
    {"colour", false, 8, PNG_COLOR_TYPE_RGB,
     [](int r, int c) { return fixture::Rgb{(c + (r * 7 + c * 13) % 9) % 256, (r + c % 5) % 256, (r * c / 64) % 256}; }},
    {"colour with alpha", true, 8, PNG_COLOR_TYPE_RGB_ALPHA,
     [](int r, int c) { return fixture::Rgb{(c * 3 + r) % 256, (r / 2 + (c * 11) % 7) % 256, 90}; }},
    {"grey", false, 8, PNG_COLOR_TYPE_GRAY,
     [](int r, int c) { int v = (r + c + (r * 31 + c * 17) % 11) % 256; return fixture::Rgb{v, v, v}; }},
    {"black and white", false, 1, PNG_COLOR_TYPE_GRAY,
     [](int r, int c) { int v = (r * 5 + c * 3) % 7 < 3 ? 255 : 0; return fixture::Rgb{v, v, v}; }},
};

TEST(PngWriter, SmallPicturesCompressExactlyAsTheLibrarysDefaults) {
  // Each row takes the same filter as the PNG library would choose, and the rows are
  // compressed with the same settings: the compressed data is the same, byte for byte.
  for (const Kind &k : kinds)
    for (auto [w, h] : {std::pair<int, int>{3, 1}, {1, 9}, {61, 37}, {300, 200}}) {
      fixture::Picture pb = fixture::make(w, h, k.colour_at, k.alpha);
      std::string ours, error;
      ASSERT_TRUE(png_encode(pb.get(), &ours, &error)) << error;
      const std::string theirs = library_default_png(pb.get(), k.depth, k.colour);
      EXPECT_EQ(compressed_data(ours), compressed_data(theirs)) << k.what << " " << w << " x " << h;
      EXPECT_LE(ours.size(), theirs.size()) << k.what << " " << w << " x " << h;
    }
}

// A few bits of noise for pixel (r, c) and channel k, the same on every run.
int noise(int r, int c, int k) {
  unsigned v = static_cast<unsigned>(r) * 2654435761u ^ static_cast<unsigned>(c) * 40503u ^ static_cast<unsigned>(k) * 97u;
  v ^= v >> 13;
  v *= 0x5bd1e995u;
  return static_cast<int>((v ^ (v >> 15)) & 255);
}

// Pictures that compress to several megabytes, so that they stay in pieces.
const Kind noisy_kinds[] = {
    {"noisy colour", false, 8, PNG_COLOR_TYPE_RGB,
     [](int r, int c) { return fixture::Rgb{noise(r, c, 0), noise(r, c, 1), noise(r, c, 2)}; }},
    {"noisy colour with alpha", true, 8, PNG_COLOR_TYPE_RGB_ALPHA,
     [](int r, int c) { return fixture::Rgb{noise(r, c, 0), c % 256, noise(r, c, 2)}; }},
    {"noisy grey", false, 8, PNG_COLOR_TYPE_GRAY,
     [](int r, int c) { int v = noise(r, c, 0); return fixture::Rgb{v, v, v}; }},
};

TEST(PngWriter, LargePicturesCompressedInPiecesReadBackExactly) {
  // Over a megapixel the rows are filtered over cores and compressed in pieces (or, when
  // the result is small, once more in one): the file must read back with the same pixels
  // in the PNG library and in the fast reader, be no larger than the library's own, and
  // be the same file as when made on one core.
  std::vector<std::pair<Kind, int>> cases;
  for (const Kind &k : kinds) cases.emplace_back(k, 1029);
  for (const Kind &k : noisy_kinds) cases.emplace_back(k, k.alpha ? 1029 : 2111);
  for (const auto &[k, h] : cases) {
    fixture::Picture pb = fixture::make(1031, h, k.colour_at, k.alpha);
    std::string shared, alone, error;
    ASSERT_TRUE(png_encode(pb.get(), &shared, &error)) << error;
    row_bands_max_cores = 1;
    const bool alone_ok = png_encode(pb.get(), &alone, &error);
    row_bands_max_cores = 8;
    ASSERT_TRUE(alone_ok) << error;
    EXPECT_TRUE(shared == alone) << k.what << ": the file depends on the number of cores";
    EXPECT_EQ(static_cast<unsigned char>(shared[24]), k.depth) << k.what;
    EXPECT_EQ(static_cast<unsigned char>(shared[25]), k.colour) << k.what;
    EXPECT_LE(shared.size(), library_default_png(pb.get(), k.depth, k.colour).size()) << k.what;
    GdkPixbuf *by_library = library_read(shared);
    GdkPixbuf *by_fast_reader = png_decode_fast(reinterpret_cast<const guchar *>(shared.data()), shared.size());
    for (GdkPixbuf *back : {by_library, by_fast_reader}) {
      ASSERT_NE(back, nullptr) << k.what;
      fixture::Picture rgb(gdk_pixbuf_get_has_alpha(back) || !k.alpha ? GDK_PIXBUF(g_object_ref(back)) : nullptr);
      ASSERT_TRUE(rgb) << k.what << ": alpha lost";
      EXPECT_TRUE(fixture::same(rgb.get(), pb.get())) << k.what;
    }
    g_object_unref(by_library);
    g_object_unref(by_fast_reader);
  }
}

TEST(PngWriter, OnePixelAnywhereInALargePictureDecidesItsKind) {
  // The kind is found over cores, in bands of rows: a single colour pixel in a grey
  // picture, or a single grey one in a black-and-white picture, counts in any band.
  const int w = 1031, h = 1029;
  const std::pair<int, int> places[] = {{0, 0}, {h / 2, w / 2}, {h - 1, w - 1}};
  for (auto [r, c] : places) {
    const struct {
      const char *what;
      fixture::Rgb odd;
      int depth, colour;
    } cases[] = {{"a colour pixel", {10, 10, 11}, 8, 2}, {"a grey pixel", {128, 128, 128}, 8, 0}};
    for (const auto &k : cases) {
      fixture::Picture pb = fixture::make(w, h, [](int y, int x) { int v = (x + y) % 2 ? 255 : 0; return fixture::Rgb{v, v, v}; });
      fixture::set(pb.get(), r, c, k.odd);
      std::string png, error;
      ASSERT_TRUE(png_encode(pb.get(), &png, &error)) << error;
      EXPECT_EQ(static_cast<unsigned char>(png[24]), k.depth) << k.what << " at " << r << "," << c;
      EXPECT_EQ(static_cast<unsigned char>(png[25]), k.colour) << k.what << " at " << r << "," << c;
    }
  }
}

}  // namespace
