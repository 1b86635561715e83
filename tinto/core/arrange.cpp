// Arrangements and frames. Stripes change brightness by position; the mosaic and the
// puzzle move colours; the frames paint, lighten or blend bands along the edges.
// Pictures too small for a frame or pattern are left as they are, and no pixel
// outside the picture is ever written.
#include "arrange.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pixel_access.h"
#include "row_bands.h"
#include "utils.h"

namespace {

BorderSettings bprop = {{255, 255, 255}, {120, 40, 0}};

// State of the corrugation (phase shift) and of the random frame (phases and the
// running position), kept for the whole run.
int shift = 0;
bool first = true;
double phase[10];
uint32_t count = 0;

constexpr double kTwoPi = 6.283185307179586;

inline void put(guchar *p, const BorderColor &c) {
  p[0] = static_cast<guchar>(c.red);
  p[1] = static_cast<guchar>(c.green);
  p[2] = static_cast<guchar>(c.blue);
}

// Adds `d` to channels 0 to 2 of a pixel: capped at 255 and floored at 0.
inline void add_capped(guchar *p, int d) {
  for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>(limit_byte_range(p[c] + d));
}

}  // namespace

BorderSettings *get_border_property() { return &bprop; }

void border_settings_init() {
  bprop.background = {255, 255, 255};
  bprop.wooden = {120, 40, 0};
}

void border_set_background(guchar *pixel) { put(pixel, bprop.background); }
void border_set_wooden(guchar *pixel) { put(pixel, bprop.wooden); }

int border_default_width(int width, int height) { return std::max(width, height) / 50; }

int border_default_width(const GdkPixbuf *pbuf) {
  return border_default_width(gdk_pixbuf_get_width(pbuf), gdk_pixbuf_get_height(pbuf));
}

namespace {

// The glass-block offset d = ((a - (i mod a) - 1) / (a - 1) - 0.5) x b depends on i mod a
// only, so each of the a phases gets a table of clamp(trunc(c + d)) for all c.
std::vector<std::array<guchar, 256>> glassblock_tables(int a, int b) {
  std::vector<std::array<guchar, 256>> tables(a);
  for (int r = 0; r < a; r++) {
    const double d = (static_cast<double>(a - r - 1) / (a - 1) - 0.5) * b;
    for (int c = 0; c < 256; c++) tables[r][c] = static_cast<guchar>(limit_byte_range(static_cast<int>(c + d)));
  }
  return tables;
}

}  // namespace

void glassblock_horizontal(GdkPixbuf *pbuf, int a, int b) {
  if (a < 2) return;
  PixelView v(pbuf);
  const auto tables = glassblock_tables(a, b);
  for (int i = 0; i < v.height; i++) {
    const std::array<guchar, 256> &t = tables[i % a];
    guchar *p = v.at(i, 0);
    for (int j = 0; j < v.width; j++, p += v.n_channels) {
      p[0] = t[p[0]];
      p[1] = t[p[1]];
      p[2] = t[p[2]];
    }
  }
}

void glassblock_vertical(GdkPixbuf *pbuf, int a, int b) {
  if (a < 2) return;
  PixelView v(pbuf);
  // The offset depends on the column only; the rows are visited in memory order.
  const auto tables = glassblock_tables(a, b);
  for (int i = 0; i < v.height; i++) {
    guchar *p = v.at(i, 0);
    for (int j = 0; j < v.width; j++, p += v.n_channels) {
      const std::array<guchar, 256> &t = tables[j % a];
      p[0] = t[p[0]];
      p[1] = t[p[1]];
      p[2] = t[p[2]];
    }
  }
}

