// Every workbench operation of the registry on fuzzed pictures: the input chooses the
// operation, the picture's size and channels, the pixels, an area (inside the picture,
// as the window and the batch mode ensure) and the screen size; the two exports build
// their text from the result. Any access outside a picture is caught by the sanitizer.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "operations.h"
#include "textize.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // "Textize" prints its art on standard output.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::vector<const Operation *> ops = operation_list();
  FuzzInput in(data, size);
  const Operation *op = ops[static_cast<size_t>(in.range(0, static_cast<int>(ops.size()) - 1))];
  const bool alpha = in.byte() & 1;
  const int w = in.range(1, 48), h = in.range(1, 48);
  GdkPixbuf *picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
  if (!picture) std::abort();
  const int n = gdk_pixbuf_get_n_channels(picture), rs = gdk_pixbuf_get_rowstride(picture);
  guchar *px = gdk_pixbuf_get_pixels(picture);
  // The pixels repeat the input's bytes, so a short input still fills the picture.
  const std::string bytes = in.rest();
  size_t k = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w * n; x++, k++) px[y * rs + x] = bytes.empty() ? 0 : bytes[k % bytes.size()];

  FuzzInput tail(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
  ImageArea area{0, 0, 0, 0};
  const bool with_area = tail.byte() & 1;
  if (with_area) {
    area.width = tail.range(1, w);
    area.height = tail.range(1, h);
    area.x = tail.range(0, w - area.width);
    area.y = tail.range(0, h - area.height);
  }
  OperationContext ctx;
  int stop = 0;
  ctx.break_request = &stop;
  // Screens from none to a little larger than the picture: "Screen Size" then both
  // shrinks and enlarges, and screens too small for any picture are tried too.
  ctx.screen_width = tail.range(0, 300);
  ctx.screen_height = tail.range(0, 300);

  GdkPixbuf *result = operation_run(op, picture, with_area ? &area : nullptr, &ctx);
  if (result) {
    if (gdk_pixbuf_get_width(result) < 1 || gdk_pixbuf_get_height(result) < 1) std::abort();
    if (gdk_pixbuf_get_n_channels(result) == 3) {
      textize_html(result, "fuzz");
      textize_postscript(result, "fuzz");
    }
    g_object_unref(result);
  }
  g_object_unref(picture);
  return 0;
}
