// The picture on screen: centring, painting with the selection band, zoom, the
// rubber-band selection, cropping, dragging and wrap-around scrolling.
#include <cairo-xlib.h>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#include <gdk/gdkx.h>
#include <glib/gi18n.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app.h"
#include "row_bands.h"
#include "utils.h"

namespace {

// A picture drawn centred instead of the view (progress drawings), until the view
// is shown again.
GdkPixbuf *shown_pbuf = nullptr;
// Pointer position of the last motion while dragging the image.
int drag_pointer_x = 0, drag_pointer_y = 0;

void paint_visible_part(cairo_t *cr, GdkPixbuf *pb, int x, int y);

// Pictures painted through the kept opaque surface: they cover their place whole.
bool picture_is_opaque(GdkPixbuf *pb) {
  return gdk_pixbuf_get_n_channels(pb) == 3 && gdk_pixbuf_get_bits_per_sample(pb) == 8;
}

void paint_picture(cairo_t *cr, GdkPixbuf *pb, int x, int y) { paint_visible_part(cr, pb, x, y); }

void queue_visible_redraw();

void queue_redraw() { queue_visible_redraw(); }

// The surface the opaque pictures are painted from, kept from one drawing to the next
// while it is large enough and the kind of surface painted on stays: a drawing of the
// whole screen needs five megabytes. It is made like the surface painted on, which for
// the X server means memory shared with it: the pixels are not sent through its socket.
// Making one costs as much as several drawings, so a smaller part (a new picture of
// another size, a window that shrank) uses its top left corner instead.
cairo_surface_t *opaque_surface = nullptr;
cairo_surface_type_t opaque_surface_made_for = CAIRO_SURFACE_TYPE_IMAGE;
RowBandWorkers screen_workers;

// Converts one row of `n` 8-bit RGB pixels into the X server's 32-bit pixels
// (0xffRRGGBB, as cairo's RGB24 keeps them), a pixel at a time.
void rgb_pixels_to_xrgb(const guchar *src, uint32_t *dst, int n) {
  for (int c = 0; c < n; c++, src += 3) dst[c] = 0xff000000u | src[0] << 16 | src[1] << 8 | src[2];
}

// The same with the processor's byte shuffle, four pixels a step: their twelve bytes
// spread over four words, the top byte set.
#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("ssse3"))) void rgb_row_to_xrgb_shuffled(const guchar *src, uint32_t *dst, int n) {
  const __m128i spread = _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xff000000u));
  int c = 0;
  // Each load reads sixteen bytes, into the sixth pixel on: only while that pixel is
  // still in the row.
  for (; c + 5 < n; c += 4, src += 12) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + c), _mm_or_si128(_mm_shuffle_epi8(v, spread), opaque));
  }
  rgb_pixels_to_xrgb(src, dst + c, n - c);
}

bool rgb_rows_shuffled() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
#endif

void rgb_row_to_xrgb(const guchar *src, uint32_t *dst, int n) {
#if defined(__x86_64__) || defined(__i386__)
  if (rgb_rows_shuffled()) {
    rgb_row_to_xrgb_shuffled(src, dst, n);
    return;
  }
#endif
  rgb_pixels_to_xrgb(src, dst, n);
}

