// Neighbourhood and painting building blocks: each reads an unchanged snapshot of
// the picture and writes the picture, so every pixel sees its original neighbours.
#include "neighbourhood.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "pixel_access.h"
#include "utils.h"

namespace {

// Writes a packed RGB row segment (bytes of columns c0..c1) into the picture row.
void store_segment(const PixelView &v, int row, int c0, int c1, const guchar *packed) {
  guchar *p = v.at(row, c0);
  if (v.n_channels == 3) {
    std::copy(packed + 3 * c0, packed + 3 * (c1 + 1), p);
    return;
  }
  for (int c = c0; c <= c1; c++, p += v.n_channels) {
    p[0] = packed[3 * c];
    p[1] = packed[3 * c + 1];
    p[2] = packed[3 * c + 2];
  }
}

// Bytes handled together by the median network, so that every step of it is one
// loop of a fixed length over the lanes.
constexpr int kLanes = 32;

struct Lanes {
  guchar v[kLanes];
};

inline void sort2(Lanes &a, Lanes &b) {
  for (int i = 0; i < kLanes; i++) {
    const guchar lo = a.v[i] < b.v[i] ? a.v[i] : b.v[i];
    const guchar hi = a.v[i] < b.v[i] ? b.v[i] : a.v[i];
    a.v[i] = lo;
    b.v[i] = hi;
  }
}

// The median of nine values in each lane, by a fixed exchange network; the result
// is left in p[4].
inline void median9(Lanes p[9]) {
  sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
  sort2(p[0], p[1]); sort2(p[3], p[4]); sort2(p[6], p[7]);
  sort2(p[1], p[2]); sort2(p[4], p[5]); sort2(p[7], p[8]);
  sort2(p[0], p[3]); sort2(p[5], p[8]); sort2(p[4], p[7]);
  sort2(p[3], p[6]); sort2(p[1], p[4]); sort2(p[2], p[5]);
  sort2(p[4], p[7]); sort2(p[4], p[2]); sort2(p[6], p[4]);
  sort2(p[4], p[2]);
}

// Runs `block(b, n)` over the bytes x0 .. x1 - 1 in blocks of kLanes bytes starting
// at b; when the range is at least one block long every block is whole (the last
// one moved back to end at x1, redoing some bytes), so the lane loops have a fixed
// length; a shorter range is one block of n bytes.
template <typename Block>
void for_blocks(gsize x0, gsize x1, Block block) {
  if (x1 <= x0) return;
  if (x1 - x0 < kLanes) {
    block(x0, x1 - x0);
    return;
  }
  for (gsize x = x0;; x += kLanes) {
    const gsize b = std::min(x, x1 - kLanes);
    block(b, static_cast<gsize>(kLanes));
    if (b + kLanes >= x1) break;
  }
}

// Medians of the 3 x 3 squares for the bytes x0 .. x1 - 1 of a packed row, whose
// rows above and below are u and d.
void median_row(const guchar *u, const guchar *m, const guchar *d, gsize x0, gsize x1, guchar *out) {
  const guchar *rows[3] = {u, m, d};
  for_blocks(x0, x1, [&](gsize b, gsize n) {
    Lanes p[9] = {};
    for (int r = 0; r < 3; r++)
      for (int k = 0; k < 3; k++) {
        const guchar *src = rows[r] + b + (k - 1) * 3;
        if (n == kLanes)
          for (int i = 0; i < kLanes; i++) p[3 * r + k].v[i] = src[i];
        else
          for (gsize i = 0; i < n; i++) p[3 * r + k].v[i] = src[i];
      }
    median9(p);
    for (gsize i = 0; i < n; i++) out[b + i] = p[4].v[i];
  });
}

// The rank step of noise reduction for one byte: a value with at most 2 of its 8
// neighbours above it goes down by one, with 4 or more up by one, with 3 it stays.
inline guchar rank_step(guchar c, guchar above) {
  const guchar down = c > 0 ? static_cast<guchar>(c - 1) : 0;
  const guchar up = c < 255 ? static_cast<guchar>(c + 1) : 255;
  return above <= 2 ? down : (above >= 4 ? up : c);
}

// Adds 1 to above[i] for each lane whose neighbour q[i] is greater than v[i].
inline void count_above(guchar *__restrict above, const guchar *__restrict q, const guchar *__restrict v) {
  for (int i = 0; i < kLanes; i++) above[i] = static_cast<guchar>(above[i] + (q[i] > v[i] ? 1 : 0));
}

// The rank step on the bytes of columns c0..c1 of one row.
void rank_segment(const guchar *up, const guchar *mid, const guchar *dn, int c0, int c1, guchar *out) {
  for_blocks(3 * static_cast<gsize>(c0), 3 * static_cast<gsize>(c1 + 1), [&](gsize b, gsize n) {
    const guchar *nb[8] = {up + b - 3, up + b, up + b + 3, mid + b - 3, mid + b + 3, dn + b - 3, dn + b, dn + b + 3};
    guchar v[kLanes] = {}, above[kLanes] = {}, res[kLanes];
    for (gsize i = 0; i < n; i++) v[i] = mid[b + i];
    if (n == kLanes) {
      for (const guchar *q : nb) count_above(above, q, v);
    } else {
      for (const guchar *q : nb)
        for (gsize i = 0; i < n; i++) above[i] = static_cast<guchar>(above[i] + (q[i] > v[i]));
    }
    for (int i = 0; i < kLanes; i++) res[i] = rank_step(v[i], above[i]);
    for (gsize i = 0; i < n; i++) out[b + i] = res[i];
  });
}

}  // namespace

