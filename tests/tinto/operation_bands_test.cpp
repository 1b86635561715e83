// The operations that share the rows of a large picture over cores must give the same
// bytes as on one core (and the resizes those of one scaling pass of the image
// library), for odd sizes (bands of uneven heights), with and without alpha, and for
// pictures too small or too flat to be shared out.
#include <gtest/gtest.h>

#include <cstring>

#include "operations.h"
#include "paint_fixtures.h"
#include "row_bands.h"
#include "geometry.h"
#include "tone.h"

using namespace fixture;

namespace {

// Restores the default number of cores however the test ends.
struct OneCore {
  OneCore() { row_bands_max_cores = 1; }
  ~OneCore() { row_bands_max_cores = 8; }
};

// The same size and the same bytes in every pixel of every row (row padding aside).
bool same_bytes(GdkPixbuf *a, GdkPixbuf *b) {
  const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a), nc = gdk_pixbuf_get_n_channels(a);
  if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b) || nc != gdk_pixbuf_get_n_channels(b)) return false;
  const guchar *pa = gdk_pixbuf_read_pixels(a), *pb = gdk_pixbuf_read_pixels(b);
  const size_t ra = gdk_pixbuf_get_rowstride(a), rb = gdk_pixbuf_get_rowstride(b);
  for (int y = 0; y < h; y++)
    if (std::memcmp(pa + y * ra, pb + y * rb, static_cast<size_t>(w) * nc) != 0) return false;
  return true;
}

struct Size {
  int w, h;
  bool alpha;
};
const Size sizes[] = {
      {1031, 1029, false},  // over a megapixel: shared out in bands of uneven heights
      {1031, 1029, true},
      {1, 1, false},
      {1, 1, true},
      {1100001, 1, false},  // one row of more than a megapixel: one band
      {600001, 2, true},    // two rows: two bands of one row
};

TEST(OperationBands, EveryToneRecipeAndTheMosaicGiveTheOneCoreBytes) {
  std::vector<const Operation *> ops;
  for (size_t i = 0; i < tone_operation_table.count; i++) ops.push_back(&tone_operation_table.entries[i]);
  ops.push_back(operation_find("Mosaic"));
  for (const Size &size : sizes) {
    Picture src = noisy(size.w, size.h, 11, size.alpha);
    for (const Operation *o : ops) {
      ASSERT_NE(o, nullptr);
      const Operation &op = *o;
      Picture shared = copy(src.get()), alone = copy(src.get());
      ASSERT_EQ(op.apply(shared.get(), nullptr), shared.get()) << op.name;
      {
        OneCore one;
        ASSERT_EQ(op.apply(alone.get(), nullptr), alone.get()) << op.name;
      }
      EXPECT_TRUE(same_bytes(shared.get(), alone.get())) << op.name << " on " << size.w << " x " << size.h
                                                         << (size.alpha ? " with alpha" : "");
      // The recipe did change the picture, so the comparison is not between two copies
      // of the input.
      if (size.w > 2 && size.h > 2) {
        EXPECT_FALSE(same_bytes(shared.get(), src.get())) << op.name;
      }
    }
  }
}

TEST(OperationBands, ResizesGiveThePixelsOfOneScalingPass) {
  for (const Size &size : sizes) {
    Picture src = noisy(size.w, size.h, 5, size.alpha);
    for (double factor : {0.5, 0.71, 1.41}) {
      Picture ours(scale_image(src.get(), factor));
      ASSERT_TRUE(ours) << factor;
      const int w = gdk_pixbuf_get_width(ours.get()), h = gdk_pixbuf_get_height(ours.get());
      Picture one_pass(gdk_pixbuf_scale_simple(src.get(), w, h, GDK_INTERP_BILINEAR));
      EXPECT_TRUE(same_bytes(ours.get(), one_pass.get())) << size.w << " x " << size.h << (size.alpha ? " with alpha" : "")
                                                   << " at " << factor;
    }
  }
}

}  // namespace

