// Small pictures for the tests of the arrangement, geometry, sorting, export and
// neighbourhood operations, and the file helpers those tests share.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fixture {

struct PixbufUnref {
  void operator()(GdkPixbuf *p) const {
    if (p) g_object_unref(p);
  }
};
using Picture = std::unique_ptr<GdkPixbuf, PixbufUnref>;

using Rgb = std::array<int, 3>;

inline guchar *px(GdkPixbuf *pb, int row, int col) {
  return gdk_pixbuf_get_pixels(pb) + row * gdk_pixbuf_get_rowstride(pb) + col * gdk_pixbuf_get_n_channels(pb);
}

inline Rgb rgb(GdkPixbuf *pb, int row, int col) {
  const guchar *p = px(pb, row, col);
  return {p[0], p[1], p[2]};
}

inline void set(GdkPixbuf *pb, int row, int col, Rgb c) {
  guchar *p = px(pb, row, col);
  p[0] = static_cast<guchar>(c[0]);
  p[1] = static_cast<guchar>(c[1]);
  p[2] = static_cast<guchar>(c[2]);
}

// A w x h picture whose pixel (row, col) is colour(row, col); alpha 200 when asked.
inline Picture make(int w, int h, const std::function<Rgb(int, int)> &colour, bool alpha = false) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h);
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      set(pb, r, c, colour(r, c));
      if (alpha) px(pb, r, c)[3] = 200;
    }
  return Picture(pb);
}

inline Picture flat(int w, int h, Rgb c, bool alpha = false) {
  return make(w, h, [c](int, int) { return c; }, alpha);
}

// Pseudo-random colours from a fixed seed, the same on every run.
inline Picture noisy(int w, int h, unsigned seed = 7, bool alpha = false) {
  unsigned s = seed;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return static_cast<int>((s >> 16) & 255);
  };
  return make(w, h, [&](int, int) { return Rgb{next(), next(), next()}; }, alpha);
}

inline Picture copy(GdkPixbuf *pb) { return Picture(gdk_pixbuf_copy(pb)); }

// True when both pictures have the same size and the same bytes in every channel of
// every pixel (alpha included).
inline bool same(GdkPixbuf *a, GdkPixbuf *b) {
  const int w = gdk_pixbuf_get_width(a), h = gdk_pixbuf_get_height(a), n = gdk_pixbuf_get_n_channels(a);
  if (w != gdk_pixbuf_get_width(b) || h != gdk_pixbuf_get_height(b) || n != gdk_pixbuf_get_n_channels(b)) return false;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++)
      for (int k = 0; k < n; k++)
        if (px(a, r, c)[k] != px(b, r, c)[k]) return false;
  return true;
}

inline std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A path for a scratch file in the test's private temporary folder.
inline std::string tmp_path(const std::string &name) { return std::string(g_get_tmp_dir()) + "/" + name; }

// The whole content of a file, or "" when it cannot be read.
inline std::string file_bytes(const std::string &path) {
  gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path.c_str(), &data, &len, nullptr)) return "";
  std::string s(data, len);
  g_free(data);
  return s;
}

}  // namespace fixture
