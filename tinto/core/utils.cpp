// Picture geometry, packed RGB snapshots and RGB area copies.
#include "utils.h"

#include <cstring>

void get_size_info(SizeInfo *si, const GdkPixbuf *pbuf) {
  si->width = gdk_pixbuf_get_width(pbuf);
  si->height = gdk_pixbuf_get_height(pbuf);
  si->rowstride = gdk_pixbuf_get_rowstride(pbuf);
  si->n_channels = gdk_pixbuf_get_n_channels(pbuf);
}

guchar *stock_rgb_data(GdkPixbuf *pbuf, int width, int height, int rowstride, int n_channels) {
  // Multiplied as gsize because int would overflow on large pictures: 30000 x 30000 x 3 is
  // 2,700,000,000, above 2,147,483,647.
  gsize size = static_cast<gsize>(width) * static_cast<gsize>(height) * 3;
  // g_try_malloc returns null for zero bytes, so an empty picture asks for one byte and null means
  // only failure.
  guchar *data = static_cast<guchar *>(g_try_malloc(size ? size : 1));
  if (!data) {
    g_warning("stock_rgb_data(utils): memory allocation failed");
    return nullptr;
  }
  const guchar *pixels = gdk_pixbuf_read_pixels(pbuf);
  guchar *out = data;
  for (int y = 0; y < height; y++) {
    const guchar *p = pixels + static_cast<gsize>(y) * rowstride;
    // Three-channel rows are already packed and are copied whole, without the padding that
    // rowstride may add. Other layouts go pixel by pixel to drop the alpha.
    if (n_channels == 3) {
      std::memcpy(out, p, static_cast<size_t>(width) * 3);
      out += static_cast<size_t>(width) * 3;
      continue;
    }
    for (int x = 0; x < width; x++, p += n_channels) {
      *out++ = p[0];
      *out++ = p[1];
      *out++ = p[2];
    }
  }
  return data;
}

// The snapshot carries no geometry, so width and height must be those it was taken with. With four
// channels p[3] is skipped and keeps its value.
void restore_rgb_data(GdkPixbuf *pbuf, const guchar *data, int width, int height, int rowstride,
                      int n_channels) {
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  const guchar *in = data;
  for (int y = 0; y < height; y++) {
    guchar *p = pixels + static_cast<gsize>(y) * rowstride;
    if (n_channels == 3) {
      std::memcpy(p, in, static_cast<size_t>(width) * 3);
      in += static_cast<size_t>(width) * 3;
      continue;
    }
    for (int x = 0; x < width; x++, p += n_channels) {
      p[0] = *in++;
      p[1] = *in++;
      p[2] = *in++;
    }
  }
}

void copy_rgb_into(GdkPixbuf *src, int sx, int sy, int w, int h, GdkPixbuf *dst, int dx, int dy) {
  const guchar *sp = gdk_pixbuf_read_pixels(src);
  guchar *dp = gdk_pixbuf_get_pixels(dst);
  int srs = gdk_pixbuf_get_rowstride(src), sn = gdk_pixbuf_get_n_channels(src);
  int drs = gdk_pixbuf_get_rowstride(dst), dn = gdk_pixbuf_get_n_channels(dst);
  for (int y = 0; y < h; y++) {
    const guchar *s = sp + static_cast<gsize>(sy + y) * srs + static_cast<gsize>(sx) * sn;
    guchar *d = dp + static_cast<gsize>(dy + y) * drs + static_cast<gsize>(dx) * dn;
    if (sn == 3 && dn == 3) {
      // memmove allows the source and target bytes of this row to overlap, which can happen when
      // both pictures are the same.
      std::memmove(d, s, static_cast<size_t>(w) * 3);
      continue;
    }
    for (int x = 0; x < w; x++, s += sn, d += dn) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  }
}

GdkPixbuf *copy_area_rgb(GdkPixbuf *src, int x, int y, int w, int h) {
  // gdk_pixbuf_new leaves the pixels uninitialised; the copy below covers the full w x h, so none
  // stay undefined. The caller owns the reference.
  GdkPixbuf *area = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!area) return nullptr;
  copy_rgb_into(src, x, y, w, h, area, 0, 0);
  return area;
}