void noise_reduction(GdkPixbuf *pbuf, int passes, OperationContext *ctx) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  const gsize rowb = static_cast<gsize>(W) * 3;
  std::vector<guchar> out(rowb);
  for (int pass = 0; pass < passes; pass++) {
    Snapshot snap = snapshot_of(pbuf, "noise_reduction(filters)");
    if (!snap) return;
    const guchar *s = snap.get();
    for (int row = 1; row < H - 1; row++) {
      const guchar *mid = s + row * rowb;
      const long long base = static_cast<long long>(W - 1) * row;
      int col = 1;
      while (col <= W - 2) {
        // The stop request is looked at after the pixel whose position
        // (width - 1) x row + column is a multiple of 100000.
        const long long next = (base + col + 99999) / 100000 * 100000;
        const int check_col = static_cast<int>(next - base);
        const int end = std::min(check_col, W - 2);
        rank_segment(mid - rowb, mid, mid + rowb, col, end, out.data());
        store_segment(v, row, col, end, out.data());
        if (end == check_col) {
          if (operation_break_requested(ctx)) {
            operation_stop_at_request(ctx);
            return;
          }
          operation_progress(ctx, pbuf, (static_cast<double>(row) / H + pass) / passes);
        }
        col = end + 1;
      }
    }
  }
}

void blur(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  if (W < 5 || H < 5) return;
  Snapshot snap = snapshot_of(pbuf);
  if (!snap) return;
  const guchar *s = snap.get();
  const gsize rowb = static_cast<gsize>(W) * 3;
  std::vector<guint16> colsum(rowb);
  std::vector<guchar> out(rowb);
  for (int row = 2; row < H - 2; row++) {
    const guchar *r0 = s + (row - 2) * rowb;
    for (gsize x = 0; x < rowb; x++)
      colsum[x] = static_cast<guint16>(r0[x] + r0[x + rowb] + r0[x + 2 * rowb] + r0[x + 3 * rowb] +
                                       r0[x + 4 * rowb]);
    for (gsize x = 6; x < rowb - 6; x++) {
      const unsigned sum = colsum[x - 6] + colsum[x - 3] + colsum[x] + colsum[x + 3] + colsum[x + 6];
      out[x] = static_cast<guchar>(sum / 25);
    }
    store_segment(v, row, 2, W - 3, out.data());
  }
}

void softning(GdkPixbuf *pbuf, OperationContext *ctx) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  Snapshot snap = snapshot_of(pbuf, "softning(filters)");
  if (!snap) return;
  const guchar *s = snap.get();
  const gsize rowb = static_cast<gsize>(W) * 3;
  std::vector<guchar> out(rowb);
  for (int row = 1; row < H - 1; row++) {
    if (W >= 3) {
      const guchar *u = s + (row - 1) * rowb;
      median_row(u, u + rowb, u + 2 * rowb, 3, rowb - 3, out.data());
      store_segment(v, row, 1, W - 2, out.data());
    }
    if (row % 100 == 0) operation_progress(ctx, pbuf, static_cast<double>(row) / H);
  }
}

