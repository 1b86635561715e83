// Small shared helpers of the pixel operations: picture geometry, packed RGB
// snapshots and clamping. No display needed.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

// Width, height, row stride and channel count of a picture.
struct SizeInfo {
  int width;
  int height;
  int rowstride;
  int n_channels;
};

void get_size_info(SizeInfo *si, const GdkPixbuf *pbuf);

// A new packed copy of channels 0 to 2 of every pixel (width x height x 3 bytes, rows
// without gaps), freed by the caller with g_free. Null after the warning
// "stock_rgb_data(utils): memory allocation failed" when the memory cannot be had.
guchar *stock_rgb_data(GdkPixbuf *pbuf, int width, int height, int rowstride, int n_channels);
// Copies a snapshot back into the same positions of the picture.
void restore_rgb_data(GdkPixbuf *pbuf, const guchar *data, int width, int height, int rowstride,
                      int n_channels);

// True when a picture of w x h pixels can be numbered with int (fewer than 2^31
// pixels): the operations that keep a table of pixel positions need that.
inline bool pixel_count_fits_int(int w, int h) {
  return w >= 0 && h >= 0 && static_cast<long long>(w) * h <= G_MAXINT;
}

// The value clamped to 0..255.
inline int limit_byte_range(int v) { return v > 255 ? 255 : (v < 0 ? 0 : v); }

inline void swap(int *a, int *b) {
  int t = *a;
  *a = *b;
  *b = t;
}

// A new RGB picture (8 bits, no alpha) holding a copy of channels 0 to 2 of the area
// (x, y, w, h) of `src`, which must lie inside it; null when the memory cannot be had.
GdkPixbuf *copy_area_rgb(GdkPixbuf *src, int x, int y, int w, int h);
// Copies channels 0 to 2 of the w x h pixels at (sx, sy) of `src` to (dx, dy) of
// `dst` (alpha of `dst` untouched); both rectangles must lie inside their pictures.
void copy_rgb_into(GdkPixbuf *src, int sx, int sy, int w, int h, GdkPixbuf *dst, int dx, int dy);
