// Text sampling of a picture into 79-column character art, its HTML form with the
// colour of every character, and the PostScript line art traced through the black
// pixels of an outlined picture.
#include "textize.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "image_info.h"
#include "pixel_access.h"
#include "utils.h"

namespace {

constexpr char kRamp[] = "@*%O+-. ";
constexpr int kColumns = 79;

// Calls `visit(row, col)` for every character of the art, and `line_end()` after each
// line. Sample rows are taken every second row, the step being H / count.
template <typename Visit, typename LineEnd>
void sample_text(const PixelView &v, Visit visit, LineEnd line_end) {
  if (!textize_art_refusal(v.width, v.height).empty()) return;
  const int count = static_cast<int>(79.0 / v.width * v.height);
  if (count <= 0) return;
  const double t = static_cast<double>(v.height) / count;
  for (int i = 0; i < count; i += 2) {
    const int row = std::min(static_cast<int>(i * t), v.height - 1);
    for (int k = 0; k < kColumns; k++) {
      // Pictures wider than high can put the step past the last column; the last
      // column then stands in.
      const int col = std::min(static_cast<int>(k * t), v.width - 1);
      visit(row, col);
    }
    line_end();
  }
}

}  // namespace

long long textize_line_count(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  // The sample count as the art computes it, in double so a tall picture cannot
  // overflow it; every second sample row is a line.
  const double count = 79.0 / w * h;
  if (count >= 4.0 * TEXTIZE_MAX_LINES) return static_cast<long long>(count / 2);
  const long long n = static_cast<long long>(count);
  return (n + 1) / 2;
}

std::string textize_art_refusal(int w, int h) {
  const long long lines = textize_line_count(w, h);
  if (lines <= TEXTIZE_MAX_LINES) return "";
  g_autofree gchar *text = g_strdup_printf("the character art would have %lld lines, more than %d", lines,
                                           TEXTIZE_MAX_LINES);
  return text;
}

std::string textize_vector_refusal(int w, int h) {
  if (pixel_count_fits_int(w, h)) return "";
  g_autofree gchar *text = g_strdup_printf("%d x %d is 2^31 pixels or more, too many for the line art", w, h);
  return text;
}

char textize_char(int r, int g, int b) { return kRamp[(r + g + b) / 96]; }

std::string textize_text(GdkPixbuf *src) {
  PixelView v(src);
  std::string text;
  sample_text(
      v,
      [&](int row, int col) {
        const guchar *p = v.at(row, col);
        text += textize_char(p[0], p[1], p[2]);
      },
      [&] { text += '\n'; });
  return text;
}

std::string textize_html(GdkPixbuf *src, const char *title_path) {
  PixelView v(src);
  std::string html = "<html><head><title>";
  // The title is the picture's file name: escaped, so a name holding markup
  // shows as text instead of changing the page.
  g_autofree gchar *title = g_markup_escape_text(title_path ? title_path : "", -1);
  html += title;
  html += "(html)</title></head><BODY BGCOLOR=\"#FFFFFF\"><body><pre>\n";
  char element[64];
  sample_text(
      v,
      [&](int row, int col) {
        const guchar *p = v.at(row, col);
        g_snprintf(element, sizeof element, "<font color=\"#%02x%02x%02x\">%c</font>", p[0], p[1], p[2],
                   textize_char(p[0], p[1], p[2]));
        html += element;
      },
      [&] { html += '\n'; });
  html += "</pre></body></html>\n";
  return html;
}

namespace {

struct Point {
  int x, y;
};

// The path tracer's remembered points and step counter, kept between paths and
// between exports: `o` where the current curve starts, `a` and `b` its control points.
Point o, a, b;
int suspend = 0;

void append_format(std::string &out, const char *format, ...) G_GNUC_PRINTF(2, 3);
void append_format(std::string &out, const char *format, ...) {
  va_list args;
  va_start(args, format);
  char *s = g_strdup_vprintf(format, args);
  va_end(args);
  out += s;
  g_free(s);
}

void write_curve(std::string &out, Point p, Point q, Point r, Point end) {
  append_format(out, "%d %d M %d %d %d %d %d %d curveto S\n", p.x, p.y, q.x, q.y, r.x, r.y, end.x, end.y);
}

}  // namespace

// Takes the pixel at (row, col) into a path when it is inside, not yet visited and
// black in channel 0, and follows the path from there: each step moves to the first
// takeable neighbour (up-left, up, up-right, left, right, down-left, down, down-right)
// until none is left. A walk never returns to a pixel, so a loop replaces the chain
// of calls and the walk can be as long as the picture has black pixels.
static int ps_search_path(const PixelView &v, int row, int col, guchar *visited, std::string &out) {
  static const int dr[8] = {-1, -1, -1, 0, 0, 1, 1, 1};
  static const int dc[8] = {-1, 0, 1, -1, 1, -1, 0, 1};
  auto takeable = [&](int r, int c) {
    return v.inside(r, c) && !visited[static_cast<gsize>(r) * v.width + c] && v.at(r, c)[0] == 0;
  };
  if (!takeable(row, col)) return 0;
  for (;;) {
    visited[static_cast<gsize>(row) * v.width + col] = 1;
    const Point here = {col, v.height - row - 1};
    if (suspend == 0) {
      o = here;
    } else if (suspend == 10) {
      a = here;
    } else if (suspend == 20) {
      b = here;
    } else if (suspend == 30) {
      write_curve(out, o, a, b, here);
      o = here;
      suspend = 0;
    }
    suspend++;
    int k = 0;
    while (k < 8 && !takeable(row + dr[k], col + dc[k])) k++;
    if (k < 8) {
      row += dr[k];
      col += dc[k];
      continue;
    }
    if (suspend > 20)
      write_curve(out, o, a, b, here);
    else if (suspend <= 10)
      append_format(out, "%d %d M %d %d D S\n", o.x, o.y, here.x, here.y);
    else
      write_curve(out, o, a, a, here);
    suspend = 0;
    return 1;
  }
}

