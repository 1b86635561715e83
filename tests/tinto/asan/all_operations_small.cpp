// Every registered operation and exporter on tiny and small pictures, with and
// without alpha, in buffers sized exactly to the pixels, so that the address
// sanitizer of this build catches any read or write outside a picture.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "operations.h"

namespace {

struct Size {
  int w, h;
};
// 50 x 1 is far wider than high: the character art would sample past its end.
const Size kSizes[] = {{1, 1}, {2, 2}, {3, 7}, {64, 48}, {50, 1}};

// A picture whose pixel buffer ends right after its last byte (no row padding).
GdkPixbuf *exact_picture(int w, int h, bool alpha, unsigned seed) {
  const int n = alpha ? 4 : 3;
  const gsize size = static_cast<gsize>(w) * h * n;
  guchar *data = static_cast<guchar *>(g_malloc(size));
  unsigned s = seed;
  for (gsize i = 0; i < size; i++) {
    s = s * 1103515245u + 12345u;
    // Mostly dark and bright pixels, so that the outline and path tracing have lines.
    data[i] = static_cast<guchar>((s >> 16) & 1 ? 240 + (s >> 28) : (s >> 28));
  }
  return gdk_pixbuf_new_from_data(data, GDK_COLORSPACE_RGB, alpha, 8, w, h, w * n,
                                  [](guchar *pixels, gpointer) { g_free(pixels); }, nullptr);
}

// A context that draws nothing but asks for frames, so the animation paths run too.
OperationContext drawing_context() {
  OperationContext ctx;
  ctx.progress = [](OperationContext *, GdkPixbuf *, double) {};
  ctx.redraw = [](OperationContext *, GdkPixbuf *) {};
  ctx.screen_width = 64;
  ctx.screen_height = 160;
  return ctx;
}

// Runs `f` with standard output sent to /dev/null (the character art prints there).
template <typename F>
void quietly(F f) {
  fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  FILE *null = fopen("/dev/null", "w");
  dup2(fileno(null), STDOUT_FILENO);
  f();
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  fclose(null);
}

TEST(AllOperationsSmall, EveryOperationOnEverySizeStaysInsideThePicture) {
  OperationContext ctx = drawing_context();
  int runs = 0;
  quietly([&] {
    for (const Operation *op : operation_list())
      for (const Size &s : kSizes)
        for (bool alpha : {false, true}) {
          GdkPixbuf *pb = exact_picture(s.w, s.h, alpha, static_cast<unsigned>(s.w * 31 + s.h));
          GdkPixbuf *result = op->apply(pb, &ctx);
          if (result && result != pb) {
            EXPECT_GT(gdk_pixbuf_get_width(result), 0) << op->name;
            g_object_unref(result);
          }
          // The same operation on an area at the picture's far corner.
          const ImageArea area = {s.w / 2, s.h / 2, s.w - s.w / 2, s.h - s.h / 2};
          GdkPixbuf *after = operation_run(op, pb, &area, &ctx);
          if (after) g_object_unref(after);
          g_object_unref(pb);
          runs++;
        }
  });
  EXPECT_EQ(runs, static_cast<int>(operation_list().size() * G_N_ELEMENTS(kSizes) * 2));
}

TEST(AllOperationsSmall, ExportersOnEverySize) {
  OperationContext ctx = drawing_context();
  const std::string dir = g_get_tmp_dir();
  for (const char *ext : {"html", "ps"}) {
    const Exporter *e = exporter_find(ext);
    ASSERT_NE(e, nullptr) << ext;
    for (const Size &s : kSizes)
      for (bool alpha : {false, true}) {
        GdkPixbuf *pb = exact_picture(s.w, s.h, alpha, 5);
        const std::string file = dir + "/out." + ext;
        std::string error;
        EXPECT_TRUE(e->write(pb, nullptr, file.c_str(), "small.png", &ctx, &error)) << error;
        const ImageArea area = {0, s.h - 1, s.w, 1};
        EXPECT_TRUE(e->write(pb, &area, file.c_str(), "small.png", &ctx, &error)) << error;
        g_object_unref(pb);
      }
  }
}

}  // namespace
