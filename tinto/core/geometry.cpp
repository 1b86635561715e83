// Resizes, turns and mirrors. Turns are built from the mirrors and the transpose;
// all results are new pictures, except the mirrors and the half turn made in a
// picture's own pixels.
#include "geometry.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "pixel_access.h"
#include "row_bands.h"

GdkPixbuf *scale_image(GdkPixbuf *pbuf, double factor) {
  const double dw = gdk_pixbuf_get_width(pbuf) * factor + 0.5, dh = gdk_pixbuf_get_height(pbuf) * factor + 0.5;
  // A row of an RGB picture must fit an int of bytes.
  if (!(dw < G_MAXINT / 4) || !(dh < G_MAXINT)) {
    g_warning("scale_image: %.0f x %.0f pixels is too large a picture", dw, dh);
    return nullptr;
  }
  const int w = std::max(1, static_cast<int>(dw));
  const int h = std::max(1, static_cast<int>(dh));
  const int sw = gdk_pixbuf_get_width(pbuf), sh = gdk_pixbuf_get_height(pbuf);
  GdkPixbuf *out = gdk_pixbuf_new(GDK_COLORSPACE_RGB, gdk_pixbuf_get_has_alpha(pbuf), 8, w, h);
  if (!out) return nullptr;
  // The bilinear scale of the whole picture, made in bands of rows over cores: each band
  // is the same part of the same transformation, so its pixels are those of one pass.
  // The source's pixels are asked for here once, before the bands read them.
  gdk_pixbuf_get_pixels(pbuf);
  const double sx = static_cast<double>(w) / sw, sy = static_cast<double>(h) / sh;
  for_row_bands(h, std::max(static_cast<size_t>(sw) * sh, static_cast<size_t>(w) * h), [&](int y0, int y1) {
    gdk_pixbuf_scale(pbuf, out, 0, y0, w, y1 - y0, 0, 0, sx, sy, GDK_INTERP_BILINEAR);
  });
  return out;
}

GdkPixbuf *flip(GdkPixbuf *pbuf, int mode) {
  PixelView in(pbuf);
  const int W = in.width, H = in.height;
  GdkPixbuf *out = mode == 2 ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, H, W)
                             : gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, W, H);
  if (!out) return nullptr;
  PixelView o(out);
  const int n = in.n_channels;
  // Every row of the result is made on its own: large pictures are shared out
  // over several cores.
  const size_t pixels = static_cast<size_t>(W) * H;
  switch (mode) {
    case 0:
      for_row_bands(H, pixels, [&](int i0, int i1) {
        for (int i = i0; i < i1; i++) {
          const guchar *s = in.at(i, W - 1);
          guchar *d = o.at(i, 0);
          for (int j = 0; j < W; j++, s -= n, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
          }
        }
      });
      break;
    case 1:
      for_row_bands(H, pixels, [&](int i0, int i1) {
        for (int i = i0; i < i1; i++) {
          const guchar *s = in.at(H - 1 - i, 0);
          guchar *d = o.at(i, 0);
          if (n == 3) {
            std::memcpy(d, s, static_cast<size_t>(W) * 3);
            continue;
          }
          for (int j = 0; j < W; j++, s += n, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
          }
        }
      });
      break;
    case 2: {
      // Transposed in square blocks so that both pictures are read and written
      // along cached rows; the bands are bands of result rows (source columns).
      constexpr int B = 32;
      const int blocks = (W + B - 1) / B;
      for_row_bands(blocks, pixels, [&](int b0, int b1) {
        for (int i0 = b0 * B; i0 < std::min(b1 * B, W); i0 += B)
          for (int j0 = 0; j0 < H; j0 += B)
            for (int j = j0; j < std::min(j0 + B, H); j++) {
              const guchar *s = in.at(j, i0);
              for (int i = i0; i < std::min(i0 + B, W); i++, s += n) {
                guchar *d = o.at(i, j);
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
              }
            }
      });
      break;
    }
    default:
      g_warning("flip: Internal error");
      break;
  }
  return out;
}

namespace {

// Whether a picture's pixels can be mirrored or turned in place with the very bytes
// the new picture of flip() would get: 8-bit RGB without alpha, as flip() makes.
bool plain_rgb(GdkPixbuf *pbuf) {
  return pbuf && gdk_pixbuf_get_n_channels(pbuf) == 3 && !gdk_pixbuf_get_has_alpha(pbuf) &&
         gdk_pixbuf_get_bits_per_sample(pbuf) == 8;
}

// Swaps n RGB pixels from `a` forwards with n from `b` backwards: a[0] with b[0],
// a[1] with b[-1] and so on.
void swap_reversed(guchar *a, guchar *b, int n) {
  for (int k = 0; k < n; k++, a += 3, b -= 3) {
    std::swap(a[0], b[0]);
    std::swap(a[1], b[1]);
    std::swap(a[2], b[2]);
  }
}

}  // namespace

