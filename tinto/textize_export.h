// The "Textize" submenu: the character-art window, and the HTML and PostScript
// exports through a file selector.
#pragma once

#include <gtk/gtk.h>

// Shows the character art of the picture (or of the selected area) in a window.
void on_textize_activate(GtkMenuItem *item, gpointer);
// The last character-art window while it is open, or null.
GtkWidget *textize_window();

// Opens the "SAVING %s FILE" selector for the type "html" or "ps".
void save_another_type(GtkMenuItem *item, const char *type);
// The open selector, or null.
GtkWidget *textize_file_selector();

// The selector's OK with the chosen name: an error box "File exists!" over the
// selector and false (it stays open) when the file exists; otherwise the export of
// `type` ("html" or "ps") runs and the result is true (the selector closes).
bool textize_export_chosen(GtkWidget *selector, const char *file, const char *type);
// What the selector's OK does for each type, given the chosen file name.
void save_html_file(const char *file);
void save_ps_file(const char *file);