void edge_detect(GdkPixbuf *pbuf, bool invert) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  if (W < 3 || H < 3) return;
  Snapshot snap = snapshot_of(pbuf, "enhance(filters)");
  if (!snap) return;
  const guchar *s = snap.get();
  const gsize rowb = static_cast<gsize>(W) * 3;
  std::vector<guchar> out(rowb);
  for (int row = 1; row < H - 1; row++) {
    const guchar *u = s + (row - 1) * rowb, *m = u + rowb, *d = m + rowb;
    for (gsize x = 3; x < rowb - 3; x++) {
      const int sum = u[x - 3] + u[x] + u[x + 3] + m[x - 3] + m[x + 3] + d[x - 3] + d[x] + d[x + 3];
      const int e = limit_byte_range(8 * m[x] - sum);
      out[x] = static_cast<guchar>(invert ? 255 - e : e);
    }
    store_segment(v, row, 1, W - 2, out.data());
  }
}

void pixel_vibration(GdkPixbuf *pbuf, int a) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  Snapshot snap = snapshot_of(pbuf, "pixel_vibration(filters)");
  if (!snap) return;
  const guchar *s = snap.get();
  const double span = 2 * a + 1;
  for (int row = 0; row < H; row++) {
    guchar *p = v.at(row, 0);
    for (int col = 0; col < W; col++, p += v.n_channels) {
      const long r1 = random();
      int sr = static_cast<int>(row + r1 * span / TINTO_RANDOM_MAX - a);
      const long r2 = random();
      int sc = static_cast<int>(col + r2 * span / TINTO_RANDOM_MAX - a);
      sr = std::clamp(sr, 0, H - 1);
      sc = std::clamp(sc, 0, W - 1);
      const guchar *q = s + (static_cast<gsize>(sr) * W + sc) * 3;
      p[0] = q[0];
      p[1] = q[1];
      p[2] = q[2];
    }
  }
}

void recursive_paint(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  guchar *visited = static_cast<guchar *>(g_try_malloc0(static_cast<gsize>(W) * H + 1));
  if (!visited) {
    g_warning("recursive_paint(filters): memory allocation failed");
    return;
  }
  static const int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static const int dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  constexpr int kMaxDepth = 100;
  // One frame per pixel on the current fill path: the fill at that pixel has tried
  // its first `next` neighbours. The depth limit bounds the stack to kMaxDepth frames.
  struct Frame {
    int row, col, depth, next;
  };
  std::vector<Frame> stack;
  stack.reserve(kMaxDepth + 1);
  int seed[3];
  // The fill step at (row, col) entered from a step of depth `depth`: takes the
  // pixel (and pushes its frame) when it is inside, unvisited, within 32 of the seed
  // in every channel and the depth allows it.
  auto enter = [&](int row, int col, int depth) {
    if (!v.inside(row, col)) return;
    guchar &seen = visited[static_cast<gsize>(row) * W + col];
    if (seen) return;
    const guchar *p = v.at(row, col);
    for (int c = 0; c < 3; c++)
      if (std::abs(p[c] - seed[c]) > 32) return;
    if (depth + 1 > kMaxDepth) return;
    seen = 1;
    stack.push_back({row, col, depth + 1, 0});
  };
  for (int row = 0; row < H; row++) {
    for (int col = 0; col < W; col++) {
      const guchar *p = v.at(row, col);
      seed[0] = p[0];
      seed[1] = p[1];
      seed[2] = p[2];
      enter(row, col, 0);
      while (!stack.empty()) {
        Frame &f = stack.back();
        if (f.next < 8) {
          const int k = f.next++;
          const int nr = f.row + dr[k], nc = f.col + dc[k], depth = f.depth;
          enter(nr, nc, depth);
        } else {
          v.set_rgb(f.row, f.col, seed[0], seed[1], seed[2]);
          stack.pop_back();
        }
      }
    }
  }
  g_free(visited);
}