bool flip_in_place(GdkPixbuf *pbuf, int mode) {
  if ((mode != 0 && mode != 1) || !plain_rgb(pbuf)) return false;
  PixelView p(pbuf);
  const int W = p.width, H = p.height;
  const size_t pixels = static_cast<size_t>(W) * H;
  if (mode == 0) {
    // The middle pixel of an odd width stays.
    for_row_bands(H, pixels, [&](int i0, int i1) {
      for (int i = i0; i < i1; i++) swap_reversed(p.at(i, 0), p.at(i, W - 1), W / 2);
    });
  } else {
    // Row i trades places with row H - 1 - i; the middle row of an odd height stays.
    const size_t row_bytes = static_cast<size_t>(W) * 3;
    for_row_bands(H / 2, pixels, [&](int i0, int i1) {
      for (int i = i0; i < i1; i++) std::swap_ranges(p.at(i, 0), p.at(i, 0) + row_bytes, p.at(H - 1 - i, 0));
    });
  }
  return true;
}

bool rotate_180_in_place(GdkPixbuf *pbuf) {
  if (!plain_rgb(pbuf)) return false;
  PixelView p(pbuf);
  const int W = p.width, H = p.height;
  // Row i trades places with row H - 1 - i read backwards; the middle row of an odd
  // height is reversed on its own, around its middle pixel.
  for_row_bands((H + 1) / 2, static_cast<size_t>(W) * H, [&](int i0, int i1) {
    for (int i = i0; i < i1; i++) swap_reversed(p.at(i, 0), p.at(H - 1 - i, W - 1), i == H - 1 - i ? W / 2 : W);
  });
  return true;
}

void screen_size_target(int sw, int sh, int w, int h, int *nw, int *nh) {
  // The products are taken in 64 bits: a tall picture times the screen width passes
  // INT_MAX. The quotient then fits, as it is at most the screen size (or the other
  // side of a picture whose first side fits).
  const long long fit_w = sw - 50, fit_h = sh - 124;
  long long w2 = fit_w, h2 = w > 0 ? static_cast<long long>(h) * fit_w / w : 0;
  if (h2 > fit_h) {
    h2 = fit_h;
    w2 = h > 0 ? static_cast<long long>(w) * fit_h / h : 0;
  }
  *nw = static_cast<int>(std::clamp<long long>(w2, G_MININT, G_MAXINT));
  *nh = static_cast<int>(std::clamp<long long>(h2, G_MININT, G_MAXINT));
}

namespace {

GdkPixbuf *two_flips(GdkPixbuf *work, int first, int second) {
  GdkPixbuf *mid = flip(work, first);
  if (!mid) return nullptr;
  GdkPixbuf *out = flip(mid, second);
  g_object_unref(mid);
  return out;
}

GdkPixbuf *screen_size(GdkPixbuf *work, OperationContext *ctx) {
  const int sw = ctx ? ctx->screen_width : 1280, sh = ctx ? ctx->screen_height : 1024;
  int nw, nh;
  screen_size_target(sw, sh, gdk_pixbuf_get_width(work), gdk_pixbuf_get_height(work), &nw, &nh);
  // A screen too small for any picture leaves it as it is.
  if (nw < 1 || nh < 1) return nullptr;
  return gdk_pixbuf_scale_simple(work, nw, nh, GDK_INTERP_BILINEAR);
}

template <int Percent>
GdkPixbuf *resize(GdkPixbuf *work, OperationContext *) {
  return scale_image(work, Percent / 100.0);
}
GdkPixbuf *rotate_90(GdkPixbuf *w, OperationContext *) { return two_flips(w, 2, 0); }
GdkPixbuf *rotate_180(GdkPixbuf *w, OperationContext *) { return two_flips(w, 0, 1); }
GdkPixbuf *rotate_270(GdkPixbuf *w, OperationContext *) { return two_flips(w, 2, 1); }
GdkPixbuf *flip_horizontal(GdkPixbuf *w, OperationContext *) { return flip(w, 0); }
GdkPixbuf *flip_vertical(GdkPixbuf *w, OperationContext *) { return flip(w, 1); }

constexpr Dispatcher P = Dispatcher::Process;

const Operation geometry_operations[] = {
    {"Screen Size", P, screen_size},
    {"Resize 90%", P, resize<90>},
    {"Resize 71%", P, resize<71>},
    {"Resize 50%", P, resize<50>},
    {"Resize 33%", P, resize<33>},
    {"Resize 110%", P, resize<110>},
    {"Resize 141%", P, resize<141>},
    {"Resize 200%", P, resize<200>},
    {"Resize 300%", P, resize<300>},
    {"Rotate 90deg.", P, rotate_90},
    {"Rotate 180deg.", P, rotate_180},
    {"Rotate 270deg.", P, rotate_270},
    {"Flip Horizontal", P, flip_horizontal},
    {"Flip Vertical", P, flip_vertical},
};

}  // namespace

const OperationTable geometry_operation_table = {geometry_operations, G_N_ELEMENTS(geometry_operations)};

namespace {

const Operation *geometry_entry(const char *name) {
  for (const Operation &op : geometry_operations)
    if (std::strcmp(op.name, name) == 0) return &op;
  return nullptr;
}

// N of a name "Resize N%" (the integer after the first 7 characters), else 0.
int resize_percent(const char *name) { return std::strncmp(name, "Resize ", 7) == 0 ? std::atoi(name + 7) : 0; }

}  // namespace

bool geometry_find(const char *name) { return name && (geometry_entry(name) || resize_percent(name) > 0); }

GdkPixbuf *geometry_apply(const char *name, GdkPixbuf *work, OperationContext *ctx) {
  if (!name) return nullptr;
  if (const Operation *op = geometry_entry(name)) return op->apply(work, ctx);
  const int percent = resize_percent(name);
  return percent > 0 ? scale_image(work, percent / 100.0) : nullptr;
}
