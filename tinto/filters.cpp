// filter_exec: one complete filter cycle on the picture or the selected area, with
// the busy guard, menu states, cursors, status texts and the view at 100% while the
// recipe runs.
#include "filters.h"

#include <glib/gi18n.h>

#include "app.h"
#include "utils.h"

namespace {
bool last_cycle_stopped = false;
}

bool filter_cycle_stopped() { return last_cycle_stopped; }

void filter_cycle(Dispatcher family, const char *dispatcher, const char *module, const char *name) {
  ImageInfo *ii = get_image_info();
  if (ii->busy) return;
  ii->busy = 1;
  last_cycle_stopped = false;
  if (!ii->pbuf) {
    ii->busy = 0;
    return;
  }
  set_cursor(GDK_WATCH);
  menubar_hilite_control(2);
  put_string_to_appbar_printf(_("%s: EXECUTING..."), name);

  // The picture the cycle works on keeps its own reference: progress drawings run
  // pending events, and nothing that happens meanwhile may free it under the recipe.
  GdkPixbuf *target = GDK_PIXBUF(g_object_ref(ii->pbuf));
  int x = 0, y = 0, w = 0, h = 0;
  const bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  GdkPixbuf *work = has_area ? copy_area_rgb(target, x, y, w, h) : target;
  // Without a copy of the selected area the operation is skipped: it must not
  // spread from the area to the whole picture.
  if (!work) g_warning("%s(%s): memory allocation failed", dispatcher, module);

  const double zoom = ii->zoom;
  // At 100% already the view needs no new copy now: it is made again when the
  // zoom is restored after the recipe.
  if (ii->zoom != 1.0 || ii->width != gdk_pixbuf_get_width(ii->pbuf) || ii->height != gdk_pixbuf_get_height(ii->pbuf))
    view_zoom(nullptr, "100%");

  const Operation *op = operation_find(family, name);
  if (!op) {
    g_warning("%s: FALIED(Internal error): %s", dispatcher, name);
    if (has_area && work) g_object_unref(work);
    g_object_unref(target);
    put_string_to_appbar_printf(_("%s: FAILED(Internal error)"), name);
    set_cursor(GDK_TOP_LEFT_ARROW);
    menubar_hilite_control(3);
    ii->busy = 0;
    return;
  }
  OperationContext *ctx = gui_operation_context();
  if (work) op->apply(work, ctx);
  last_cycle_stopped = ctx->stopped;
  if (has_area && work) {
    copy_rgb_into(work, 0, 0, w, h, target, x, y);
    g_object_unref(work);
  }
  g_object_unref(target);

  if (zoom == 1.0 && ii->view_pbuf == ii->pbuf) {
    // The view is the picture itself, changed in place: restoring the zoom would only
    // copy it. It is shown as it is, drawn once with the selection band.
    if (progress_bar) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar), 0.0);
    if (ii->area_active) {
      ii->drawn_w = ii->area_w;
      ii->drawn_h = ii->area_h;
    }
    tinto_resize_to_image();
    tinto_view_shown();
  } else {
    show_progress(ii->pbuf, 0.0);
    gchar *percent = g_strdup_printf("%d", static_cast<int>(zoom * 100 + 0.5));
    view_zoom(nullptr, percent);
    g_free(percent);
    draw_clip_rect_area();
  }
  put_string_to_appbar_printf(_("%s: DONE"), name);
  if (work) image_changed();
  set_cursor(GDK_TOP_LEFT_ARROW);
  menubar_hilite_control(3);
  ii->busy = 0;
}

void filter_exec(GtkMenuItem *, const char *name) {
  filter_cycle(Dispatcher::Filter, "filter_exec", "filters", name);
}
