// The widgets of the word entry window: a notebook page with the dictionary icon, the
// reading and the entry in which the user types the word.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Builds the window (centred, no title, not yet shown). The reading's label and the
// entry are attached to it as object data "direction_word" and "entry"; the label
// shows the placeholder "FUGA" until a reading is set.
GtkWidget *wordentry_window_new();

// Shows `reading`, given in the locale's code set, in the window's label; a reading
// that does not convert to UTF-8 leaves the label empty.
void wordentry_window_set_reading(GtkWidget *window, const std::string &reading);
