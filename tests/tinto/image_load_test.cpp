// Checked loading on hostile files: what is refused, with which reason, before any
// pixel memory is taken; the pixel limit and its override; truncated JPEG data.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>

#include "image_load.h"
#include "paint_fixtures.h"

using fixture::file_bytes;
using fixture::tmp_path;

namespace {

// Passes the length explicitly, so bytes holding NULs are written whole. An existing file of that
// name is replaced, which lets several cases reuse one name. A failed write is only recorded by
// EXPECT_TRUE; the path is returned all the same.
std::string write_file(const std::string &name, const std::string &bytes) {
  std::string path = tmp_path(name);
  EXPECT_TRUE(g_file_set_contents(path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr));
  return path;
}

// Encodes a generated RGB gradient in memory with the image library and returns the bytes as a
// string. The result is a valid file that the callers then patch, cut or extend.
std::string encoded(int w, int h, const char *type) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      // Rows are stepped by the rowstride, not by w * 3, because a row may be padded: 5 pixels
      // take 15 bytes of a 16-byte row.
      guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      p[0] = static_cast<guchar>(x * 7);
      p[1] = static_cast<guchar>(y * 5);
      p[2] = static_cast<guchar>(x ^ y);
    }
  gchar *buf = nullptr;
  gsize len = 0;
  EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, type, nullptr, nullptr));
  std::string s(buf, len);
  g_free(buf);
  g_object_unref(pb);
  return s;
}

// Overwrites four bytes in place, most significant first; the string must already reach at + 4.
void put_be32(std::string *s, size_t at, guint32 v) {
  for (int i = 0; i < 4; i++) (*s)[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
}

guint32 crc32_of(const std::string &s, size_t from, size_t len) {
  guint32 c = 0xffffffffu;
  for (size_t i = from; i < from + len; i++) {
    c ^= static_cast<unsigned char>(s[i]);
    // 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int k = 0; k < 8; k++) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
  }
  return c ^ 0xffffffffu;
}

// A small PNG whose header claims w x h pixels (with a valid header checksum).
std::string png_claiming(guint32 w, guint32 h) {
  std::string s = encoded(4, 4, "png");
  // Signature (8), then the IHDR chunk: length (4), "IHDR", width, height, ...
  put_be32(&s, 16, w);
  put_be32(&s, 20, h);
  // Comes after both sizes are patched, since the checksum covers them: 4 type bytes from offset
  // 12 plus 13 header bytes make 17, and the checksum follows at 12 + 17 = 29.
  put_be32(&s, 29, crc32_of(s, 12, 17));
  return s;
}

// A small JPEG whose frame header claims w x h pixels.
std::string jpeg_claiming(int w, int h) {
  std::string s = encoded(8, 8, "jpeg");
  // FF C0 starts a baseline frame header. Two length bytes and one precision byte follow, so the
  // height is at +5 and the width at +7, both big-endian: 40000 is stored as 9C 40. No checksum
  // needs renewing here.
  size_t sof = s.find("\xff\xc0");
  EXPECT_NE(sof, std::string::npos);
  s[sof + 5] = static_cast<char>(h >> 8);
  s[sof + 6] = static_cast<char>(h & 0xff);
  s[sof + 7] = static_cast<char>(w >> 8);
  s[sof + 8] = static_cast<char>(w & 0xff);
  return s;
}

TEST(ImageLoad, RefusesWhatIsNoPictureAndSaysWhy) {
  std::string folder = tmp_path("load-folder");
  g_mkdir(folder.c_str(), 0700);
  std::string fifo = tmp_path("load-fifo");
  // mkfifo fails on an existing name, so a FIFO left by an earlier run is removed first.
  g_unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char *what;
    std::string file;
    std::string reason;
  } cases[] = {
      {"missing", tmp_path("load-missing.png"), "No such file or directory"},
      {"a folder", folder, "it is a folder"},
      {"a FIFO, which would block the read", fifo, "it is not a regular file"},
      {"empty", write_file("load-empty.png", ""), "the file is empty"},
      {"text", write_file("load-text.png", "just some text\n"), "not a picture of a known type"},
      {"a PNG claiming 46341 x 46341", write_file("load-bomb.png", png_claiming(46341, 46341)),
       "too large: 46341 x 46341 pixels, more than the limit of 512000000 (TINTO_MAX_PIXELS)"},
      {"a JPEG claiming 40000 x 40000", write_file("load-bomb.jpg", jpeg_claiming(40000, 40000)),
       "too large: 40000 x 40000 pixels"},
  };
  for (const Case &c : cases) {
    LoadedImage r = image_load_checked(c.file.c_str());
    EXPECT_EQ(r.pixbuf, nullptr) << c.what;
    if (r.pixbuf) g_object_unref(r.pixbuf);
    // rfind from position 0 matches only a prefix, so an expected reason may give just the start
    // of the message, as the JPEG case does.
    EXPECT_EQ(r.reason.rfind(c.reason, 0), 0u) << c.what << ": " << r.reason;
  }
  g_unlink(fifo.c_str());
}