// The part w x h at (x0, y0) of an 8-bit RGB picture, in the top left w x h of an
// RGB24 surface to paint on `cr`: the same pixels gdk_cairo_set_source_pixbuf makes;
// null when no surface can be made. Only the pixels inside `parts` (in the part's own
// coordinates) are converted: the rest of the surface is left as it was, for a clip
// that shows only those parts. A drawing of the screen converts more than a
// megapixel after every operation: the rows are shared out over the cores.
cairo_surface_t *opaque_surface_of(cairo_t *cr, GdkPixbuf *pb, int x0, int y0, int w, int h,
                                   const std::vector<GdkRectangle> &parts) {
  cairo_surface_t *target = cairo_get_target(cr);
  if (!opaque_surface || cairo_image_surface_get_width(opaque_surface) < w ||
      cairo_image_surface_get_height(opaque_surface) < h ||
      cairo_surface_get_type(target) != opaque_surface_made_for) {
    int sw = w, sh = h;
    if (opaque_surface && cairo_surface_get_type(target) == opaque_surface_made_for) {
      sw = MAX(sw, cairo_image_surface_get_width(opaque_surface));
      sh = MAX(sh, cairo_image_surface_get_height(opaque_surface));
    }
    if (opaque_surface) cairo_surface_destroy(opaque_surface);
    opaque_surface = cairo_surface_create_similar_image(target, CAIRO_FORMAT_RGB24, sw, sh);
    opaque_surface_made_for = cairo_surface_get_type(target);
    if (cairo_surface_status(opaque_surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(opaque_surface);
      opaque_surface = nullptr;
      return nullptr;
    }
  }
  // Waits until the display has read the last contents (the same surface may be
  // painted several times in one drawing, as by the scrolled view's tiles), and gives
  // up whatever was made of them.
  cairo_surface_flush(opaque_surface);
  unsigned char *out = cairo_image_surface_get_data(opaque_surface);
  const int out_stride = cairo_image_surface_get_stride(opaque_surface);
  const guchar *in = gdk_pixbuf_read_pixels(pb);
  const int in_stride = gdk_pixbuf_get_rowstride(pb);
  const GdkRectangle whole = {0, 0, w, h};
  for (GdkRectangle part : parts) {
    if (!gdk_rectangle_intersect(&part, &whole, &part)) continue;
    auto rows = [&](int r0, int r1) {
      for (int r = part.y + r0; r < part.y + r1; r++)
        rgb_row_to_xrgb(in + static_cast<size_t>(y0 + r) * in_stride + static_cast<size_t>(x0 + part.x) * 3,
                        reinterpret_cast<uint32_t *>(out + static_cast<size_t>(r) * out_stride) + part.x, part.width);
    };
    // Just after an operation the picture's rows are no longer in the cache: several
    // cores fetch them faster than one. Starting the threads each time would add half
    // as much again to the conversion: workers wait for it from one drawing to the next.
    screen_workers.run(part.height, static_cast<size_t>(part.width) * part.height, rows);
  }
  cairo_surface_mark_dirty(opaque_surface);
  return opaque_surface;
}

// The parts of the cairo clip of `cr` inside the w x h part at (x0, y0) of a picture
// painted at (x, y), in the part's own coordinates: the rectangles of the clip when it
// is made of rectangles (a frame's four sides), else the whole part.
std::vector<GdkRectangle> clip_parts(cairo_t *cr, int x, int y, int x0, int y0, int w, int h) {
  std::vector<GdkRectangle> parts;
  cairo_rectangle_list_t *list = cairo_copy_clip_rectangle_list(cr);
  if (list->status == CAIRO_STATUS_SUCCESS) {
    for (int i = 0; i < list->num_rectangles; i++) {
      const cairo_rectangle_t &c = list->rectangles[i];
      const int px0 = static_cast<int>(std::floor(c.x)) - x - x0, py0 = static_cast<int>(std::floor(c.y)) - y - y0;
      const int px1 = static_cast<int>(std::ceil(c.x + c.width)) - x - x0;
      const int py1 = static_cast<int>(std::ceil(c.y + c.height)) - y - y0;
      if (px1 > px0 && py1 > py0) parts.push_back({px0, py0, px1 - px0, py1 - py0});
    }
  } else {
    parts.push_back({0, 0, w, h});
  }
  cairo_rectangle_list_destroy(list);
  return parts;
}

// A picture is often much larger than the screen, and progress drawings change it
// many times: only the part inside the cairo clip (the part of the window on the
// screen, see queue_visible_redraw) is converted and painted.
void paint_visible_part(cairo_t *cr, GdkPixbuf *pb, int x, int y) {
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const int x0 = MAX(static_cast<int>(std::floor(cx0)) - x, 0), y0 = MAX(static_cast<int>(std::floor(cy0)) - y, 0);
  const int x1 = MIN(static_cast<int>(std::ceil(cx1)) - x, w), y1 = MIN(static_cast<int>(std::ceil(cy1)) - y, h);
  if (x1 <= x0 || y1 <= y0) return;
  cairo_surface_t *opaque =
      picture_is_opaque(pb) ? opaque_surface_of(cr, pb, x0, y0, x1 - x0, y1 - y0,
                                                clip_parts(cr, x, y, x0, y0, x1 - x0, y1 - y0))
                            : nullptr;
  if (opaque) {
    // Only the part's corner of the kept surface holds it.
    cairo_set_source_surface(cr, opaque, x + x0, y + y0);
    cairo_rectangle(cr, x + x0, y + y0, x1 - x0, y1 - y0);
    cairo_fill(cr);
    return;
  }
  GdkPixbuf *part = gdk_pixbuf_new_subpixbuf(pb, x0, y0, x1 - x0, y1 - y0);
  gdk_cairo_set_source_pixbuf(cr, part, x + x0, y + y0);
  g_object_unref(part);
  cairo_paint(cr);
}

// The place of a toplevel window on the screen. Asking the X server for it is a round
// trip, which waits until the server has done all the drawing sent before, and every
// drawing and invalidation needs it: it is asked once, and again only after the
// window was mapped or configured (moved or resized).
GdkWindow *origin_window = nullptr;
int origin_x = 0, origin_y = 0;

void screen_origin(GdkWindow *toplevel, int *x, int *y) {
  if (toplevel != origin_window) {
    gdk_window_get_origin(toplevel, &origin_x, &origin_y);
    origin_window = toplevel;
  }
  *x = origin_x;
  *y = origin_y;
}

gboolean forget_screen_origin(GtkWidget *, GdkEvent *, gpointer) {
  origin_window = nullptr;
  return FALSE;
}

// A window manager that keeps the window in a frame of its own moves the frame: the
// window itself gets no configure event from the X server, only a report of the
// part that came onto the screen, and the manager's notice of the new place follows
// that report. The place is asked again before such a report is handled, so that
// the part is cut to the screen where the window now is.
GdkFilterReturn forget_screen_origin_on_expose(GdkXEvent *xevent, GdkEvent *, gpointer) {
  const int type = static_cast<XEvent *>(xevent)->type;
  if (type == Expose || type == ReparentNotify) origin_window = nullptr;
  return GDK_FILTER_CONTINUE;
}

// The part of the drawing area that lies on the screen, in its own coordinates; a
// window as large as a big picture is mostly off the screen. A compositing manager
// keeps the whole window and shows its parts beyond the screen again when the window
// moves, without asking for them to be drawn: then it is the whole area. False when
// nothing of it is on the screen or it is not shown.
bool visible_rect(GdkRectangle *r) {
  if (!drawing_area) return false;
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  GtkWidget *top = gtk_widget_get_toplevel(drawing_area);
  GdkWindow *top_win = gtk_widget_is_toplevel(top) ? gtk_widget_get_window(top) : nullptr;
  int ax = 0, ay = 0;
  if (!win || !top_win || !gtk_widget_translate_coordinates(drawing_area, top, 0, 0, &ax, &ay)) return false;
  GtkAllocation alloc;
  gtk_widget_get_allocation(drawing_area, &alloc);
  if (gdk_screen_is_composited(gdk_window_get_screen(win))) {
    if (alloc.width <= 0 || alloc.height <= 0) return false;
    *r = {0, 0, alloc.width, alloc.height};
    return true;
  }
  int ox = 0, oy = 0;
  screen_origin(top_win, &ox, &oy);
  ox += ax;
  oy += ay;
  GdkWindow *root = gdk_screen_get_root_window(gdk_window_get_screen(win));
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  const int x0 = MAX(0, -ox), y0 = MAX(0, -oy);
  const int x1 = MIN(alloc.width, sw - ox), y1 = MIN(alloc.height, sh - oy);
  if (x1 <= x0 || y1 <= y0) return false;
  *r = {x0, y0, x1 - x0, y1 - y0};
  return true;
}

// Queues a redraw of the part of the drawing area on the screen.
void queue_visible_redraw() {
  GdkRectangle r;
  if (visible_rect(&r)) gtk_widget_queue_draw_area(drawing_area, r.x, r.y, r.width, r.height);
}

void allocation_of_area(int *w, int *h) {
  *w = drawing_area ? gtk_widget_get_allocated_width(drawing_area) : 0;
  *h = drawing_area ? gtk_widget_get_allocated_height(drawing_area) : 0;
}

int ordered_origin(int anchor, int extent) { return extent < 0 ? anchor + extent : anchor; }

void paint_band(cairo_t *cr, int x, int y, int w, int h) {
  int x0 = ordered_origin(x, w), y0 = ordered_origin(y, h);
  cairo_save(cr);
  // Inverting the pixels under a dashed, one-pixel line keeps the band visible on any picture.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  const double dash[] = {4.0, 4.0};
  cairo_set_dash(cr, dash, 2, 0.0);
  cairo_rectangle(cr, x0 + 0.5, y0 + 0.5, std::abs(w), std::abs(h));
  cairo_stroke(cr);
  cairo_restore(cr);
}

// The view rotated by the scroll positions: the picture is tiled from the scrolled
// row and column and clipped to the image's place.
void paint_scrolled(cairo_t *cr, ImageInfo *ii) {
  int sx = ii->width ? ((ii->scroll_x % ii->width) + ii->width) % ii->width : 0;
  int sy = ii->height ? ((ii->scroll_y % ii->height) + ii->height) % ii->height : 0;
  cairo_save(cr);
  cairo_rectangle(cr, ii->offset_x, ii->offset_y, ii->width, ii->height);
  cairo_clip(cr);
  for (int ty = 0; ty < 2; ty++)
    for (int tx = 0; tx < 2; tx++) {
      paint_picture(cr, ii->view_pbuf, ii->offset_x - sx + tx * ii->width, ii->offset_y - sy + ty * ii->height);
    }
  cairo_restore(cr);
}

void set_shown(GdkPixbuf *pbuf) {
  if (pbuf == shown_pbuf) return;
  if (pbuf) g_object_ref(pbuf);
  if (shown_pbuf) g_object_unref(shown_pbuf);
  shown_pbuf = pbuf;
}

// Recomputes the centring offsets for the current allocation; a selection's anchor
// moves with them so that it stays on the same image pixels.
void recentre() {
  ImageInfo *ii = get_image_info();
  int aw, ah;
  allocation_of_area(&aw, &ah);
  int ox = (aw - ii->width) / 2, oy = (ah - ii->height) / 2;
  if (ii->area_active) {
    ii->area_x += ox - ii->offset_x;
    ii->area_y += oy - ii->offset_y;
  }
  ii->offset_x = ox;
  ii->offset_y = oy;
}


// Without a compositing manager, the parts of a window beyond the screen's edges
// keep nothing that is painted there, and the X server reports them when they come
// onto the screen. A window as large as a big picture is mostly beyond the edges,
// and a change of its size invalidates it whole: painting that would double-buffer
// the whole picture. Invalidations are cut to the part on the screen.
void clip_invalidation_to_screen(GdkWindow *win, cairo_region_t *region) {
  int ox = 0, oy = 0;
  if (gdk_window_get_toplevel(win) == win)
    screen_origin(win, &ox, &oy);
  else
    gdk_window_get_origin(win, &ox, &oy);
  GdkWindow *root = gdk_screen_get_root_window(gdk_window_get_screen(win));
  const cairo_rectangle_int_t screen = {-ox, -oy, gdk_window_get_width(root), gdk_window_get_height(root)};
  cairo_region_intersect_rectangle(region, &screen);
}

// The place an opaque picture covers in the drawing area (w x h), as
// paint_drawing_area paints it; empty when the picture is not opaque or nothing shows.
GdkRectangle picture_cover(int aw, int ah) {
  ImageInfo *ii = get_image_info();
  GdkPixbuf *pb = shown_pbuf ? shown_pbuf : ii->view_pbuf;
  if (!pb || !picture_is_opaque(pb)) return {0, 0, 0, 0};
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  if (shown_pbuf) return {(aw - w) / 2, (ah - h) / 2, w, h};
  if (ii->drifting || ii->drift_x || ii->drift_y) {
    const int dx = ii->drifting ? drag_pointer_x - ii->drift_x : -ii->drift_x;
    const int dy = ii->drifting ? drag_pointer_y - ii->drift_y : -ii->drift_y;
    return {ii->offset_x + dx, ii->offset_y + dy, w, h};
  }
  // Scrolled, the tiles fill the picture's place when the view has the place's size.
  if ((ii->scroll_x || ii->scroll_y) && (w != ii->width || h != ii->height)) return {0, 0, 0, 0};
  return {ii->offset_x, ii->offset_y, w, h};
}

// Painting the picture straight onto the window, without the frame clock: a frame
// of the window paints its changed part into a second surface first and copies that
// onto the window, after clearing it and painting the window's background under the
// picture; for a picture that covers the screen the X server goes over five
// megabytes several times. The parts a whole-picture operation changed are only
// picture pixels, so they are sent onto the window at once, in one pass. The cairo
// surface of the toplevel's X window is made once and let go of before the window.
cairo_surface_t *window_surface = nullptr;
GdkWindow *window_surface_of = nullptr;
void (*painted_now_hook)(const cairo_region_t *) = nullptr;
// See tinto_hold_view_changes: whether held, and the parts of the drawing area held.
bool view_changes_held = false;
std::vector<GdkRectangle> held_parts;

void drop_window_surface(GtkWidget *, gpointer) {
  if (!window_surface) return;
  cairo_surface_finish(window_surface);
  cairo_surface_destroy(window_surface);
  window_surface = nullptr;
  window_surface_of = nullptr;
}

// A cairo context on the X window that holds the drawing area, in the drawing area's
// coordinates; null when the area is not shown, not on an X display, scaled, or in a
// window of its own (whose painting would cover it).
cairo_t *direct_context() {
  if (!drawing_area || !gtk_widget_is_drawable(drawing_area)) return nullptr;
  GdkWindow *area_win = gtk_widget_get_window(drawing_area);
  GdkWindow *top = area_win ? gdk_window_get_toplevel(area_win) : nullptr;
  if (!top || !GDK_IS_X11_WINDOW(top) || gdk_window_get_scale_factor(top) != 1) return nullptr;
  int ax = 0, ay = 0;
  for (GdkWindow *w = area_win; w != top; w = gdk_window_get_parent(w)) {
    if (!w || gdk_window_has_native(w)) return nullptr;
    int x, y;
    gdk_window_get_position(w, &x, &y);
    ax += x;
    ay += y;
  }
  const int ww = gdk_window_get_width(top), wh = gdk_window_get_height(top);
  if (window_surface_of != top) {
    drop_window_surface(nullptr, nullptr);
    window_surface = cairo_xlib_surface_create(GDK_WINDOW_XDISPLAY(top), GDK_WINDOW_XID(top),
                                               gdk_x11_visual_get_xvisual(gdk_window_get_visual(top)), ww, wh);
    if (cairo_surface_status(window_surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(window_surface);
      window_surface = nullptr;
      return nullptr;
    }
    window_surface_of = top;
  } else {
    cairo_xlib_surface_set_size(window_surface, ww, wh);
  }
  cairo_t *cr = cairo_create(window_surface);
  cairo_translate(cr, ax, ay);
  return cr;
}

// What is waiting for the next frame inside `painted` (the drawing area's own
// coordinates), just painted straight onto the window with the current picture, is
// left out of that frame: it would paint the very same pixels again. An operation's
// last progress report queues its whole screen just before its result is painted.
void take_painted_from_update_area(const cairo_region_t *painted) {
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  cairo_region_t *pending = win ? gdk_window_get_update_area(win) : nullptr;
  if (!pending) return;
  cairo_region_t *done = cairo_region_copy(painted);
  if (!gtk_widget_get_has_window(drawing_area)) {
    GtkAllocation a;
    gtk_widget_get_allocation(drawing_area, &a);
    cairo_region_translate(done, a.x, a.y);
  }
  cairo_region_subtract(pending, done);
  if (!cairo_region_is_empty(pending)) gdk_window_invalidate_region(win, pending, TRUE);
  cairo_region_destroy(done);
  cairo_region_destroy(pending);
}

// Paints the parts `parts` of the drawing area (its own coordinates) inside the
// picture's place straight onto the window, and queues the rest for the next frame.
void paint_now(const std::vector<GdkRectangle> &parts) {
  const int aw = gtk_widget_get_allocated_width(drawing_area), ah = gtk_widget_get_allocated_height(drawing_area);
  const GdkRectangle cover = picture_cover(aw, ah);
  cairo_t *cr = cover.width > 0 ? direct_context() : nullptr;
  cairo_region_t *inside = cairo_region_create();
  for (const GdkRectangle &part : parts) {
    cairo_region_t *left = cairo_region_create_rectangle(&part);
    if (cr) {
      cairo_region_t *covered = cairo_region_create_rectangle(&part);
      cairo_region_intersect_rectangle(covered, &cover);
      cairo_region_union(inside, covered);
      cairo_region_subtract(left, covered);
      cairo_region_destroy(covered);
    }
    gtk_widget_queue_draw_region(drawing_area, left);
    cairo_region_destroy(left);
  }
  if (cr && !cairo_region_is_empty(inside)) {
    gdk_cairo_region(cr, inside);
    cairo_clip(cr);
    paint_drawing_area(cr, aw, ah);
    cairo_surface_flush(window_surface);
    gdk_display_flush(gdk_window_get_display(window_surface_of));
    if (painted_now_hook) painted_now_hook(inside);
    take_painted_from_update_area(inside);
  }
  cairo_region_destroy(inside);
  if (cr) cairo_destroy(cr);
}

}  // namespace

void tinto_set_painted_now_hook(void (*hook)(const cairo_region_t *)) { painted_now_hook = hook; }

void tinto_hold_view_changes() {
  view_changes_held = true;
  held_parts.clear();
}

void tinto_release_view_changes(bool paint_straight) {
  view_changes_held = false;
  std::vector<GdkRectangle> parts;
  parts.swap(held_parts);
  if (parts.empty() || !drawing_area) return;
  if (paint_straight) {
    paint_now(parts);
    return;
  }
  for (const GdkRectangle &r : parts) gtk_widget_queue_draw_area(drawing_area, r.x, r.y, r.width, r.height);
}

void tinto_clip_window_to_screen(GtkWidget *toplevel) {
  GdkWindow *win = toplevel ? gtk_widget_get_window(toplevel) : nullptr;
  if (!win) return;
  g_signal_connect(toplevel, "configure-event", G_CALLBACK(forget_screen_origin), nullptr);
  g_signal_connect(toplevel, "map-event", G_CALLBACK(forget_screen_origin), nullptr);
  gdk_window_add_filter(win, forget_screen_origin_on_expose, nullptr);
  // A compositing manager keeps the whole window, on the screen or not: all of it is
  // painted then.
  if (!gdk_screen_is_composited(gdk_window_get_screen(win)))
    gdk_window_set_invalidate_handler(win, clip_invalidation_to_screen);
}

void tinto_view_shown() {
  set_shown(nullptr);
  recentre();
  queue_redraw();
}

void tinto_view_changed(const GdkRectangle *parts, size_t n_parts) {
  ImageInfo *ii = get_image_info();
  const bool other_shown = shown_pbuf != nullptr;
  const int ox = ii->offset_x, oy = ii->offset_y;
  set_shown(nullptr);
  recentre();
  GdkRectangle on_screen;
  const bool moved = ox != ii->offset_x || oy != ii->offset_y || ii->drifting || ii->drift_x || ii->drift_y;
  if (other_shown || moved || !visible_rect(&on_screen)) {
    queue_redraw();
    return;
  }
  const GdkRectangle whole = {0, 0, ii->width, ii->height};
  if (!parts) {
    parts = &whole;
    n_parts = 1;
  }
  // Scrolled, the view is drawn from the scrolled row and column on, wrapping around
  // inside the image's place (see paint_scrolled): a part shows in up to four places.
  const int sx = ii->width ? ((ii->scroll_x % ii->width) + ii->width) % ii->width : 0;
  const int sy = ii->height ? ((ii->scroll_y % ii->height) + ii->height) % ii->height : 0;
  const GdkRectangle place = {ii->offset_x, ii->offset_y, ii->width, ii->height};
  std::vector<GdkRectangle> to_paint;
  for (size_t i = 0; i < n_parts; i++)
    for (int ty = 0; ty < (sy ? 2 : 1); ty++)
      for (int tx = 0; tx < (sx ? 2 : 1); tx++) {
        const GdkRectangle &part = parts[i];
        GdkRectangle shown = {ii->offset_x - sx + tx * ii->width + part.x, ii->offset_y - sy + ty * ii->height + part.y,
                              part.width, part.height};
        if (!gdk_rectangle_intersect(&shown, &place, &shown)) continue;
        // A pixel around the part, for the selection band on its edge.
        GdkRectangle changed = {shown.x - 1, shown.y - 1, shown.width + 2, shown.height + 2};
        if (gdk_rectangle_intersect(&changed, &on_screen, &changed)) to_paint.push_back(changed);
      }
  if (view_changes_held) {
    held_parts.insert(held_parts.end(), to_paint.begin(), to_paint.end());
    return;
  }
  paint_now(to_paint);
}

bool tinto_view_mend(const GdkRectangle *parts, size_t n_parts) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf || !ii->view_pbuf || ii->view_pbuf == ii->pbuf) return false;
  const int pw = gdk_pixbuf_get_width(ii->pbuf), ph = gdk_pixbuf_get_height(ii->pbuf);
  const int vw = gdk_pixbuf_get_width(ii->view_pbuf), vh = gdk_pixbuf_get_height(ii->view_pbuf);
  int w, h;
  zoomed_size(static_cast<float>(ii->zoom), pw, ph, &w, &h);
  if (w != vw || h != vh || ii->width != vw || ii->height != vh || pw <= 0 || ph <= 0 ||
      gdk_pixbuf_get_n_channels(ii->view_pbuf) != gdk_pixbuf_get_n_channels(ii->pbuf) ||
      gdk_pixbuf_get_has_alpha(ii->view_pbuf) != gdk_pixbuf_get_has_alpha(ii->pbuf))
    return false;
  // The same scale as the whole view's copy (gdk_pixbuf_scale_simple); every view
  // pixel is filtered from the picture pixels around its own place, so a part of it
  // made alone has the pixels the whole copy has. The filter reaches a little beyond
  // the picture pixels of a part.
  const double scale_x = static_cast<double>(vw) / pw, scale_y = static_cast<double>(vh) / ph;
  const int reach = 2 + 2 * static_cast<int>(std::ceil(MAX(scale_x, scale_y)));
  const GdkRectangle view = {0, 0, vw, vh};
  std::vector<GdkRectangle> mended;
  for (size_t i = 0; i < n_parts; i++) {
    const GdkRectangle &p = parts[i];
    const int x0 = static_cast<int>(std::floor(p.x * scale_x)) - reach;
    const int y0 = static_cast<int>(std::floor(p.y * scale_y)) - reach;
    const int x1 = static_cast<int>(std::ceil((p.x + p.width) * scale_x)) + reach;
    const int y1 = static_cast<int>(std::ceil((p.y + p.height) * scale_y)) + reach;
    GdkRectangle r = {x0, y0, x1 - x0, y1 - y0};
    if (!gdk_rectangle_intersect(&r, &view, &r)) continue;
    gdk_pixbuf_scale(ii->pbuf, ii->view_pbuf, r.x, r.y, r.width, r.height, 0.0, 0.0, scale_x, scale_y,
                     GDK_INTERP_BILINEAR);
    mended.push_back(r);
  }
  tinto_view_changed(mended.data(), mended.size());
  return true;
}

