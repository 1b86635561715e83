// The fast PNG reader gives the image library's pixels for every kind it takes and
// declines the others and damaged files; the BMP writer gives the library's file.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <libdeflate.h>
#include <png.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "codecs.h"
#include "image_load.h"
#include "paint_fixtures.h"
#include "png_writer.h"

using namespace fixture;

namespace {

GdkPixbuf *library_load(const std::string &bytes) {
  GdkPixbufLoader *loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar *>(bytes.data()), bytes.size(), nullptr);
  gdk_pixbuf_loader_close(loader, nullptr);
  GdkPixbuf *pb = gdk_pixbuf_loader_get_pixbuf(loader);
  if (pb) g_object_ref(pb);
  g_object_unref(loader);
  return pb;
}

GdkPixbuf *fast_load(const std::string &bytes) {
  return png_decode_fast(reinterpret_cast<const guchar *>(bytes.data()), bytes.size());
}

std::string library_png(GdkPixbuf *pb) {
  gchar *buf = nullptr;
  gsize len = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, "png", nullptr, nullptr));
  std::string s(buf, len);
  g_free(buf);
  return s;
}

void append(png_structp png, png_bytep data, png_size_t n) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), n);
}

// A PNG written with libpng in a kind the fast reader leaves to the library.
std::string libpng_png(int w, int h, int depth, int colour, int interlace, bool transparency) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, append, nullptr);
  png_set_IHDR(png, info, w, h, depth, colour, interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 4);
  png_byte alpha[4] = {0, 128, 255, 255};
  png_color_16 grey_key{};
  if (transparency) png_set_tRNS(png, info, alpha, colour == PNG_COLOR_TYPE_PALETTE ? 4 : 0, &grey_key);
  png_write_info(png, info);
  const int channels = colour == PNG_COLOR_TYPE_RGB ? 3 : 1;
  const int row_bytes = (w * channels * depth + 7) / 8;
  std::vector<png_byte> rows(static_cast<size_t>(row_bytes) * h);
  for (size_t i = 0; i < rows.size(); i++) rows[i] = static_cast<png_byte>((i * 37) & (colour == PNG_COLOR_TYPE_PALETTE ? 0x03 : 0xff));
  std::vector<png_bytep> pointers(h);
  for (int y = 0; y < h; y++) pointers[y] = rows.data() + static_cast<size_t>(y) * row_bytes;
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(Codecs, TheFastPngReaderGivesTheLibrarysPixels) {
  struct Case {
    const char *what;
    Picture picture;
    bool through_own_writer;  // grey and black-and-white pictures become grey PNGs
  };
  std::vector<Case> cases;
  for (int w : {1, 7, 9, 33}) {
    cases.push_back({"RGB", noisy(w, 13, w), false});
    cases.push_back({"RGBA", noisy(w, 5, w, true), false});
    cases.push_back({"grey", make(w, 11, [](int r, int c) { Rgb g{}; g[0] = g[1] = g[2] = (r * 31 + c * 7) % 256; return g; }), true});
    cases.push_back({"black and white", make(w, 9, [](int r, int c) {
      return (r + c) % 3 ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
    }), true});
  }
  for (const Case &c : cases) {
    std::string bytes;
    if (c.through_own_writer) {
      std::string error;
      ASSERT_TRUE(png_encode(c.picture.get(), &bytes, &error)) << error;
    } else {
      bytes = library_png(c.picture.get());
    }
    Picture fast(fast_load(bytes));
    ASSERT_NE(fast.get(), nullptr) << c.what << " " << gdk_pixbuf_get_width(c.picture.get());
    Picture library(library_load(bytes));
    ASSERT_NE(library.get(), nullptr);
    EXPECT_EQ(gdk_pixbuf_get_n_channels(fast.get()), gdk_pixbuf_get_n_channels(library.get())) << c.what;
    EXPECT_TRUE(same(fast.get(), library.get())) << c.what << " " << gdk_pixbuf_get_width(c.picture.get());
  }
}

