// What the editor adds while the user types and moves in an editing tab: automatic
// indentation and the completion and call-tip offers after each character, brace
// highlighting, the fold margin's clicks and fold upkeep of PHP tabs, block indent
// and unindent, and the incremental search entry.
#ifndef QUILLON_EDITING_BEHAVIOURS_H
#define QUILLON_EDITING_BEHAVIOURS_H

#include <gtk/gtk.h>

#include "gtkscintilla.h"

// The editing widget's "char_added" and "update_ui".
void char_added(GtkWidget *scintilla, gint ch, gpointer user_data);
void update_ui(GtkWidget *scintilla, gpointer user_data);

// The lexer's state of `line`, as the offers and Ctrl+Space test it for PHP code.
// The lexer stores a line's state at its line end, so the last line of a text that
// does not end in one has none; that line counts as PHP code when its last
// character is styled as PHP code.
gint offer_line_state(GtkScintilla *scintilla, gint line);

// The braces update_ui highlights around the caret: `brace` is -1 when there is
// none; `match` is -1 when the brace has no partner (shown as a bad brace).
struct BraceHighlight {
  gint brace;
  gint match;
};
// Finds the brace next to the caret, tells the widget how to show it and answers
// what it told.
BraceHighlight update_brace_highlight(GtkScintilla *scintilla);

// Folding in PHP tabs: the widget's "margin_click" (connected once per widget when
// the tab becomes PHP) and the steps it takes. A fold whose line stops being a
// header is reopened by the component itself (automatic fold on change).
void margin_clicked(GtkWidget *scintilla, gint modifiers, gint position, gint margin,
                    gpointer user_data);
void fold_clicked(GtkScintilla *scintilla, gint line, gint modifiers);
void fold_expand(GtkScintilla *scintilla, gint line, gboolean expand, gboolean force,
                 gint levels, gint level);

// Adds `amount` columns to the indentation of every line from the selection
// start's line up to, not including, the selection end's line, as one undo step.
void move_block(gint amount);
// The Edit menu's "_Indent block" and "_Unindent block": one indentation step.
void block_indent(GtkWidget *widget, gpointer data);
void block_unindent(GtkWidget *widget, gpointer data);

// The incremental search entry: after each insertion, Enter, key release.
void inc_search_typed(GtkEditable *entry, const gchar *text, gint length, gint *position,
                      gpointer user_data);
void inc_search_activate(GtkEntry *entry, gpointer user_data);
gboolean inc_search_key_release_event(GtkWidget *entry, GdkEventKey *event, gpointer user_data);

#endif
