// The session (the tabs of the last run, reopened at the next start) and the
// "Reopen recent" submenu over the twenty most recent files.
#ifndef QUILLON_SESSION_H
#define QUILLON_SESSION_H

#include <gtk/gtk.h>

// Replaces the session file with the open tabs (at exit, before the tabs close).
void session_save();
// Reopens the tabs of the session file, selects the one that was current and
// deletes the file.
void session_reopen();

// Labels and shows the submenu's entries from the recent list; hides empty ones.
void main_window_update_reopen_menu();
// Puts `name` at the top of the recent list, then updates the submenu and syncs.
void main_window_add_to_reopen_menu(const gchar *name);
// Menu handler of entry `number` (0..19, as menu data): opens that file.
void reopen_recent(GtkWidget *widget, gpointer number);

#endif
