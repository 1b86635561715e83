// Go to line: the go-to-line entry of the search toolbar, and the caret move every
// "open at a line" uses (the class browser, the syntax check's list).
#ifndef QUILLON_GOTO_LINE_H
#define QUILLON_GOTO_LINE_H

#include <gtk/gtk.h>

#include "gtkscintilla.h"

// Moves the current tab's caret to the start of line `line`, counted from 1 (0 and
// negative numbers go to the start of the text, numbers past the last line to its
// end), scrolls it into view and gives the widget the focus. When a load of the tab
// is still under way, the caret goes to that line again once the load has put the
// file's text in. Does nothing without a current editing tab.
void goto_line_int(gint line);
// goto_line_int with the decimal number at the start of `text` (0 when there is none).
void goto_line(const gchar *text);
// The go-to-line entry's "activate": goto_line with its text when a tab is current.
void goto_line_activate(GtkEntry *entry, gpointer user_data);

// The number goto_line reads: optional blanks, an optional sign and decimal digits at
// the start of the text; 0 when there are none. Values beyond an int are clamped.
gint goto_line_number(const gchar *text);
// The caret move of goto_line_int on one widget, with no regard to loads.
void goto_line_in_widget(GtkScintilla *scintilla, gint line);

#endif