int corrugated_pattern_drift(int a, int b) {
  if (a % b == b - 1) shift = static_cast<int>(random() * 3.0 / TINTO_RANDOM_MAX);
  const int m = (a + shift) % b;
  const double r = static_cast<double>(random());
  double d;
  if (m == 0) d = r * 100.0 / -TINTO_RANDOM_MAX + 50.0;
  else if (m == 1) d = r * 50.0 / -TINTO_RANDOM_MAX + 15.0;
  else if (m == b - 2) d = r * 50.0 / -TINTO_RANDOM_MAX + 35.0;
  else if (m == b - 1) d = r * 100.0 / TINTO_RANDOM_MAX;
  else d = r * 50.0 / -TINTO_RANDOM_MAX + 25.0;
  return static_cast<int>(d);
}

void corrugated_horizontal(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  for (int j = 0; j < v.width; j++)
    for (int i = 0; i < v.height; i++) add_capped(v.at(i, j), corrugated_pattern_drift(i, 10));
}

void corrugated_vertical(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  for (int i = 0; i < v.height; i++)
    for (int j = 0; j < v.width; j++) add_capped(v.at(i, j), corrugated_pattern_drift(j, 10));
}

void mosaic(GdkPixbuf *pbuf) {
  // Each 20 x 20 tile takes the colour of its sample pixel 10 pixels in from its
  // corner (or the last row or column for partial tiles); the sample of a tile lies
  // in the tile itself, so filling tile by tile equals the pixel-by-pixel rule.
  // Rows of tiles never read one another, so they are shared over cores.
  PixelView v(pbuf);
  const int tile_rows = (v.height + 19) / 20;
  for_row_bands(tile_rows, static_cast<size_t>(v.width) * v.height, [&](int t0, int t1) {
    for (int ti = t0 * 20; ti < std::min(t1 * 20, v.height); ti += 20)
      for (int tj = 0; tj < v.width; tj += 20) {
        const guchar *s = v.at(std::min(ti + 10, v.height - 1), std::min(tj + 10, v.width - 1));
        const guchar r = s[0], g = s[1], b = s[2];
        for (int i = ti; i < std::min(ti + 20, v.height); i++)
          for (int j = tj; j < std::min(tj + 20, v.width); j++) v.set_rgb(i, j, r, g, b);
      }
  });
}

void puzzle(GdkPixbuf *pbuf) {
  Snapshot snap = snapshot_of(pbuf);
  if (!snap) {
    g_warning("puzzle(arrange): memory allocation failed(a)");
    return;
  }
  int *table = static_cast<int *>(g_try_malloc(25 * sizeof(int)));
  if (!table) {
    g_warning("puzzle(arrange): memory allocation failed(b)");
    return;
  }
  for (int k = 0; k < 25; k++) table[k] = k;
  for (int k = 0; k < 25; k++) {
    const int idx = std::min(static_cast<int>(random() * 25 / TINTO_RANDOM_MAX), 24);
    std::swap(table[k], table[idx]);
  }
  PixelView v(pbuf);
  const int tw = v.width / 5, th = v.height / 5;
  const guchar *s = snap.get();
  for (int tr = 0; tr < 5; tr++)
    for (int tc = 0; tc < 5; tc++) {
      const int u = table[5 * tr + tc];
      const int sr = (u / 5) * th, sc = (u % 5) * tw;
      for (int i = 0; i < th; i++) {
        const guchar *q = s + (static_cast<gsize>(sr + i) * v.width + sc) * 3;
        guchar *p = v.at(tr * th + i, tc * tw);
        for (int j = 0; j < tw; j++, q += 3, p += v.n_channels) {
          p[0] = q[0];
          p[1] = q[1];
          p[2] = q[2];
        }
      }
    }
  g_free(table);
}

void border_wooden(GdkPixbuf *pbuf, int n) {
  if (n < 0) n = border_default_width(pbuf);
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  if (n == 0 || n > W || n > H) return;
  for (int i = 0; i < n; i++)
    for (int j = 0; j < W; j++) {
      border_set_wooden(v.at(i, j));
      border_set_wooden(v.at(H - 1 - i, j));
    }
  for (int i = n; i < H - n; i++)
    for (int k = 0; k < n; k++) {
      border_set_wooden(v.at(i, k));
      border_set_wooden(v.at(i, W - 1 - k));
    }
}

