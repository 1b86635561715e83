// arrange_exec: one arrangement cycle on the picture or the selected area (busy guard,
// menu states, cursors, status texts, the view at 100% while it runs), and the
// colour dialogs that choose the frame colours.
#include "arrange_exec.h"

#include <glib/gi18n.h>

#include <cstring>

#include "app.h"
#include "arrange.h"
#include "utils.h"

namespace {

void status(const char *format, const char *name) {
  gchar *text = g_strdup_printf(format, name);
  put_string_to_appbar(text);
  g_free(text);
}

GtkWidget *color_dialog = nullptr;

BorderColor *border_color_of(const char *which) {
  BorderSettings *b = get_border_property();
  if (which && std::strcmp(which, "wooden") == 0) return &b->wooden;
  if (which && std::strcmp(which, "background") == 0) return &b->background;
  return nullptr;
}

void on_color_response(GtkDialog *dialog, gint response, gpointer which) {
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA rgba;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    border_color_store(static_cast<const char *>(which), &rgba);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void arrange_exec(GtkMenuItem *, const char *name) {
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
    g_warning("arrange_exec(arrange): memory allocation failed");
    has_area = false;
    work = ii->pbuf;
  }

  const double zoom = ii->zoom;
  view_zoom(nullptr, "100%");

  const Operation *op = operation_find(Dispatcher::Arrange, name);
  if (!op) {
    g_warning("arrange_exec: FALIED(Internal error): %s", name);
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

void border_color_store(const char *which, const GdkRGBA *color) {
  BorderColor *c = border_color_of(which);
  if (!c) return;
  c->red = static_cast<int>(color->red * 255.0);
  c->green = static_cast<int>(color->green * 255.0);
  c->blue = static_cast<int>(color->blue * 255.0);
}

void border_color_select_activate(GtkMenuItem *, const char *which) {
  BorderColor *c = border_color_of(which);
  if (!c) {
    g_warning("border_color_select_activarte(arrange): internal error(which=%s)", which ? which : "(null)");
    return;
  }
  if (color_dialog) return;
  color_dialog = gtk_color_chooser_dialog_new(_("Color select"), app ? GTK_WINDOW(app) : nullptr);
  g_object_add_weak_pointer(G_OBJECT(color_dialog), reinterpret_cast<gpointer *>(&color_dialog));
  gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(color_dialog), FALSE);
  GdkRGBA rgba = {c->red / 255.0, c->green / 255.0, c->blue / 255.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(color_dialog), &rgba);
  gtk_window_set_modal(GTK_WINDOW(color_dialog), TRUE);
  // `which` names one of the two fields; keep a static string for the handler.
  const char *key = std::strcmp(which, "wooden") == 0 ? "wooden" : "background";
  g_signal_connect(color_dialog, "response", G_CALLBACK(on_color_response), const_cast<char *>(key));
  gtk_widget_show_all(color_dialog);
}

void on_border_wooden_color_set_activate(GtkMenuItem *item, gpointer) {
  border_color_select_activate(item, "wooden");
}

void on_border_background_color_set_activate(GtkMenuItem *item, gpointer) {
  border_color_select_activate(item, "background");
}

GtkWidget *border_color_dialog() { return color_dialog; }
