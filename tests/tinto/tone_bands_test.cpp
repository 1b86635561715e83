// The tone recipes share the rows of a large picture over cores: each must give the
// same bytes as on one core, for odd sizes (bands of uneven heights), with and without
// alpha, and for pictures too small or too flat to be shared out.
#include <gtest/gtest.h>

#include <cstring>

#include "operations.h"
#include "paint_fixtures.h"
#include "row_bands.h"
#include "tone.h"

using namespace fixture;

namespace {

// Restores the default number of cores however the test ends.
struct OneCore {
  OneCore() { row_bands_max_cores = 1; }
  ~OneCore() { row_bands_max_cores = 8; }
};

bool same_bytes(GdkPixbuf *a, GdkPixbuf *b) {
  guint la = 0, lb = 0;
  const guchar *pa = gdk_pixbuf_get_pixels_with_length(a, &la);
  const guchar *pb = gdk_pixbuf_get_pixels_with_length(b, &lb);
  return la == lb && std::memcmp(pa, pb, la) == 0;
}

TEST(ToneBands, EveryRecipeGivesTheOneCoreBytes) {
  const struct Size {
    int w, h;
    bool alpha;
  } sizes[] = {
      {1031, 1029, false},  // over a megapixel: shared out in bands of uneven heights
      {1031, 1029, true},
      {1, 1, false},
      {1, 1, true},
      {1100001, 1, false},  // one row of more than a megapixel: one band
      {600001, 2, true},    // two rows: two bands of one row
  };
  for (const Size &size : sizes) {
    Picture src = noisy(size.w, size.h, 11, size.alpha);
    for (size_t i = 0; i < tone_operation_table.count; i++) {
      const Operation &op = tone_operation_table.entries[i];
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

}  // namespace