void paint_drawing_area(cairo_t *cr, int aw, int ah) {
  ImageInfo *ii = get_image_info();
  // A resize invalidates the whole window, also where it reaches beyond the screen:
  // only the part on the screen is painted.
  GdkRectangle on_screen;
  if (visible_rect(&on_screen)) {
    cairo_rectangle(cr, on_screen.x, on_screen.y, on_screen.width, on_screen.height);
    cairo_clip(cr);
  }
  // The background only around an opaque picture: under it, it would be painted over
  // at once, and on a window painted directly (paint_now) it would show meanwhile.
  const GdkRectangle cover = picture_cover(aw, ah);
  cairo_save(cr);
  if (cover.width > 0 && cover.height > 0) {
    cairo_rectangle(cr, 0, 0, aw, ah);
    cairo_rectangle(cr, cover.x, cover.y, cover.width, cover.height);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
  }
  if (drawing_area) {
    gtk_render_background(gtk_widget_get_style_context(drawing_area), cr, 0, 0, aw, ah);
  } else {
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_paint(cr);
  }
  cairo_restore(cr);
  if (shown_pbuf) {
    int w = gdk_pixbuf_get_width(shown_pbuf), h = gdk_pixbuf_get_height(shown_pbuf);
    paint_picture(cr, shown_pbuf, (aw - w) / 2, (ah - h) / 2);
    return;
  }
  if (!ii->view_pbuf) return;
  if (ii->drifting || ii->drift_x || ii->drift_y) {
    // Dragged: displaced from the centred place by the pointer's travel.
    int dx = ii->drifting ? drag_pointer_x - ii->drift_x : -ii->drift_x;
    int dy = ii->drifting ? drag_pointer_y - ii->drift_y : -ii->drift_y;
    paint_picture(cr, ii->view_pbuf, ii->offset_x + dx, ii->offset_y + dy);
    return;
  }
  if (ii->scroll_x || ii->scroll_y) {
    paint_scrolled(cr, ii);
  } else {
    paint_picture(cr, ii->view_pbuf, ii->offset_x, ii->offset_y);
  }
  if (ii->area_active && (ii->drawn_w || ii->drawn_h)) paint_band(cr, ii->area_x, ii->area_y, ii->drawn_w, ii->drawn_h);
}