void auto_paint(GdkPixbuf *pbuf, OperationContext *ctx) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  Snapshot snap = snapshot_of(pbuf, "auto_paint(filters)");
  if (!snap) return;
  const guchar *o = snap.get();
  edge_detect(pbuf, false);
  for (int r = 1; r <= 400; r++) {
    for (int s = 1; s <= 400; s++) {
      // In 64 bits: 400 x the width of a wide picture does not fit an int.
      const int cx = static_cast<int>(static_cast<long long>(s) * W / 401);
      const int cy = static_cast<int>(static_cast<long long>(H) * r / 401);
      const guchar *dab = o + (static_cast<gsize>(cy) * W + cx) * 3;
      const int dr = dab[0], dg = dab[1], db = dab[2];
      auto differs = [&](int row, int x) {
        const guchar *q = o + (static_cast<gsize>(row) * W + x) * 3;
        return std::abs(q[0] - dr) > 25 || std::abs(q[1] - dg) > 25 || std::abs(q[2] - db) > 25;
      };
      // Paints one row of the dab: a run leftwards from cx and one rightwards from
      // cx + 1, each at most 10 pixels; a run whose first pixel differs ends the
      // dab's vertical extent after this row.
      auto paint_row = [&](int row, bool &stop_vertical) {
        if (cx != 0) {
          for (int x = cx; x > 0; x--) {
            if (differs(row, x)) {
              if (x == cx) stop_vertical = true;
              break;
            }
            if (x == cx - 10) break;
            v.set_rgb(row, x, dr, dg, db);
          }
        }
        if (cx + 1 < W) {
          for (int x = cx + 1; x < W; x++) {
            if (differs(row, x)) {
              if (x == cx + 1) stop_vertical = true;
              break;
            }
            if (x == cx + 10) break;
            v.set_rgb(row, x, dr, dg, db);
          }
        }
      };
      if (cy != 0) {
        bool stop = false;
        for (int row = cy, n = 0; n < 11 && row > 0 && !stop; row--, n++) paint_row(row, stop);
      }
      bool stop = false;
      for (int row = cy + 1; row <= cy + 11 && row < H && !stop; row++) paint_row(row, stop);
    }
    if ((r - 1) % 16 == 0) {
      if (operation_break_requested(ctx)) {
        snapshot_restore(pbuf, snap);
        operation_stop_at_request(ctx);
        break;
      }
      operation_progress(ctx, pbuf, r / 400.0);
    }
  }
  operation_clear_break(ctx);
}

void edge_append(GdkPixbuf *pbuf, const guchar *edges) {
  for_each_pixel_with(PixelView(pbuf), edges, [](guchar *p, const guchar *e) {
    for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>(static_cast<int>(p[c] * e[c] / 255.0));
  });
}

void edge_append_bump(GdkPixbuf *pbuf, const guchar *edges) {
  PixelView v(pbuf);
  const int W = v.width, H = v.height;
  auto e = [&](int row, int col, int c) { return edges[(static_cast<gsize>(row) * W + col) * 3 + c]; };
  // (1) Light the pixel up and to the left of every dark edge value.
  for (int row = 1; row < H; row++)
    for (int col = 1; col < W; col++) {
      guchar *p = v.at(row - 1, col - 1);
      for (int c = 0; c < 3; c++)
        if (e(row, col, c) <= 99) p[c] = p[c] < 201 ? static_cast<guchar>(p[c] + 55) : 255;
    }
  // (2) Darken by the edge value one up and to the left.
  for (int row = 1; row < H; row++)
    for (int col = 1; col < W; col++) {
      guchar *p = v.at(row, col);
      for (int c = 0; c < 3; c++)
        p[c] = static_cast<guchar>(static_cast<int>(p[c] * (e(row - 1, col - 1, c) / 255.0)));
    }
  // (3), (4) The black outer and grey inner frame lines, clipped to the picture.
  auto grey = [&](int row, int col, int value) {
    if (v.inside(row, col)) v.set_rgb(row, col, value, value, value);
  };
  for (int row = 0; row < H; row++) {
    grey(row, 0, 0);
    grey(row, W - 1, 0);
    grey(row, 1, 128);
    grey(row, W - 2, 128);
  }
  for (int col = 0; col < W; col++) {
    grey(0, col, 0);
    grey(H - 1, col, 0);
    grey(1, col, 128);
    grey(H - 2, col, 128);
  }
}

void save_black_area(GdkPixbuf *pbuf, int threshold, int value, const guchar *original) {
  for_each_pixel_with(PixelView(pbuf), original, [=](guchar *p, const guchar *o) {
    if (o[0] < threshold && o[1] < threshold && o[2] < threshold) p[0] = p[1] = p[2] = static_cast<guchar>(value);
  });
}
