// The six sorting demonstrations and the frames that show their progress. The
// algorithms work on the permutation `sequence`; a frame rewrites the pixels that
// show from the reference snapshot through the permutation and draws the picture.
#include "sort.h"

#include <glib.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "pixel_access.h"
#include "row_bands.h"
#include "utils.h"

namespace {

// Call counters of the two quick sorts; they run on across demonstrations.
int quick_count = 0;
int fast_quick_count = 0;

void count_call(int &count, const SortFrame &frame) {
  if (count % 10000 == 0) frame((count % 500000) / 500000.0);
  count = count == INT_MAX ? 0 : count + 1;
}

void kr_shell_sort(int *a, int n, const SortFrame &frame) {
  for (int gap = n / 2; gap > 0; gap /= 2) {
    for (int i = gap; i < n; i++)
      for (int j = i - gap; j >= 0 && a[j] > a[j + gap]; j -= gap) std::swap(a[j], a[j + gap]);
    frame(1 - std::pow(static_cast<double>(gap) / (n / 2), 0.333));
  }
}

void comb_sort(int *a, int n, const SortFrame &frame) {
  int g = n;
  bool swapped;
  do {
    g = static_cast<int>(g / 1.3);
    if (g == 0) g = 1;
    if (g == 9 || g == 10) g = 11;
    swapped = false;
    for (int i = 0; i < n - g; i++)
      if (a[i + g] < a[i]) {
        std::swap(a[i], a[i + g]);
        swapped = true;
      }
    frame(1 - std::pow(static_cast<double>(g) / n, 0.333));
  } while (!(g <= 1 && !swapped));
}

void insertion_pass(int *a, int n, int h) {
  for (int i = h; i < n; i++) {
    const int v = a[i];
    int j = i;
    for (; j >= h && a[j - h] > v; j -= h) a[j] = a[j - h];
    a[j] = v;
  }
}

void shell_sort(int *a, int n, const SortFrame &frame) {
  int h = shell_sort_first_gap(n);
  const int h0 = h;
  while (h > 0) {
    insertion_pass(a, n, h);
    h /= 3;
    frame(1 - std::pow(static_cast<double>(h) / h0, 0.333));
  }
}

void heap_sort(int *a, int n, const SortFrame &frame) {
  for (int k = n / 2; k >= 1; k--) heap_sort_down(a, k, n);
  std::swap(a[0], a[n - 1]);
  int m = n - 1;
  heap_sort_down(a, 1, m);
  for (long step = 2; m >= 2; step++) {
    m--;
    std::swap(a[0], a[m]);
    heap_sort_down(a, 1, m);
    if (step % 10000 == 0) frame(1 - static_cast<double>(m) / n);
  }
  frame(1.0);
}

}  // namespace

int shell_sort_first_gap(int n) {
  // In 64 bits: past 1743392200 entries the next gap would pass INT_MAX.
  long long h = 1;
  while (3 * h + 1 < n) h = 3 * h + 1;
  return static_cast<int>(h);
}

void heap_sort_down(int *a, int k, int n) {
  const int v = a[k - 1];
  while (k <= n / 2) {
    int j = 2 * k;
    if (j < n && a[j - 1] < a[j]) j++;
    if (v >= a[j - 1]) break;
    a[k - 1] = a[j - 1];
    k = j;
  }
  a[k - 1] = v;
}

void quick_sort(int *a, int lo, int hi, const SortFrame &frame) {
  if (lo == hi) return;
  int k = lo + 1;
  if (lo < hi)
    while (k <= hi && a[k] == a[lo]) k++;
  if (lo < hi && k <= hi) {
    const int pivot = std::max(a[lo], a[k]);
    int l = lo, r = hi;
    do {
      while (l <= hi && a[l] < pivot) l++;
      while (r >= lo && a[r] >= pivot) r--;
      if (r < l) break;
      std::swap(a[l], a[r]);
      l++;
      r--;
    } while (l <= r);
    quick_sort(a, lo, l - 1, frame);
    quick_sort(a, l, hi, frame);
  }
  count_call(quick_count, frame);
}