void border_transparent(GdkPixbuf *pbuf, int n) {
  if (n < 0) n = border_default_width(pbuf);
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  // The shadow lines need a width of at least 1 and the corner blocks a width that
  // fits the picture; narrower pictures keep their look.
  if (n < 1 || n > W || n > H) return;
  // Lines three pixels inside the frame may still reach past a very small picture:
  // those pixels are skipped.
  auto change = [&](int row, int col, int d) {
    if (v.inside(row, col)) add_capped(v.at(row, col), d);
  };
  static const int shadow[3] = {30, 20, 10};
  if (n < H - n) {
    for (int y = n; y < H - n; y++)
      for (int k = 0; k < n; k++) {
        add_capped(v.at(y, k), 5 * k);
        add_capped(v.at(y, W - n + k), 5 * (n - k));
      }
    for (int y = n; y < H - n; y++)
      for (int s = 0; s < 3; s++) {
        change(y, n + s, -shadow[s]);
        change(y, W - n - s, -shadow[s]);
      }
  }
  for (int x = n; x < W - n; x++)
    for (int k = 0; k < n; k++) {
      add_capped(v.at(k, x), 5 * k);
      add_capped(v.at(H - n + k, x), 5 * (n - k));
    }
  for (int x = n; x < W - n; x++)
    for (int s = 0; s < 3; s++) {
      change(n + s, x, -shadow[s]);
      change(H - n - s, x, -shadow[s]);
    }
  for (int m = 0; m < n; m++)
    for (int e = 0; e < n; e++) {
      add_capped(v.at(m, e), 5 * (m + e - n));
      add_capped(v.at(m, W - n + e), 5 * (m - e));
      add_capped(v.at(H - n + m, e), 5 * (e - m));
      add_capped(v.at(H - n + m, W - n + e), 5 * (n - m - e));
    }
}

void border_gradation(GdkPixbuf *pbuf) {
  const int n = border_default_width(pbuf);
  if (n == 0) return;
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  const BorderColor b = bprop.background;
  const int target[3] = {b.red, b.green, b.blue};
  // The blend weight at distance d from an edge: 1 at the edge, fading to 0 at n - 1.
  std::vector<double> weights(static_cast<size_t>(n));
  for (int d = 0; d < n; d++) weights[d] = n == 1 ? 1.0 : 1 - static_cast<double>(d) / (n - 1);
  auto weight = [&weights](int d) { return weights[d]; };
  auto blend = [&](guchar *p, double w) {
    for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>(static_cast<int>(p[c] + (target[c] - p[c]) * w));
  };
  for (int i = 0; i < H; i++) {
    const bool top = i < n, bottom = !top && i >= H - n;
    const double wr = top ? weight(i) : bottom ? weight(H - 1 - i) : 0.0;
    auto pixel = [&](int j) {
      guchar *p = v.at(i, j);
      if (top || bottom) blend(p, wr);
      if (j < n) blend(p, weight(j));
      else if (j >= W - n) blend(p, weight(W - 1 - j));
    };
    if (top || bottom) {
      for (int j = 0; j < W; j++) pixel(j);
      continue;
    }
    // Between the top and bottom bands only the left and right bands change: the rest
    // of the picture is not gone over.
    for (int j = 0; j < std::min(n, W); j++) pixel(j);
    for (int j = std::max(n, W - n); j < W; j++) pixel(j);
  }
}

void border_shade(GdkPixbuf *pbuf) {
  const int n = border_default_width(pbuf);
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  if (n == 0 || n > W || n > H) return;
  for (int i = 0; i < n; i++)
    for (int j = i; j <= W - 1 - i; j++) {
      add_capped(v.at(i, j), 50);
      add_capped(v.at(H - 1 - i, j), -50);
    }
  for (int i = 0; i < n; i++)
    for (int r = i; r <= H - 1 - i; r++) {
      add_capped(v.at(r, i), 50);
      add_capped(v.at(r, W - 1 - i), -50);
    }
}

