// sort_exec: scatters the picture's pixels and shows a sort putting them back, with
// the menus in the running state; the image record is not changed.
#include "sort_exec.h"

#include <glib/gi18n.h>

#include "app.h"
#include "sort.h"
#include "utils.h"

namespace {

void status(const char *format, const char *name) {
  gchar *text = g_strdup_printf(format, name);
  put_string_to_appbar(text);
  g_free(text);
}

}  // namespace

void sort_exec(GtkMenuItem *, const char *name) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return;
  menubar_hilite_control(2);
  set_cursor(GDK_WATCH);
  status(_("%s: DEMONSTRATION..."), name);

  int x = 0, y = 0, w = 0, h = 0;
  const bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  GdkPixbuf *pixbuf = has_area ? copy_area_rgb(ii->pbuf, x, y, w, h) : ii->pbuf;
  if (pixbuf) {
    redraw_image(pixbuf);
    sort_demonstrate(name, pixbuf, gui_operation_context());
    if (has_area) g_object_unref(pixbuf);
  } else {
    g_warning("sort_process(sort): memory allocation failed(a)");
  }
  // Back to the image as displayed, with the selection band.
  tinto_view_shown();
  draw_clip_rect_area();
  status(_("%s: DONE"), name);
  set_cursor(GDK_TOP_LEFT_ARROW);
  menubar_hilite_control(3);
}
