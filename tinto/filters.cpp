// filter_exec: one complete filter cycle on the picture or the selected area, with
// the busy guard, menu states, cursors, status texts and the view at 100% while the
// recipe runs.
#include "filters.h"

#include <glib/gi18n.h>

#include <string>
#include <vector>

#include "app.h"
#include "utils.h"

namespace {
bool last_cycle_stopped = false;
}  // namespace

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
  tinto_busy_begin(printf_string(_("%s: EXECUTING..."), name).c_str());

  // The picture the cycle works on keeps its own reference: progress drawings run
  // pending events, and nothing that happens meanwhile may free it under the recipe.
  GdkPixbuf *target = GDK_PIXBUF(g_object_ref(ii->pbuf));
  int x = 0, y = 0, w = 0, h = 0;
  const bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  GdkPixbuf *work = has_area ? copy_area_rgb(target, x, y, w, h) : target;
  // Without a copy of the selected area the operation is skipped: it must not
  // spread from the area to the whole picture.
  if (!work) g_warning("%s(%s): memory allocation failed", dispatcher, module);

  const Operation *op = operation_find(family, name);
  // The parts of the picture the operation may change, when it names them (the
  // borders): only they are made again in a zoomed view and drawn again.
  std::vector<GdkRectangle> parts;
  const bool parts_named = op && op->changed_parts && work;
  if (parts_named)
    for (const ImageArea &a : op->changed_parts(gdk_pixbuf_get_width(work), gdk_pixbuf_get_height(work)))
      parts.push_back({x + a.x, y + a.y, a.width, a.height});
  const double zoom = ii->zoom;
  // At 100% already the view needs no new copy now: it is made again when the
  // zoom is restored after the recipe. A zoomed view stays when only named parts of
  // it are to be made again.
  const bool zoomed_view = ii->view_pbuf && ii->view_pbuf != ii->pbuf && zoom != 1.0;
  if (!(parts_named && zoomed_view) &&
      (ii->zoom != 1.0 || ii->width != gdk_pixbuf_get_width(ii->pbuf) || ii->height != gdk_pixbuf_get_height(ii->pbuf)))
    view_zoom(nullptr, "100%");

  if (!op) {
    g_warning("%s: FALIED(Internal error): %s", dispatcher, name);
    if (has_area && work) g_object_unref(work);
    g_object_unref(target);
    tinto_busy_end(printf_string(_("%s: FAILED(Internal error)"), name).c_str());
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

  auto restore_zoom = [zoom] {
    gchar *percent = g_strdup_printf("%d", static_cast<int>(zoom * 100 + 0.5));
    view_zoom(nullptr, percent);
    g_free(percent);
  };
  const bool view_is_picture = zoom == 1.0 && ii->view_pbuf == ii->pbuf;
  if (view_is_picture || (parts_named && zoomed_view)) {
    // The view is the picture itself, changed in place, or a zoomed copy of which
    // only the named parts are made again: a whole new copy would cost more than the
    // operation. It is shown as it is, drawn once with the selection band, and only
    // the part that changed is drawn again. The window keeps its size unless it was
    // resized meanwhile; the meter is touched only when it shows something.
    if (progress_bar && gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(progress_bar)) != 0.0)
      gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar), 0.0);
    if (ii->area_active) {
      ii->drawn_w = ii->area_w;
      ii->drawn_h = ii->area_h;
    }
    if (!drawing_area || gtk_widget_get_allocated_width(drawing_area) != ii->width ||
        gtk_widget_get_allocated_height(drawing_area) != ii->height)
      tinto_resize_to_image();
    const GdkRectangle changed = {x, y, w, h};
    if (!view_is_picture) {
      if (!tinto_view_mend(parts.data(), parts.size())) restore_zoom();
    } else if (parts_named) {
      tinto_view_changed(parts.data(), parts.size());
    } else {
      tinto_view_changed(has_area ? &changed : nullptr, 1);
    }
  } else {
    show_progress(ii->pbuf, 0.0);
    restore_zoom();
    draw_clip_rect_area();
  }
  if (work) image_changed();
  tinto_busy_end(printf_string(_("%s: DONE"), name).c_str());
  ii->busy = 0;
}

void filter_exec(GtkMenuItem *, const char *name) {
  filter_cycle(Dispatcher::Filter, "filter_exec", "filters", name);
}
