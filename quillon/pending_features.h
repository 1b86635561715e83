// Entry points of editor features that are not built yet: the session and recent
// files, the single-instance hand-over, typing behaviours (incremental search,
// block indent, auto-indent, brace highlighting, folding), completion and call tips
// and the manual browser.
//
// Each keeps the name and arguments its callers use, so the menus, the start-up
// and the tabs are wired already; the bodies do nothing (and answer "nothing done"
// where a result is expected) until the feature itself is written.
#ifndef QUILLON_PENDING_FEATURES_H
#define QUILLON_PENDING_FEATURES_H

#include <gtk/gtk.h>

struct Editor;

// Typing behaviours, connected to every editing widget and to the search toolbar.
void char_added(GtkWidget *scintilla, gint ch, gpointer user_data);
void update_ui(GtkWidget *scintilla, gpointer user_data);
void inc_search_typed(GtkEditable *entry, const gchar *text, gint length, gint *position,
                      gpointer user_data);
gboolean inc_search_key_release_event(GtkWidget *entry, GdkEventKey *event, gpointer user_data);
void inc_search_activate(GtkEntry *entry, gpointer user_data);
void handle_modified(GtkWidget *scintilla, gint position, gint modification_type, const gchar *text,
                     gint length, gint lines_added, gint line, gint fold_level_now,
                     gint fold_level_prev, gpointer user_data);  // folding
void margin_clicked(GtkWidget *scintilla, gint modifiers, gint position, gint margin,
                    gpointer user_data);  // folding
void move_block(gint amount);
void block_indent(GtkWidget *widget, gpointer data);
void block_unindent(GtkWidget *widget, gpointer data);

// Completion lists and call tips.
void function_list_prepare();
void show_call_tip(GtkWidget *scintilla, gint position);
void autocomplete_word(GtkWidget *scintilla, gint start, gint end);
void css_autocomplete_word(GtkWidget *scintilla, gint start, gint end);
void sql_autocomplete_word(GtkWidget *scintilla, gint start, gint end);

// Manual browser. tab_create_help answers FALSE (no page found).
void context_help(GtkWidget *widget, gpointer data);
gboolean tab_create_help(Editor *editor, GString *topic);

#endif