static gboolean on_drawing_area_draw(GtkWidget *w, cairo_t *cr, gpointer) {
  paint_drawing_area(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w));
  return TRUE;
}

void tinto_connect_drawing_area(GtkWidget *area) {
  g_signal_connect(area, "draw", G_CALLBACK(on_drawing_area_draw), nullptr);
  g_signal_connect(area, "unrealize", G_CALLBACK(drop_window_surface), nullptr);
  g_signal_connect(area, "configure-event", G_CALLBACK(on_drawing_area_configure), nullptr);
  g_signal_connect(area, "button-press-event", G_CALLBACK(on_drawing_area_button_press), nullptr);
  g_signal_connect(area, "motion-notify-event", G_CALLBACK(on_drawing_area_motion), nullptr);
  g_signal_connect(area, "button-release-event", G_CALLBACK(on_drawing_area_button_release), nullptr);
  g_signal_connect(area, "leave-notify-event", G_CALLBACK(on_drawing_area_leave), nullptr);
  g_signal_connect(area, "scroll-event", G_CALLBACK(on_drawing_area_scroll), nullptr);
  gtk_widget_add_events(area, GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_HINT_MASK | GDK_BUTTON_MOTION_MASK |
                                  GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                  GDK_SCROLL_MASK);
}

void redraw_image(GdkPixbuf *pbuf) {
  ImageInfo *ii = get_image_info();
  if (pbuf == ii->view_pbuf) {
    tinto_view_shown();
    return;
  }
  set_shown(pbuf);
  queue_visible_redraw();
}