namespace {

// The periods along the top and bottom (px) and the left and right (py) and the plain
// margins (mx columns, my rows) of a frame of period a on a W x H picture: a whole
// number of periods spread over each edge, or for a negative a, -a with a margin of
// two. False when the picture cannot hold one period inside a margin of two pixels.
bool buffer_frame_geometry(int W, int H, int a, int *px, int *py, int *mx, int *my) {
  const int period = std::abs(a);
  if (period == 0 || W - 4 < period || H - 4 < period) return false;
  if (a >= 0) {
    const int f = (W - 4) / a, g = (H - 4) / a;
    *px = (W - 4) / f;
    *py = (H - 4) / g;
    *mx = (W - f * *px) / 2;
    *my = (H - g * *py) / 2;
  } else {
    *px = *py = -a;
    *mx = *my = 2;
  }
  return true;
}

}  // namespace

void border_buffer_function(GdkPixbuf *pbuf, BorderPattern pattern, int a) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  int px, py, mx, my;
  if (!buffer_frame_geometry(W, H, a, &px, &py, &mx, &my)) return;
  // Bands deeper than the picture is wide are cut at its edge.
  auto paint = [&](int row, int col) {
    if (v.inside(row, col)) border_set_background(v.at(row, col));
  };
  for (int k = 0; k < W - 2 * mx; k++) {
    const int col = mx + k;
    for (int r = 0; r < my; r++) {
      paint(r, col);
      paint(H - 1 - r, col);
    }
    const int d = pattern(k, px);
    for (int r = 0; r < d; r++) {
      paint(my + r, col);
      paint(H - my - 1 - r, col);
    }
  }
  for (int k = 0; k < H - 2 * my; k++) {
    const int row = my + k;
    for (int c = 0; c < mx; c++) {
      paint(row, c);
      paint(row, W - 1 - c);
    }
    const int d = pattern(k, py);
    for (int c = 0; c < d; c++) {
      paint(row, mx + c);
      paint(row, W - mx - 1 - c);
    }
  }
  for (int r = 0; r < my; r++)
    for (int c = 0; c < mx; c++) {
      paint(r, c);
      paint(r, W - 1 - c);
      paint(H - 1 - r, c);
      paint(H - 1 - r, W - 1 - c);
    }
}

int border_ripple_1(int k, int p) {
  return static_cast<int>((1 - std::fabs(std::sin(k * kTwoPi / p))) * 7.0);
}

int border_ripple_2(int k, int p) { return static_cast<int>((1 - std::cos(k * kTwoPi / p)) * 7.0); }

int border_jagged(int k, int p) { return std::abs(static_cast<int>(5.0 - ((k % p) * 10) / static_cast<double>(p))); }

int border_random(int, int p) {
  if (first) {
    for (double &ph : phase) ph = random() * kTwoPi / TINTO_RANDOM_MAX;
    first = false;
  }
  const double c = count;
  double sum = 0.0;
  for (int i = 0; i < 10; i++) sum += std::fabs(2 * std::cos(c / (p * (3 + i)) + phase[i]));
  count = count == 4294967294u ? 0 : count + 1;
  return static_cast<int>(sum - 8.0);
}