guint32 be32(const char *p) {
  const auto *u = reinterpret_cast<const unsigned char *>(p);
  return (static_cast<guint32>(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}

// One PNG chunk: length, type, body and its checksum.
std::string png_chunk(const char *type, const std::string &body) {
  std::string c;
  for (int i = 3; i >= 0; i--) c.push_back(static_cast<char>((body.size() >> (8 * i)) & 0xff));
  c += std::string(type, 4) + body;
  const guint32 crc = libdeflate_crc32(0, c.data() + 4, c.size() - 4);
  for (int i = 3; i >= 0; i--) c.push_back(static_cast<char>((crc >> (8 * i)) & 0xff));
  return c;
}

TEST(Codecs, OtherPngKindsAndDamagedFilesAreLeftToTheLibrary) {
  struct Case {
    const char *what;
    std::string bytes;
  } cases[] = {
      {"interlaced", libpng_png(9, 7, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7, false)},
      {"16 bits", libpng_png(9, 7, 16, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, false)},
      {"palette", libpng_png(9, 7, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, false)},
      {"palette with transparency", libpng_png(9, 7, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, true)},
      {"grey with a transparent level", libpng_png(9, 7, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, true)},
      {"4-bit grey", libpng_png(9, 7, 4, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, false)},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(fast_load(c.bytes), nullptr) << c.what;
    // The checked loader still reads them, through the library.
    const std::string path = tmp_path("codecs-kind.png");
    ASSERT_TRUE(g_file_set_contents(path.c_str(), c.bytes.data(), static_cast<gssize>(c.bytes.size()), nullptr));
    LoadedImage r = image_load_checked(path.c_str());
    ASSERT_NE(r.pixbuf, nullptr) << c.what << ": " << r.reason;
    Picture library(library_load(c.bytes));
    EXPECT_TRUE(same(r.pixbuf, library.get())) << c.what;
    g_object_unref(r.pixbuf);
  }
  const std::string good = library_png(noisy(20, 10).get());
  std::string bad_crc = good;
  bad_crc[40] = static_cast<char>(bad_crc[40] ^ 1);  // inside the first data chunk
  std::string no_end = good.substr(0, good.size() - 12);
  std::string cut = good.substr(0, good.size() / 2);
  // The size is checked against the limit from the first header chunk: a file with
  // a second one, or with a data chunk before it, is damaged and must not be
  // decoded at the size of another header.
  const std::string signature = good.substr(0, 8), small_header("\0\0\0\1\0\0\0\1\x08\x02\0\0\0", 13);
  std::string two_headers = signature + png_chunk("IHDR", small_header) + good.substr(8);
  std::string data_first = signature + good.substr(8 + 25, good.size() - 8 - 25 - 12) + good.substr(8, 25) +
                           good.substr(good.size() - 12);
  const size_t data_at = good.find("IDAT") - 4, data_size = be32(good.data() + data_at);
  const std::string data = good.substr(data_at + 8, data_size);
  std::string data_apart = good.substr(0, data_at) + png_chunk("IDAT", data.substr(0, 5)) +
                           png_chunk("tEXt", std::string("a\0b", 3)) + png_chunk("IDAT", data.substr(5)) +
                           good.substr(data_at + 12 + data_size);
  const std::pair<const char *, const std::string *> damaged[] = {
      {"checksum", &bad_crc}, {"no end", &no_end},         {"cut", &cut},
      {"two headers", &two_headers}, {"data before the header", &data_first},
      {"data split by another chunk", &data_apart}};
  for (auto [what, bytes] : damaged) EXPECT_EQ(fast_load(*bytes), nullptr) << what;
  EXPECT_EQ(fast_load("not a png at all, just some text"), nullptr);
}

// A PNG of 8-bit samples whose row y is written with filter type filter_of(y),
// filtered as the format defines it.
std::string png_with_filters(const std::vector<unsigned char> &samples, int w, int h, int channels,
                             int (*filter_of)(int y)) {
  const size_t n = static_cast<size_t>(w) * channels, bpp = static_cast<size_t>(channels);
  std::string raw;
  for (int y = 0; y < h; y++) {
    const unsigned char *row = samples.data() + y * n, *prev = y ? row - n : nullptr;
    const int type = filter_of(y);
    raw.push_back(static_cast<char>(type));
    for (size_t i = 0; i < n; i++) {
      const int a = i >= bpp ? row[i - bpp] : 0, b = prev ? prev[i] : 0, c = prev && i >= bpp ? prev[i - bpp] : 0;
      const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
      const int paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const int predicted[] = {0, a, b, (a + b) / 2, paeth};
      raw.push_back(static_cast<char>(row[i] - predicted[type]));
    }
  }
  libdeflate_compressor *z = libdeflate_alloc_compressor(6);
  std::string data(libdeflate_zlib_compress_bound(z, raw.size()), '\0');
  data.resize(libdeflate_zlib_compress(z, raw.data(), raw.size(), &data[0], data.size()));
  libdeflate_free_compressor(z);
  std::string header;
  for (guint32 v : {static_cast<guint32>(w), static_cast<guint32>(h)})
    for (int i = 3; i >= 0; i--) header.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  header += std::string("\x08", 1);
  header.push_back(static_cast<char>(channels == 1 ? 0 : channels == 3 ? 2 : 6));
  header += std::string(3, '\0');
  return std::string("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) + png_chunk("IDAT", data) +
         png_chunk("IEND", "");
}

TEST(Codecs, TheFastPngReaderUndoesEveryRowFilter) {
  // Each filter on every row (the first row has no row above), and all five in turn; one
  // to five pixels wide, so that picture rows are shorter, as long as or longer than a
  // filtered row with its filter byte (the picture is then decoded in its own buffer or
  // in a second one).
  int (*const filters[])(int) = {[](int) { return 0; }, [](int) { return 1; }, [](int) { return 2; },
                                 [](int) { return 3; }, [](int) { return 4; }, [](int y) { return y % 5; }};
  for (int channels : {1, 3, 4})
    for (int w = 1; w <= 5; w++)
      for (size_t f = 0; f < G_N_ELEMENTS(filters); f++) {
        const int h = 6;
        std::vector<unsigned char> samples(static_cast<size_t>(w) * channels * h);
        unsigned seed = static_cast<unsigned>(w * 31 + channels);
        for (unsigned char &v : samples) v = static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16);
        const std::string bytes = png_with_filters(samples, w, h, channels, filters[f]);
        Picture fast(fast_load(bytes));
        Picture library(library_load(bytes));
        ASSERT_NE(library.get(), nullptr) << channels << " " << w << " " << f;
        ASSERT_NE(fast.get(), nullptr) << channels << " " << w << " " << f;
        EXPECT_TRUE(same(fast.get(), library.get())) << channels << " channels, " << w << " wide, filters " << f;
      }
}

TEST(Codecs, TheBmpWriterWritesTheLibrarysHeaderAndPixels) {
  // The last size is large enough to be converted in bands on several cores.
  const std::pair<int, int> sizes[] = {{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}, {13, 7}, {1031, 1030}};
  for (bool alpha : {false, true})
    for (auto [w, h] : sizes) {
      Picture pb = noisy(w, h, w, alpha);
      const FileBytes file = bmp_encode(pb.get());
      const std::string ours(file.data.get(), file.size);
      gchar *buf = nullptr;
      gsize len = 0;
      ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pb.get(), &buf, &len, "bmp", nullptr, nullptr));
      const std::string theirs(buf, len);
      g_free(buf);
      // The same header and the same pixels in every row; the library leaves the
      // padding at the end of a row unset, the writer clears it.
      ASSERT_EQ(ours.size(), theirs.size()) << w;
      EXPECT_EQ(ours.substr(0, 54), theirs.substr(0, 54)) << w;
      const size_t line = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
      for (int y = 0; y < h; y++) {
        EXPECT_EQ(ours.substr(54 + y * line, w * 3), theirs.substr(54 + y * line, w * 3))
            << "width " << w << (alpha ? " with alpha" : "") << ", row " << y;
        EXPECT_EQ(ours.substr(54 + y * line + w * 3, line - w * 3), std::string(line - w * 3, '\0'));
      }
    }
}