void fast_quick_sort(int *a, int lo, int hi, const SortFrame &frame) {
  if (hi - lo < 5) return;
  // The same middle as (lo + hi) / 2, without the sum that passes INT_MAX on pictures
  // of 2^30 pixels and more.
  const int mid = lo + (hi - lo) / 2;
  if (a[mid] < a[lo]) std::swap(a[lo], a[mid]);
  if (a[hi] < a[lo]) std::swap(a[lo], a[hi]);
  if (a[hi] < a[mid]) std::swap(a[mid], a[hi]);
  int i = hi - 1;
  std::swap(a[mid], a[i]);
  const int pivot = a[i];
  // a[lo] <= pivot stops i, and the pivot at hi - 1 stops c.
  for (int c = lo + 1;; c++) {
    if (a[c] < pivot) continue;
    do i--;
    while (a[i] > pivot);
    if (i < c) {
      std::swap(a[c], a[hi - 1]);
      fast_quick_sort(a, lo, i, frame);
      fast_quick_sort(a, c + 1, hi, frame);
      count_call(fast_quick_count, frame);
      return;
    }
    std::swap(a[c], a[i]);
  }
}

namespace {

struct Algorithm {
  const char *name;
  void (*run)(int *a, int n, const SortFrame &frame);
};

const Algorithm algorithms[] = {
    {"Fast Quick Sort",
     [](int *a, int n, const SortFrame &frame) {
       fast_quick_sort(a, 0, n - 1, frame);
       insertion_pass(a, n, 1);
       frame(1.0);
     }},
    {"Quick Sort",
     [](int *a, int n, const SortFrame &frame) {
       quick_sort(a, 0, n - 1, frame);
       frame(1.0);
     }},
    {"Comb Sort", comb_sort},
    {"Shell Sort", shell_sort},
    {"Heap Sort", heap_sort},
    {"K & R", kr_shell_sort},
};

const Algorithm *algorithm_find(const char *name) {
  if (!name) return nullptr;
  for (const Algorithm &alg : algorithms)
    if (std::strcmp(alg.name, name) == 0) return &alg;
  return nullptr;
}

}  // namespace

bool sort_run_algorithm(const char *name, int *a, int n, const SortFrame &frame) {
  const Algorithm *alg = algorithm_find(name);
  if (!alg) return false;
  alg->run(a, n, frame);
  return true;
}

namespace {

// One demonstration: the animated picture, the permutation being sorted and the
// snapshot of the picture the frames are drawn from.
struct Demonstration {
  GdkPixbuf *pixbuf;
  PixelView view;
  const int *sequence;
  const guchar *reference;
  OperationContext *ctx;
};

// How many pixels ahead a frame asks for the reference pixel it will copy.
constexpr int kGatherAhead = 48;

// The smallest area that holds both; an empty area adds nothing.
ImageArea area_union(const ImageArea &a, const ImageArea &b) {
  if (a.width <= 0 || a.height <= 0) return b;
  if (b.width <= 0 || b.height <= 0) return a;
  const int x0 = MIN(a.x, b.x), y0 = MIN(a.y, b.y);
  const int x1 = MAX(a.x + a.width, b.x + b.width), y1 = MAX(a.y + a.height, b.y + b.height);
  return {x0, y0, x1 - x0, y1 - y0};
}

// One frame: the meter is set while the previous frame is still shown, then every
// position p of `part` and of the part the window would show takes the colour of
// the reference pixel that entry p of the sequence names, and the picture is drawn.
// Only what shows needs to change: a large picture is mostly off the screen. Each
// row is made on its own, so rows are shared out over cores. The part rewritten.
ImageArea games_still_in_progress(const Demonstration &d, double fraction, ImageArea part = {0, 0, 0, 0}) {
  operation_progress(d.ctx, d.pixbuf, fraction);
  const PixelView &v = d.view;
  part = area_union(part, operation_visible_part(d.ctx, d.pixbuf));
  const int x0 = MAX(part.x, 0), y0 = MAX(part.y, 0);
  const int x1 = MIN(part.x + part.width, v.width), y1 = MIN(part.y + part.height, v.height);
  if (x1 > x0 && y1 > y0) {
    for_row_bands(y1 - y0, static_cast<size_t>(x1 - x0) * (y1 - y0), [&](int r0, int r1) {
      for (int row = y0 + r0; row < y0 + r1; row++) {
        guchar *p = v.at(row, x0);
        const int *seq = d.sequence + static_cast<gsize>(row) * v.width;
        for (int col = x0; col < x1; col++, p += v.n_channels) {
          // The reference pixels are read in scattered order, each from memory rather
          // than the cache: asking for one well ahead keeps many of them on the way.
          if (col + kGatherAhead < x1)
            __builtin_prefetch(d.reference + static_cast<gsize>(seq[col + kGatherAhead]) * 3);
          const guchar *q = d.reference + static_cast<gsize>(seq[col]) * 3;
          p[0] = q[0];
          p[1] = q[1];
          p[2] = q[2];
        }
      }
    });
  }
  operation_redraw(d.ctx, d.pixbuf);
  return x1 > x0 && y1 > y0 ? ImageArea{x0, y0, x1 - x0, y1 - y0} : ImageArea{0, 0, 0, 0};
}

}  // namespace

