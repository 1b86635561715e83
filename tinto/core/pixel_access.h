// Pixel addressing and snapshot ownership shared by the arrangement, geometry,
// sorting, export and neighbourhood operations.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

#include <memory>

#include "utils.h"

// The geometry of a picture with its writable pixels; channel ch of pixel (row, col)
// is at(row, col)[ch].
struct PixelView {
  guchar *pixels;
  int width;
  int height;
  int rowstride;
  int n_channels;

  explicit PixelView(GdkPixbuf *pb)
      : pixels(gdk_pixbuf_get_pixels(pb)),
        width(gdk_pixbuf_get_width(pb)),
        height(gdk_pixbuf_get_height(pb)),
        rowstride(gdk_pixbuf_get_rowstride(pb)),
        n_channels(gdk_pixbuf_get_n_channels(pb)) {}

  guchar *at(int row, int col) const {
    return pixels + static_cast<gsize>(row) * rowstride + static_cast<gsize>(col) * n_channels;
  }
  bool inside(int row, int col) const { return row >= 0 && row < height && col >= 0 && col < width; }
  void set_rgb(int row, int col, int r, int g, int b) const {
    guchar *p = at(row, col);
    p[0] = static_cast<guchar>(r);
    p[1] = static_cast<guchar>(g);
    p[2] = static_cast<guchar>(b);
  }
};

// Calls f(p, q) for every pixel in row order: p its channels in the picture, q the
// same pixel's three bytes in `packed`, a snapshot of a picture of the same size.
template <typename F>
void for_each_pixel_with(const PixelView &v, const guchar *packed, F f) {
  for (int row = 0; row < v.height; row++) {
    guchar *p = v.at(row, 0);
    const guchar *q = packed + static_cast<gsize>(row) * v.width * 3;
    for (int col = 0; col < v.width; col++, p += v.n_channels, q += 3) f(p, q);
  }
}

struct GFreeDeleter {
  void operator()(void *p) const { g_free(p); }
};

// A packed RGB snapshot (width x height x 3 bytes) owned by its maker.
using Snapshot = std::unique_ptr<guchar, GFreeDeleter>;

// Takes a snapshot of the picture; on failure logs "<routine>(<module>): memory
// allocation failed" (when a routine is named) and returns an empty snapshot.
inline Snapshot snapshot_of(GdkPixbuf *pb, const char *routine = nullptr) {
  SizeInfo si;
  get_size_info(&si, pb);
  guchar *data = stock_rgb_data(pb, si.width, si.height, si.rowstride, si.n_channels);
  if (!data && routine) g_warning("%s: memory allocation failed", routine);
  return Snapshot(data);
}

inline void snapshot_restore(GdkPixbuf *pb, const Snapshot &snap) {
  SizeInfo si;
  get_size_info(&si, pb);
  restore_rgb_data(pb, snap.get(), si.width, si.height, si.rowstride, si.n_channels);
}

// The largest value `random` returns; the operations scale their draws by it.
constexpr double TINTO_RANDOM_MAX = 2147483647.0;