bool tinto_visible_part_of(GdkPixbuf *pbuf, GdkRectangle *part) {
  ImageInfo *ii = get_image_info();
  GdkRectangle on_screen;
  if (!pbuf || !visible_rect(&on_screen)) return false;
  // The view is drawn from the scrolled row and column on, or displaced by a drag:
  // any of its pixels may show.
  if (pbuf == ii->view_pbuf && (ii->scroll_x || ii->scroll_y || ii->drifting || ii->drift_x || ii->drift_y))
    return false;
  // Centred in the drawing area either way: the view after recentre(), any other
  // picture as paint_drawing_area draws it.
  int aw, ah;
  allocation_of_area(&aw, &ah);
  const int w = gdk_pixbuf_get_width(pbuf), h = gdk_pixbuf_get_height(pbuf);
  const int x = (aw - w) / 2, y = (ah - h) / 2;
  GdkRectangle placed = {x, y, w, h};
  if (!gdk_rectangle_intersect(&placed, &on_screen, &placed)) {
    *part = {0, 0, 0, 0};
    return true;
  }
  *part = {placed.x - x, placed.y - y, placed.width, placed.height};
  return true;
}

void draw_clip_rect_area() { queue_redraw(); }

gboolean on_drawing_area_configure(GtkWidget *, GdkEventConfigure *, gpointer) {
  recentre();
  queue_redraw();
  return FALSE;
}

