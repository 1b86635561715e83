// sort_exec: scatters the picture's pixels and shows a sort putting them back, with
// the menus in the running state; the image record is not changed.
#include "sort_exec.h"

#include <glib/gi18n.h>

#include "app.h"
#include "sort.h"
#include "utils.h"

void sort_exec(GtkMenuItem *, const char *name) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return;
  menubar_hilite_control(2);
  set_cursor(GDK_WATCH);
  put_string_to_appbar_printf(_("%s: DEMONSTRATION..."), name);

  int x = 0, y = 0, w = 0, h = 0;
  const bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  // The frames run pending events, and a picture dropped on the window meanwhile
  // replaces the record's picture: the demonstration keeps its own reference so that
  // it never draws into a released one.
  GdkPixbuf *pixbuf = has_area ? copy_area_rgb(ii->pbuf, x, y, w, h) : GDK_PIXBUF(g_object_ref(ii->pbuf));
  if (pixbuf) {
    redraw_image(pixbuf);
    sort_demonstrate(name, pixbuf, gui_operation_context());
    g_object_unref(pixbuf);
  } else {
    g_warning("sort_process(sort): memory allocation failed(a)");
  }
  // The demonstration's closing report empties the meter only when a report is due:
  // it comes right after the last frame, and is dropped then. The meter is emptied here.
  if (progress_bar) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar), 0.0);
  // Back to the image as displayed, with the selection band.
  tinto_view_shown();
  draw_clip_rect_area();
  put_string_to_appbar_printf(_("%s: DONE"), name);
  set_cursor(GDK_TOP_LEFT_ARROW);
  menubar_hilite_control(3);
}