bool sort_demonstrate(const char *name, GdkPixbuf *pixbuf, OperationContext *ctx) {
  const Algorithm *alg = algorithm_find(name);
  PixelView v(pixbuf);
  // The permutation numbers the pixels with int.
  if (!pixel_count_fits_int(v.width, v.height)) {
    g_warning("sort_process(sort): %d x %d is 2^31 pixels or more, too many to sort", v.width, v.height);
    return false;
  }
  const gsize n = static_cast<gsize>(v.width) * v.height;
  std::unique_ptr<int, GFreeDeleter> sequence(static_cast<int *>(g_try_malloc(n * sizeof(int))));
  if (!sequence) {
    g_warning("sort_process(sort): memory allocation failed(a)");
    return false;
  }
  int *seq = sequence.get();
  for (gsize i = 0; i < n; i++) seq[i] = static_cast<int>(i);
  for (gsize i = 0; i < n; i++) {
    gsize j = static_cast<gsize>(random() / TINTO_RANDOM_MAX * n);
    if (j >= n) j = n - 1;
    std::swap(seq[i], seq[j]);
  }
  Snapshot reference = snapshot_of(pixbuf);
  if (!reference) {
    g_warning("sort_process(sort): memory allocation failed(b)");
    return false;
  }
  // The picture changes only in frames, and the last frame shows the sorted state,
  // which is the picture as it was; without anything to draw on, frames are skipped.
  const bool drawing = ctx && (ctx->progress || ctx->redraw);
  const Demonstration demo = {pixbuf, v, seq, reference.get(), ctx};
  // A frame costs a pass over the part on the screen: frames that would not be shown
  // are not made, and the last one is made after all when it was among them, so that
  // the picture always ends in the sorted state. The part on the screen may move
  // between frames (the window moved or resized): when the last frame did not cover
  // every pixel an earlier one rewrote, one more puts them all back.
  bool skipped_last = false;
  double last_fraction = 0.0;
  ImageArea written = {0, 0, 0, 0}, last_written = {0, 0, 0, 0};
  const SortFrame frame = [&](double fraction) {
    if (!drawing) return;
    last_fraction = fraction;
    skipped_last = !operation_frame_due(ctx, fraction);
    if (skipped_last) return;
    last_written = games_still_in_progress(demo, fraction);
    written = area_union(written, last_written);
  };
  if (!alg) {
    g_warning("sort_process: FALIED(Internal error): %s", name ? name : "(null)");
  } else {
    alg->run(seq, static_cast<int>(n), frame);
  }
  const bool last_covered_all = last_written.x == written.x && last_written.y == written.y &&
                          last_written.width == written.width && last_written.height == written.height;
  if (skipped_last || !last_covered_all) games_still_in_progress(demo, last_fraction, written);
  operation_progress(ctx, pixbuf, 0.0);
  return alg != nullptr;
}

namespace {

// A demonstration that could not run gives no result; the picture is unchanged.
template <int Index>
GdkPixbuf *demonstrate(GdkPixbuf *work, OperationContext *ctx) {
  return sort_demonstrate(algorithms[Index].name, work, ctx) ? work : nullptr;
}

constexpr Dispatcher S = Dispatcher::Sort;

const Operation sort_operations[] = {
    {"Fast Quick Sort", S, demonstrate<0>}, {"Quick Sort", S, demonstrate<1>},
    {"Comb Sort", S, demonstrate<2>},       {"Shell Sort", S, demonstrate<3>},
    {"Heap Sort", S, demonstrate<4>},       {"K & R", S, demonstrate<5>},
};

}  // namespace

const OperationTable sort_operation_table = {sort_operations, G_N_ELEMENTS(sort_operations)};