void view_zoom(GtkMenuItem *, const char *percent_text) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return;
  float z = zoom_factor_of(percent_text);
  int w, h;
  zoomed_size(z, gdk_pixbuf_get_width(ii->pbuf), gdk_pixbuf_get_height(ii->pbuf), &w, &h);
  if (w <= 0 || h <= 0) return;  // nothing to show at that size
  // At the picture's own size the bilinear copy has the very same pixels; a plain
  // copy makes them without the filter's work.
  const bool same_size = w == gdk_pixbuf_get_width(ii->pbuf) && h == gdk_pixbuf_get_height(ii->pbuf);
  GdkPixbuf *view = same_size ? gdk_pixbuf_copy(ii->pbuf) : gdk_pixbuf_scale_simple(ii->pbuf, w, h, GDK_INTERP_BILINEAR);
  if (!view) return;
  if (ii->view_pbuf) g_object_unref(ii->view_pbuf);
  ii->view_pbuf = view;
  float old_z = static_cast<float>(ii->zoom);
  if (ii->area_active) {
    ii->area_x = static_cast<int>(static_cast<float>(ii->area_x - ii->offset_x) * z / old_z + ii->offset_x);
    ii->area_y = static_cast<int>(static_cast<float>(ii->area_y - ii->offset_y) * z / old_z + ii->offset_y);
    ii->area_w = static_cast<int>(static_cast<float>(ii->area_w) * z / old_z);
    ii->area_h = static_cast<int>(static_cast<float>(ii->area_h) * z / old_z);
    ii->drawn_w = ii->area_w;
    ii->drawn_h = ii->area_h;
  }
  ii->width = w;
  ii->height = h;
  ii->zoom = z;
  tinto_resize_to_image();
  tinto_view_shown();
}

