// Keyboard macros: each tab records the commands its editing component reports
// while recording is on, and replays them at the caret as one undo step.
#ifndef QUILLON_KEYBOARD_MACRO_H
#define QUILLON_KEYBOARD_MACRO_H

#include <gtk/gtk.h>

struct Editor;

// Code menu: start or stop recording in the current editing tab. Starting
// discards the tab's previous macro.
void keyboard_macro_startstop(GtkWidget *widget, gpointer data);
// Code menu: replay the current tab's macro as one undo step. Refused (nothing
// happens) while that tab is still recording.
void keyboard_macro_playback(GtkWidget *widget, gpointer data);
// Frees the tab's recorded events and empties its list.
void keyboard_macro_empty_old(Editor *editor);
// The editing widget's "macro_record" handler: appends the command to the
// recording tab's macro.
void macro_record(GtkWidget *scintilla, gint message, gulong wparam, glong lparam,
                  gpointer user_data);

#endif