namespace {

template <void (*Arrangement)(GdkPixbuf *)>
GdkPixbuf *in_place(GdkPixbuf *work, OperationContext *) {
  Arrangement(work);
  return work;
}

void glassblock_both(GdkPixbuf *w) {
  glassblock_horizontal(w, 10, 50);
  glassblock_vertical(w, 10, 50);
}
void glassblock_h(GdkPixbuf *w) { glassblock_horizontal(w, 10, 50); }
void glassblock_v(GdkPixbuf *w) { glassblock_vertical(w, 10, 50); }
void corrugated_both(GdkPixbuf *w) {
  corrugated_horizontal(w);
  corrugated_vertical(w);
}
void wooden_1(GdkPixbuf *w) {
  border_wooden(w, -1);
  border_transparent(w, -1);
}
void wooden_2(GdkPixbuf *w) {
  for (int n = 25; n >= 5; n -= 5) {
    border_wooden(w, n);
    border_transparent(w, n);
  }
}
void transparent(GdkPixbuf *w) { border_transparent(w, -1); }
void ripple_1(GdkPixbuf *w) { border_buffer_function(w, border_ripple_1, 50); }
void ripple_2(GdkPixbuf *w) { border_buffer_function(w, border_ripple_2, 40); }
void random_1(GdkPixbuf *w) { border_buffer_function(w, border_random, -3); }
void random_2(GdkPixbuf *w) { border_buffer_function(w, border_random, -6); }
void jagged_1(GdkPixbuf *w) { border_buffer_function(w, border_jagged, 25); }
void jagged_2(GdkPixbuf *w) { border_buffer_function(w, border_jagged, 10); }

// The parts the borders change. A frame of width n reaches n pixels in, and the
// transparent frame's shadow lines three more.
std::vector<ImageArea> default_frame_parts(int W, int H) {
  const int n = border_default_width(W, H);
  return edge_band_parts(W, H, n, n);
}
std::vector<ImageArea> transparent_frame_parts(int W, int H) {
  const int n = border_default_width(W, H) + 3;
  return edge_band_parts(W, H, n, n);
}
// Wooden-2's widest frame is 25 pixels.
std::vector<ImageArea> wooden_2_parts(int W, int H) { return edge_band_parts(W, H, 28, 28); }
// A patterned frame reaches its plain margin and then as deep as its pattern goes
// (`deepest`: ripple 1 at most 7, ripple 2 14, the random waves 20 - 8, jagged 5).
template <int Period, int Deepest>
std::vector<ImageArea> patterned_frame_parts(int W, int H) {
  int px, py, mx, my;
  if (!buffer_frame_geometry(W, H, Period, &px, &py, &mx, &my)) return {};
  return edge_band_parts(W, H, my + Deepest, mx + Deepest);
}

constexpr Dispatcher A = Dispatcher::Arrange;

const Operation arrange_operations[] = {
    {"Glassblock", A, in_place<glassblock_both>},
    {"Glassblock_horizontal", A, in_place<glassblock_h>},
    {"Glassblock_vertical", A, in_place<glassblock_v>},
    {"Corrugated", A, in_place<corrugated_both>},
    {"Corrugated_horizontal", A, in_place<corrugated_horizontal>},
    {"Corrugated_vertical", A, in_place<corrugated_vertical>},
    {"Mosaic", A, in_place<mosaic>},
    {"Puzzle", A, in_place<puzzle>},
    {"Border Wooden-1", A, in_place<wooden_1>, transparent_frame_parts},
    {"Border Wooden-2", A, in_place<wooden_2>, wooden_2_parts},
    {"Border Transparent", A, in_place<transparent>, transparent_frame_parts},
    {"Border Gradation", A, in_place<border_gradation>, default_frame_parts},
    {"Border Shade", A, in_place<border_shade>, default_frame_parts},
    {"Border Ripple-1", A, in_place<ripple_1>, patterned_frame_parts<50, 7>},
    {"Border Ripple-2", A, in_place<ripple_2>, patterned_frame_parts<40, 14>},
    {"Border Random-1", A, in_place<random_1>, patterned_frame_parts<-3, 12>},
    {"Border Random-2", A, in_place<random_2>, patterned_frame_parts<-6, 12>},
    {"Border Jagged-1", A, in_place<jagged_1>, patterned_frame_parts<25, 5>},
    {"Border Jagged-2", A, in_place<jagged_2>, patterned_frame_parts<10, 5>},
};

}  // namespace

const OperationTable arrange_operation_table = {arrange_operations, G_N_ELEMENTS(arrange_operations)};
