// PNG encoding with the smallest lossless colour type for the picture.
#include "png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace {

enum class PngKind { Rgb, Rgba, Grey, TwoLevel };

PngKind kind_of(const GdkPixbuf *pb) {
  if (gdk_pixbuf_get_has_alpha(pb)) return PngKind::Rgba;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int rs = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
  const guchar *pixels = gdk_pixbuf_read_pixels(pb);
  bool two_level = true;
  for (int y = 0; y < h; y++) {
    const guchar *p = pixels + static_cast<size_t>(y) * rs;
    for (int x = 0; x < w; x++, p += nc) {
      if (p[0] != p[1] || p[1] != p[2]) return PngKind::Rgb;
      if (p[0] != 0 && p[0] != 255) two_level = false;
    }
  }
  return two_level ? PngKind::TwoLevel : PngKind::Grey;
}

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), length);
}

void no_flush(png_structp) {}

void report_error(png_structp png, png_const_charp message) {
  *static_cast<std::string *>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

}  // namespace

bool png_encode(const GdkPixbuf *pb, std::string *out, std::string *error) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int rs = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
  const guchar *pixels = gdk_pixbuf_read_pixels(pb);
  const PngKind kind = kind_of(pb);
  std::string message;
  std::vector<png_byte> row(static_cast<size_t>(w) * 4 + 1);
  out->clear();

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, report_error, ignore_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, nullptr);
    if (error) *error = "out of memory";
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = message.empty() ? "PNG encoding failed" : message;
    out->clear();
    return false;
  }
  png_set_write_fn(png, out, append_bytes, no_flush);
  // The library refuses sides above a million pixels unless told otherwise; the format
  // itself allows 2^31 - 1, and the workbench makes such pictures.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  int colour = kind == PngKind::Rgba   ? PNG_COLOR_TYPE_RGB_ALPHA
               : kind == PngKind::Rgb  ? PNG_COLOR_TYPE_RGB
                                       : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, w, h, kind == PngKind::TwoLevel ? 1 : 8, colour, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) {
    const guchar *p = pixels + static_cast<size_t>(y) * rs;
    switch (kind) {
      case PngKind::Rgb:
      case PngKind::Rgba:
        png_write_row(png, const_cast<png_bytep>(p));
        continue;
      case PngKind::Grey:
        for (int x = 0; x < w; x++) row[x] = p[x * nc];
        break;
      case PngKind::TwoLevel:
        std::memset(row.data(), 0, (w + 7) / 8);
        for (int x = 0; x < w; x++)
          if (p[x * nc]) row[x >> 3] |= static_cast<png_byte>(0x80 >> (x & 7));
        break;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}
