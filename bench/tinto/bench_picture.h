// The benchmarks' test picture, generated the same way every run.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// A photograph-like picture: smooth colour gradients and bands with a little noise,
// so that file compression and tone operations see realistic values.
GdkPixbuf *generate() {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
  guchar *pixels = gdk_pixbuf_get_pixels(pb);
  int rs = gdk_pixbuf_get_rowstride(pb);
  unsigned seed = 12345;
  for (int y = 0; y < kHeight; y++) {
    guchar *p = pixels + static_cast<size_t>(y) * rs;
    for (int x = 0; x < kWidth; x++, p += 3) {
      seed = seed * 1103515245u + 12345u;
      int noise = static_cast<int>((seed >> 16) & 15) - 8;
      int r = (x * 255 / kWidth) + noise;
      int g = (y * 255 / kHeight) + noise;
      int b = ((x / 40 + y / 30) % 2 ? 200 : 60) + noise;
      p[0] = static_cast<guchar>(std::clamp(r, 0, 255));
      p[1] = static_cast<guchar>(std::clamp(g, 0, 255));
      p[2] = static_cast<guchar>(std::clamp(b, 0, 255));
    }
  }
  return pb;
}

}  // namespace
