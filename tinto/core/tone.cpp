// Tone and colour building blocks: each changes channels 0 to 2 of every pixel in
// place. The blocks whose new pixel depends only on the old pixel (or, for Enhance, on
// an untouched snapshot) share the rows of a large picture over cores; the others
// visit the rows top to bottom and the columns left to right.
#include "tone.h"

#include <glib.h>

#include <cmath>
#include <memory>
#include <vector>

#include "row_bands.h"
#include "utils.h"

namespace {

// Calls f(pixel) for every pixel of the picture, in bands of rows over cores: f may
// read and change only the pixel it is given (and read shared tables), so the result
// is the same however the rows are shared out.
template <typename F>
void for_each_pixel(GdkPixbuf *pbuf, F f) {
  SizeInfo si;
  get_size_info(&si, pbuf);
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  for_row_bands(si.height, static_cast<size_t>(si.width) * si.height, [&](int y0, int y1) {
    for (int y = y0; y < y1; y++) {
      guchar *p = pixels + static_cast<gsize>(y) * si.rowstride;
      for (int x = 0; x < si.width; x++, p += si.n_channels) f(p);
    }
  });
}

// trunc of a level-table value, then clamped to 0..255.
int clamp_trunc(double v) {
  if (v < 0.0) return 0;
  if (v >= 255.0) return 255;
  return static_cast<int>(v);
}

struct GFreeDeleter {
  void operator()(guchar *p) const { g_free(p); }
};
using Snapshot = std::unique_ptr<guchar, GFreeDeleter>;

// A snapshot of the picture, or null after logging "<who>(filters): memory
// allocation failed" (after the snapshot's own warning).
Snapshot take_snapshot(GdkPixbuf *pbuf, const SizeInfo &si, const char *who) {
  Snapshot s(stock_rgb_data(pbuf, si.width, si.height, si.rowstride, si.n_channels));
  if (!s) g_warning("%s(filters): memory allocation failed", who);
  return s;
}

// Calls f(x, y) for every pixel off the outermost rows and columns whose snapshot
// R, G and B all pass `test`.
template <typename Test, typename F>
void for_each_inner_pixel(const SizeInfo &si, const guchar *snapshot, Test test, F f) {
  for (int y = 1; y < si.height - 1; y++)
    for (int x = 1; x < si.width - 1; x++) {
      const guchar *q = snapshot + (static_cast<gsize>(y) * si.width + x) * 3;
      if (test(q[0]) && test(q[1]) && test(q[2])) f(x, y);
    }
}

// Sets R, G and B of pixel (x, y) to v.
void put_grey(guchar *pixels, const SizeInfo &si, int x, int y, int v) {
  guchar *p = pixels + static_cast<gsize>(y) * si.rowstride + static_cast<gsize>(x) * si.n_channels;
  p[0] = p[1] = p[2] = static_cast<guchar>(v);
}

}  // namespace

void reverse(GdkPixbuf *pbuf) {
  for_each_pixel(pbuf, [](guchar *p) {
    p[0] = 255 - p[0];
    p[1] = 255 - p[1];
    p[2] = 255 - p[2];
  });
}

void gray_scale(GdkPixbuf *pbuf) {
  for_each_pixel(pbuf, [](guchar *p) { p[0] = p[1] = p[2] = static_cast<guchar>(luminance(p[0], p[1], p[2])); });
}

void sepia(GdkPixbuf *pbuf) {
  for_each_pixel(pbuf, [](guchar *p) {
    double y = (p[0] * 0.299 + p[1] * 0.587) + p[2] * 0.114;
    p[0] = static_cast<guchar>(static_cast<int>(y * 0.94));
    p[1] = static_cast<guchar>(static_cast<int>(y * 0.78));
    p[2] = static_cast<guchar>(static_cast<int>(y * 0.54));
  });
}

void black_white(GdkPixbuf *pbuf) {
  // Each pixel's grey level is taken before the pixel is written, so no copy of the
  // levels is needed.
  for_each_pixel(pbuf, [](guchar *p) { p[0] = p[1] = p[2] = luminance(p[0], p[1], p[2]) >= 128 ? 255 : 0; });
}

void color_level_change_by(GdkPixbuf *pbuf, const guchar table[256]) {
  for_each_pixel(pbuf, [table](guchar *p) {
    p[0] = table[p[0]];
    p[1] = table[p[1]];
    p[2] = table[p[2]];
  });
}

