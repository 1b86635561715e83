// Construction of the word entry window's widgets.
#include "wordentry_window.h"

#include <libintl.h>

#include "dictionary-icon.xpm"

// Builds the word window as nested containers and later puts the reading into its label. The two
// functions share no globals: the builder stores the label on the window under a key, and the
// setter looks it up by that key. The setter therefore needs a window from this builder, and the
// key strings must stay the same in both.
#define _(text) gettext(text)

GtkWidget *wordentry_window_new() {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);

  GtkWidget *notebook = gtk_notebook_new();
  gtk_container_add(GTK_CONTAINER(window), notebook);
  GtkWidget *frame = gtk_frame_new(nullptr);
  gtk_frame_set_label_align(GTK_FRAME(frame), 0.5, 0.5);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), frame,
                           gtk_label_new(_("Add word to dictionary")));

  GtkWidget *vbox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(vbox), 5);
  gtk_container_add(GTK_CONTAINER(frame), vbox);

  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 5);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  GdkPixbuf *icon = gdk_pixbuf_new_from_xpm_data(dictionary_icon_xpm);
  GtkWidget *image = gtk_image_new_from_pixbuf(icon);
  // The image keeps its own reference, so the local one is dropped. The pixbuf is null if the XPM
  // data fails to load, and the image is then empty.
  if (icon)
    g_object_unref(icon);
  gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 0);
  GtkWidget *label = gtk_label_new("FUGA");
  gtk_label_set_justify(GTK_LABEL(label), GTK_JUSTIFY_LEFT);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 5);

  gtk_box_pack_start(GTK_BOX(vbox), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(vbox), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE,
                     0);
  GtkWidget *entry = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(vbox), entry, FALSE, FALSE, 0);

  // These pointers are borrowed, with no destroy function: the widgets belong to their containers
  // and must not be used after the window is destroyed.
  g_object_set_data(G_OBJECT(window), "direction_word", label);
  g_object_set_data(G_OBJECT(window), "entry", entry);
  return window;
}

void wordentry_window_set_reading(GtkWidget *window, const std::string &reading) {
  GtkWidget *label = GTK_WIDGET(g_object_get_data(G_OBJECT(window), "direction_word"));
  gchar *utf8 = g_locale_to_utf8(reading.c_str(), -1, nullptr, nullptr, nullptr);
  // The label copies the text, so the buffer can be freed next; g_free accepts null after a failed
  // conversion. Plain text, not markup, shows "<" or "&" in a reading literally.
  gtk_label_set_text(GTK_LABEL(label), utf8 ? utf8 : "");
  g_free(utf8);
}