gboolean on_drawing_area_button_press(GtkWidget *, GdkEventButton *ev, gpointer) {
  ImageInfo *ii = get_image_info();
  if (ev->type != GDK_BUTTON_PRESS) return FALSE;
  if (ev->button == 1 && (ev->state & GDK_CONTROL_MASK)) {
    if (!ii->view_pbuf) return FALSE;
    ii->drifting = 1;
    drag_pointer_x = static_cast<int>(ev->x);
    drag_pointer_y = static_cast<int>(ev->y);
    ii->drift_x += drag_pointer_x;
    ii->drift_y += drag_pointer_y;
    return TRUE;
  }
  if (ev->button == 1) {
    ii->area_active = 1;
    ii->area_x = static_cast<int>(ev->x);
    ii->area_y = static_cast<int>(ev->y);
    ii->area_w = ii->area_h = ii->drawn_w = ii->drawn_h = 0;
    queue_redraw();
    return TRUE;
  }
  if (ev->button == 2) {
    int x, y, w, h;
    // A crop replaces the picture, which a running operation still works on.
    if (ii->busy || !get_clip_rect_area(&x, &y, &w, &h)) return TRUE;
    GdkPixbuf *crop = copy_area_rgb(ii->pbuf, x, y, w, h);
    if (!crop) return TRUE;
    update_pbuf(crop);
    g_object_unref(crop);
    image_changed();
    return TRUE;
  }
  return FALSE;
}