void contrast_brightness_gamma_table(guchar table[256], double k, double b, double g) {
  for (int i = 0; i < 256; i++) {
    double base = ((i * 0.00390625) - 0.5) * k + 0.5 + b - 1.0;
    // A negative base has no real power (pow would answer NaN, or a positive value
    // for gammas such as 0.5); with gamma 1 it is a negative level, clamped. Both are 0.
    table[i] = base < 0.0 ? 0 : static_cast<guchar>(clamp_trunc(std::pow(base, 1.0 / g) * 256.0));
  }
}

void contrast_brightness_gamma(GdkPixbuf *pbuf, double k, double b, double g) {
  guchar table[256];
  contrast_brightness_gamma_table(table, k, b, g);
  color_level_change_by(pbuf, table);
}

void power_f1_table(guchar table[256], double p) {
  for (int i = 0; i < 256; i++) table[i] = static_cast<guchar>(static_cast<int>(std::pow(i / 255.0, p) * 255.0));
}

void power_f1(GdkPixbuf *pbuf, double p) {
  guchar table[256];
  power_f1_table(table, p);
  color_level_change_by(pbuf, table);
}

void power_f2_table(guchar table[256], double p) {
  for (int i = 0; i < 128; i++)
    table[i] = static_cast<guchar>(static_cast<int>(std::pow(i * 0.0078125, p) * 127.0));
  for (int k = 0; k < 128; k++) table[128 + k] = static_cast<guchar>(255 - table[127 - k]);
}

void power_f2(GdkPixbuf *pbuf, double p) {
  guchar table[256];
  power_f2_table(table, p);
  color_level_change_by(pbuf, table);
}

void stella_by_starlight(GdkPixbuf *pbuf, double x) {
  // The result depends only on the channel value and the pixel's mean f, so it is
  // worked out once per pair with the same expression and looked up.
  std::vector<guchar> table(256 * 256);
  for (int f = 0; f < 256; f++)
    for (int c = 0; c < 256; c++)
      table[f * 256 + c] = static_cast<guchar>(limit_byte_range(static_cast<int>((c - f) * x + f)));
  const guchar *t = table.data();
  for_each_pixel(pbuf, [t](guchar *p) {
    const guchar *row = t + ((p[0] + p[1] + p[2]) / 3) * 256;
    p[0] = row[p[0]];
    p[1] = row[p[1]];
    p[2] = row[p[2]];
  });
}

void monotonic(GdkPixbuf *pbuf, int n) {
  // The new value of a channel depends only on its ink and the pixel's ink sum, so
  // it is worked out once per pair with the same expressions and looked up.
  std::vector<guchar> table(766 * 256);
  for (int sum = 1; sum <= 765; sum++) {
    double m = sum / 3.0;
    int q = static_cast<int>(m / n);
    double s = q * n / m;
    for (int ink = 0; ink < 256; ink++)
      table[sum * 256 + ink] = static_cast<guchar>(255 - static_cast<int>(ink * s));
  }
  const guchar *t = table.data();
  for_each_pixel(pbuf, [t](guchar *p) {
    int i0 = 255 - p[0], i1 = 255 - p[1], i2 = 255 - p[2];
    int sum = i0 + i1 + i2;
    if (sum == 0) return;  // white stays white
    const guchar *row = t + sum * 256;
    p[0] = row[i0];
    p[1] = row[i1];
    p[2] = row[i2];
  });
}

void monotonic_flat(GdkPixbuf *pbuf) {
  contrast_brightness_gamma(pbuf, 0.5, 1.0, 1.0);
  stella_by_starlight(pbuf, 2.0);
  monotonic(pbuf, 64);
  contrast_brightness_gamma(pbuf, 1.9531, 0.8789, 1.0);
}

void cmy_k0(GdkPixbuf *pbuf, double x) {
  for_each_pixel(pbuf, [x](guchar *p) {
    int k = MIN(255 - p[0], MIN(255 - p[1], 255 - p[2]));
    for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>(static_cast<int>((255 - ((255 - p[c]) - k)) - k * x));
  });
}

void super_nova(GdkPixbuf *pbuf) {
  power_f1(pbuf, 0.5);
  stella_by_starlight(pbuf, 1.5);
}

