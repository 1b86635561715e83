// filter_exec: one complete filter cycle on the picture or the selected area, with
// the busy guard, menu states, cursors, status texts and the view at 100% while the
// recipe runs.
#include "filters.h"

#include <glib/gi18n.h>

#include <string>

#include "app.h"
#include "utils.h"

namespace {

void status(const char *format, const char *name) {
  gchar *text = g_strdup_printf(format, name);
  put_string_to_appbar(text);
  g_free(text);
}

}  // namespace

void filter_exec(GtkMenuItem *, const char *name) {
  ImageInfo *ii = get_image_info();
  if (ii->busy) return;
  ii->busy = 1;
  if (!ii->pbuf) {
    ii->busy = 0;
    return;
  }
  set_cursor(GDK_WATCH);
  menubar_hilite_control(2);
  status(_("%s: EXECUTING..."), name);

  int x = 0, y = 0, w = 0, h = 0;
  bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  GdkPixbuf *work = has_area ? copy_area_rgb(ii->pbuf, x, y, w, h) : ii->pbuf;
  if (!work) {
    g_warning("filter_exec(filters): memory allocation failed");
    has_area = false;
    work = ii->pbuf;
  }

  double zoom = ii->zoom;
  view_zoom(nullptr, "100%");

  const Operation *op = operation_find(Dispatcher::Filter, name);
  if (!op) {
    g_warning("filter_exec: FALIED(Internal error): %s", name);
    if (has_area) g_object_unref(work);
    status(_("%s: FAILED(Internal error)"), name);
    set_cursor(GDK_TOP_LEFT_ARROW);
    menubar_hilite_control(3);
    ii->busy = 0;
    return;
  }
  op->apply(work, gui_operation_context());

  if (has_area) {
    copy_rgb_into(work, 0, 0, w, h, ii->pbuf, x, y);
    g_object_unref(work);
  }
  show_progress(ii->pbuf, 0.0);
  gchar *percent = g_strdup_printf("%d", static_cast<int>(zoom * 100 + 0.5));
  view_zoom(nullptr, percent);
  g_free(percent);
  draw_clip_rect_area();
  status(_("%s: DONE"), name);
  image_changed();
  set_cursor(GDK_TOP_LEFT_ARROW);
  menubar_hilite_control(3);
  ii->busy = 0;
}