TEST(Codecs, TheFastBmpReaderGivesTheLibrarysPixels) {
  auto fast_bmp = [](const std::string &b) {
    return bmp_decode_fast(reinterpret_cast<const guchar *>(b.data()), b.size());
  };
  for (auto [w, h] : {std::pair<int, int>{1, 1}, {3, 5}, {13, 7}, {1031, 1030}}) {
    const FileBytes file = bmp_encode(noisy(w, h, w).get());
    std::string bottom_up(file.data.get(), file.size);
    // The same rows stored top down, as a negative height says.
    const size_t line = (static_cast<size_t>(w) * 3 + 3) / 4 * 4;
    std::string top_down = bottom_up.substr(0, 54);
    for (int y = h - 1; y >= 0; y--) top_down += bottom_up.substr(54 + y * line, line);
    const gint32 negative = -h;
    for (int i = 0; i < 4; i++) top_down[22 + i] = static_cast<char>((static_cast<guint32>(negative) >> (8 * i)) & 0xff);
    for (const std::string *bytes : {&bottom_up, &top_down}) {
      Picture fast(fast_bmp(*bytes));
      ASSERT_NE(fast.get(), nullptr) << w << "x" << h;
      Picture library(library_load(*bytes));
      ASSERT_NE(library.get(), nullptr) << w << "x" << h;
      EXPECT_TRUE(same(fast.get(), library.get())) << w << "x" << h << (bytes == &top_down ? " top down" : "");
    }
  }
  // Other kinds and short files are left to the library.
  const FileBytes file = bmp_encode(noisy(9, 4).get());
  const std::string good(file.data.get(), file.size);
  std::string bits32 = good, rle = good;
  bits32[28] = 32;
  rle[30] = 1;
  for (const std::string &bad : {bits32, rle, good.substr(0, good.size() - 1), good.substr(0, 40), std::string("BM")})
    EXPECT_EQ(fast_bmp(bad), nullptr);
}

}  // namespace
