// arrange_exec: one arrangement in the filter cycle (busy guard, menu states, cursors,
// status texts, the selected area, the view at 100% while it runs), and the colour
// dialogs that choose the frame colours.
#include "arrange_exec.h"

#include <glib/gi18n.h>

#include <cstring>

#include "app.h"
#include "arrange.h"
#include "filters.h"

namespace {

GtkWidget *color_dialog = nullptr;

BorderColor *border_color_of(const char *which) {
  BorderSettings *b = get_border_property();
  if (which && std::strcmp(which, "wooden") == 0) return &b->wooden;
  if (which && std::strcmp(which, "background") == 0) return &b->background;
  return nullptr;
}

// OK stores the chosen colour into the frame colour the dialog edits (`field`, one
// of the two colours of the record): each component x 255, truncated.
void on_color_response(GtkDialog *dialog, gint response, gpointer field) {
  if (response == GTK_RESPONSE_OK) {
    GdkRGBA color;
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &color);
    BorderColor *c = static_cast<BorderColor *>(field);
    c->red = static_cast<int>(color.red * 255.0);
    c->green = static_cast<int>(color.green * 255.0);
    c->blue = static_cast<int>(color.blue * 255.0);
  }
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void arrange_exec(GtkMenuItem *, const char *name) {
  filter_cycle(Dispatcher::Arrange, "arrange_exec", "arrange", name);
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
  g_signal_connect(color_dialog, "response", G_CALLBACK(on_color_response), c);
  gtk_widget_show_all(color_dialog);
}

void on_border_wooden_color_set_activate(GtkMenuItem *item, gpointer) {
  border_color_select_activate(item, "wooden");
}

void on_border_background_color_set_activate(GtkMenuItem *item, gpointer) {
  border_color_select_activate(item, "background");
}

GtkWidget *border_color_dialog() { return color_dialog; }