std::string textize_postscript(GdkPixbuf *src, const char *title_path) {
  PixelView v(src);
  const int W = v.width, H = v.height;
  // The title sits in a comment line: a line break in the file name would turn the
  // rest of the name into PostScript code, so breaks become spaces.
  std::string title = title_path ? title_path : "";
  for (char &c : title)
    if (c == '\n' || c == '\r') c = ' ';
  std::string ps;
  append_format(ps,
                "%%!PS-Adobe-\n%%%%Title: %s\n%%%%Creator: Id: TINTO\n%%%%CreationDate:\n"
                "%%%%BoundingBox: 0 0 %d %d\n%%%%Orientation: Portrait\n%%%%EndComments\n\n",
                title.c_str(), W, H);
  ps +=
      "/G {setgray} def\n/C {setrgbcolor} def\n/D {lineto} def\n/R {rlineto} def\n"
      "/M {moveto} def\n/S {stroke} def\n/W {setlinewidth} def\n/Z {stroke newpath} def\n\n";
  const gsize n = static_cast<gsize>(W) * H;
  if (!pixel_count_fits_int(W, H)) {
    g_warning("ps_out_vector(textize): %s", textize_vector_refusal(W, H).c_str());
    ps += "showpage\n";
    return ps;
  }
  guchar *visited = static_cast<guchar *>(g_try_malloc0(n + 1));
  int *order = visited ? static_cast<int *>(g_try_malloc((n + 1) * sizeof(int))) : nullptr;
  if (!visited) {
    g_warning("ps_out_vector(textize): memory allocation failed(a)");
  } else if (!order) {
    g_warning("ps_out_vector(textize): memory allocation failed(b)");
  } else {
    for (gsize i = 0; i < n; i++) order[i] = static_cast<int>(i);
    for (gsize i = 0; i < n; i++) {
      gsize j = static_cast<gsize>(random() / TINTO_RANDOM_MAX * n);
      if (j >= n) j = n - 1;
      std::swap(order[i], order[j]);
    }
    ps += "0 G\n2 W\n";
    for (gsize i = 0; i < n; i++) ps_search_path(v, order[i] / W, order[i] % W, visited, ps);
  }
  g_free(order);
  g_free(visited);
  ps += "showpage\n";
  return ps;
}

bool textize_write_file(const char *file, const std::string &contents, std::string *error) {
  if (!file || !*file) {
    if (error) *error = "no file name";
    return false;
  }
  return file_write_whole(file, contents.data(), contents.size(), true, error);
}

namespace {

// The picture itself, or a new RGB copy of the area; released by the caller.
GdkPixbuf *source_of(GdkPixbuf *picture, const ImageArea *area) {
  if (!area) return GDK_PIXBUF(g_object_ref(picture));
  return copy_area_rgb(picture, area->x, area->y, area->width, area->height);
}

}  // namespace

bool textize_export_html(GdkPixbuf *picture, const ImageArea *area, const char *file,
                         const char *title_path, OperationContext *, std::string *error) {
  const int w = area ? area->width : gdk_pixbuf_get_width(picture);
  const int h = area ? area->height : gdk_pixbuf_get_height(picture);
  const std::string refusal = textize_art_refusal(w, h);
  if (!refusal.empty()) {
    if (error) *error = refusal;
    return false;
  }
  GdkPixbuf *src = source_of(picture, area);
  if (!src) {
    if (error) *error = "out of memory";
    return false;
  }
  const std::string html = textize_html(src, title_path);
  g_object_unref(src);
  return textize_write_file(file, html, error);
}

bool textize_export_ps(GdkPixbuf *picture, const ImageArea *area, const char *file,
                       const char *title_path, OperationContext *ctx, std::string *error) {
  const int w = area ? area->width : gdk_pixbuf_get_width(picture);
  const int h = area ? area->height : gdk_pixbuf_get_height(picture);
  const std::string refusal = textize_vector_refusal(w, h);
  if (!refusal.empty()) {
    if (error) *error = refusal;
    return false;
  }
  // The outline is drawn on a copy, so the picture stays as it was.
  GdkPixbuf *src = area ? copy_area_rgb(picture, area->x, area->y, area->width, area->height)
                        : gdk_pixbuf_copy(picture);
  if (!src) {
    if (error) *error = "out of memory";
    return false;
  }
  const Operation *op = operation_find(Dispatcher::Filter, "Outline(for PostScriptize)");
  if (op) op->apply(src, ctx);
  const std::string ps = textize_postscript(src, title_path);
  g_object_unref(src);
  return textize_write_file(file, ps, error);
}

namespace {

GdkPixbuf *textize_print(GdkPixbuf *work, OperationContext *) {
  const std::string refusal = textize_art_refusal(gdk_pixbuf_get_width(work), gdk_pixbuf_get_height(work));
  if (!refusal.empty()) {
    std::fprintf(stderr, "Textize: %s\n", refusal.c_str());
    return nullptr;
  }
  const std::string text = textize_text(work);
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
  return work;
}

const Operation textize_operations[] = {
    {"Textize", Dispatcher::Textize, textize_print},
};

}  // namespace

const OperationTable textize_operation_table = {textize_operations, G_N_ELEMENTS(textize_operations)};