void impressions(GdkPixbuf *pbuf) {
  cmy_k0(pbuf, 0.0);
  power_f1(pbuf, 6.0);
}

void impulse(GdkPixbuf *pbuf) {
  cmy_k0(pbuf, 0.5);
  stella_by_starlight(pbuf, 1.5);
  power_f2(pbuf, 1.5);
  power_f1(pbuf, 2.0);
}

void mesh_auto_level(GdkPixbuf *pbuf, int a) {
  SizeInfo si;
  get_size_info(&si, pbuf);
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  for (int r = 0; r + 4 < si.height; r += 5) {
    for (int c = 0; c + 4 < si.width; c += 5) {
      int sum = 0;
      for (int y = r; y < r + 5; y++) {
        const guchar *p = pixels + static_cast<gsize>(y) * si.rowstride + static_cast<gsize>(c) * si.n_channels;
        for (int x = 0; x < 5; x++, p += si.n_channels) sum += p[0] + p[1] + p[2];
      }
      double shift = sum / 75.0 - a;
      for (int y = r; y < r + 5; y++) {
        guchar *p = pixels + static_cast<gsize>(y) * si.rowstride + static_cast<gsize>(c) * si.n_channels;
        for (int x = 0; x < 5; x++, p += si.n_channels)
          for (int ch = 0; ch < 3; ch++) p[ch] = static_cast<guchar>(limit_byte_range(static_cast<int>(p[ch] - shift)));
      }
    }
  }
}

void enhance(GdkPixbuf *pbuf, double x) {
  SizeInfo si;
  get_size_info(&si, pbuf);
  Snapshot snap = take_snapshot(pbuf, si, "enhance");
  if (!snap) return;
  const guchar *s = snap.get();
  const int row = si.width * 3;
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  // Every inner row reads only the snapshot, so the rows may be shared over cores.
  const int inner = si.height - 2;
  if (inner <= 0) return;
  for_row_bands(inner, static_cast<size_t>(si.width) * si.height, [&](int r0, int r1) {
    for (int y = r0 + 1; y < r1 + 1; y++) {
      guchar *p = pixels + static_cast<gsize>(y) * si.rowstride + si.n_channels;
      const guchar *q = s + static_cast<gsize>(y) * row + 3;
      for (int xx = 1; xx < si.width - 1; xx++, p += si.n_channels, q += 3) {
        for (int c = 0; c < 3; c++) {
          int v = q[c];
          int lap = q[c - row] + q[c + row] + q[c - 3] + q[c + 3] - 4 * v;
          p[c] = static_cast<guchar>(limit_byte_range(static_cast<int>(v - lap * x)));
        }
      }
    }
  });
}

void black_expansion(GdkPixbuf *pbuf, int t, int centre, int edge, int corner) {
  SizeInfo si;
  get_size_info(&si, pbuf);
  Snapshot snap = take_snapshot(pbuf, si, "black_expansion");
  if (!snap) return;
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  auto put = [&](int x, int y, int v) {
    if (v != TINTO_NONE) put_grey(pixels, si, x, y, v);
  };
  for_each_inner_pixel(si, snap.get(), [t](int c) { return c < t; }, [&](int x, int y) {
    put(x, y, centre);
    put(x, y - 1, edge);
    put(x - 1, y, edge);
    put(x + 1, y, edge);
    put(x, y + 1, edge);
    put(x - 1, y - 1, corner);
    put(x + 1, y - 1, corner);
    put(x - 1, y + 1, corner);
    put(x + 1, y + 1, corner);
  });
}

void white_expansion(GdkPixbuf *pbuf) {
  SizeInfo si;
  get_size_info(&si, pbuf);
  Snapshot snap = take_snapshot(pbuf, si, "white_expansion");
  if (!snap) return;
  guchar *pixels = gdk_pixbuf_get_pixels(pbuf);
  for_each_inner_pixel(si, snap.get(), [](int c) { return c > 200; }, [&](int x, int y) {
    put_grey(pixels, si, x, y, 255);
    put_grey(pixels, si, x, y - 1, 255);
    put_grey(pixels, si, x - 1, y, 255);
    put_grey(pixels, si, x + 1, y, 255);
    put_grey(pixels, si, x, y + 1, 255);
  });
}