TEST(ImageLoad, ThePixelLimitCanBeSetInTheEnvironment) {
  std::string file = write_file("load-limit.png", encoded(40, 30, "png"));
  struct Case {
    const char *limit;
    bool loads;
  } cases[] = {{"1199", false}, {"1200", true}, {"not a number", true}, {"-5", true}, {"", true}};
  for (const Case &c : cases) {
    g_setenv("TINTO_MAX_PIXELS", c.limit, TRUE);
    LoadedImage r = image_load_checked(file.c_str());
    EXPECT_EQ(r.pixbuf != nullptr, c.loads) << c.limit << ": " << r.reason;
    if (r.pixbuf) {
      EXPECT_EQ(gdk_pixbuf_get_width(r.pixbuf), 40);
      EXPECT_NE(r.format, nullptr);
      EXPECT_TRUE(r.reason.empty());
      g_object_unref(r.pixbuf);
    } else {
      EXPECT_EQ(r.reason, "too large: 40 x 30 pixels, more than the limit of 1199 (TINTO_MAX_PIXELS)");
    }
  }
  // Later tests in this process must not inherit the last case's value. The check after it also
  // shows that the limit follows the environment again once the variable is gone.
  g_unsetenv("TINTO_MAX_PIXELS");
  EXPECT_EQ(image_max_pixels(), 512000000LL);
}

TEST(ImageLoad, AJpegThatEndsEarlyLoadsWithAWarning) {
  const std::string whole = encoded(64, 48, "jpeg");
  // An application segment right after the start marker, holding FF D9 as the end
  // of an embedded thumbnail does.
  const std::string with_thumbnail_end =
      whole.substr(0, 2) + std::string("\xff\xe1\x00\x08thb\xff\xd9\x00", 10) + whole.substr(2);
  // The inserted segment's length field, 8, counts its own two bytes, "thb", FF D9 and a zero.
  // Looking for FF D9 anywhere would take that marker for the end and miss the cut; looking only
  // at the last two bytes would warn about the padded and trailed files.
  struct Case {
    const char *what;
    std::string bytes;
    bool warned;
  } cases[] = {
      {"whole", whole, false},
      {"whole with zero padding", whole + std::string(16, '\0'), false},
      {"cut in the middle of its data", whole.substr(0, whole.size() * 2 / 3), true},
      // Cameras append data after the end marker (a trailer, a motion photo's video).
      {"whole with other data after its end", whole + "TRAILER\x01\x02\x03 of a camera", false},
      {"cut, with an embedded thumbnail's end marker in a header segment", with_thumbnail_end.substr(0, with_thumbnail_end.size() * 2 / 3), true},
  };
  for (const Case &c : cases) {
    std::string file = write_file("load-cut.jpg", c.bytes);
    LoadedImage r = image_load_checked(file.c_str());
    // A cut file must still give a picture; only the warning tells it from a whole one.
    ASSERT_NE(r.pixbuf, nullptr) << c.what << ": " << r.reason;
    g_object_unref(r.pixbuf);
    EXPECT_EQ(!r.warning.empty(), c.warned) << c.what << ": " << r.warning;
  }
  // A PNG never carries the JPEG warning.
  LoadedImage png = image_load_checked(write_file("load-ok.png", encoded(5, 5, "png")).c_str());
  ASSERT_NE(png.pixbuf, nullptr);
  g_object_unref(png.pixbuf);
  EXPECT_TRUE(png.warning.empty());
}

}  // namespace