gboolean on_drawing_area_motion(GtkWidget *, GdkEventMotion *ev, gpointer) {
  ImageInfo *ii = get_image_info();
  int x = static_cast<int>(ev->x), y = static_cast<int>(ev->y);
  if (ev->is_hint && ev->window && ev->device) {
    // A motion hint carries no reliable position: ask for it, which also asks for
    // the next motion event.
    GdkModifierType mask;
    gdk_window_get_device_position(ev->window, ev->device, &x, &y, &mask);
    gdk_event_request_motions(ev);
  }
  if (ii->drifting) {
    drag_pointer_x = x;
    drag_pointer_y = y;
    queue_redraw();
    return TRUE;
  }
  if (!ii->area_active) return FALSE;
  ii->area_w = x - ii->area_x;
  ii->area_h = y - ii->area_y;
  int ax, ay, aw, ah;
  if (get_clip_rect_area(&ax, &ay, &aw, &ah)) {
    gchar *text = g_strdup_printf(_("Area: (%d, %d)-(%d x %d)"), ax, ay, aw, ah);
    put_string_to_appbar(text);
    g_free(text);
    ii->drawn_w = ii->area_w;
    ii->drawn_h = ii->area_h;
    queue_redraw();
  }
  return TRUE;
}

gboolean on_drawing_area_button_release(GtkWidget *, GdkEventButton *ev, gpointer) {
  ImageInfo *ii = get_image_info();
  if (ii->drifting) {
    ii->drifting = 0;
    ii->drift_x -= static_cast<int>(ev->x);
    ii->drift_y -= static_cast<int>(ev->y);
    queue_redraw();
    return TRUE;
  }
  if (ev->button == 1 && ii->area_active && std::abs(ii->area_w) <= 19 && std::abs(ii->area_h) <= 19) {
    ii->area_active = 0;
    ii->drawn_w = ii->drawn_h = 0;
    queue_redraw();
    put_string_to_appbar(_("Area: CANCEL"));
  }
  return TRUE;
}

gboolean on_drawing_area_leave(GtkWidget *, GdkEventCrossing *, gpointer) {
  ImageInfo *ii = get_image_info();
  if (ii->scroll_x || ii->scroll_y) {
    ii->scroll_x = ii->scroll_y = 0;
    queue_redraw();
  }
  if (!ii->drifting && (ii->drift_x || ii->drift_y)) {
    ii->drift_x = ii->drift_y = 0;
    queue_redraw();
  }
  return FALSE;
}

void tinto_scroll_by(int dx, int dy) {
  ImageInfo *ii = get_image_info();
  if (!ii->view_pbuf) return;
  ii->scroll_x += dx;
  ii->scroll_y += dy;
  queue_redraw();
}

gboolean on_drawing_area_scroll(GtkWidget *, GdkEventScroll *ev, gpointer) {
  switch (ev->direction) {
    case GDK_SCROLL_UP: tinto_scroll_by(0, -20); break;
    case GDK_SCROLL_DOWN: tinto_scroll_by(0, 20); break;
    case GDK_SCROLL_LEFT: tinto_scroll_by(-20, 0); break;
    case GDK_SCROLL_RIGHT: tinto_scroll_by(20, 0); break;
    default: return FALSE;
  }
  return TRUE;
}
