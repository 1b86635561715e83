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

// What the selector's OK does for each type, given the chosen file name.
void save_html_file(const char *file);
void save_ps_file(const char *file);
