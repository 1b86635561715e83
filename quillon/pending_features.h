// Entry points of editor features that are not built yet: the session and recent
// files, the single-instance hand-over, typing behaviours (incremental search,
// block indent, auto-indent, brace highlighting, folding), completion
// and call tips, find and replace and the syntax
// check.
//
// Each keeps the name and arguments its callers use, so the menus, the start-up
// and the tabs are wired already; the bodies do nothing (and answer "nothing done"
// where a result is expected) until the feature itself is written.
#ifndef QUILLON_PENDING_FEATURES_H
#define QUILLON_PENDING_FEATURES_H

#include <gtk/gtk.h>

struct Editor;

// Session and recent files.
void session_save();
void session_reopen();
void main_window_update_reopen_menu();
void main_window_add_to_reopen_menu(const gchar *name);
void reopen_recent(GtkWidget *widget, gpointer number);  // menu data: entry number 0..19

// Single-instance hand-over. Returns TRUE when the names went to a running editor.
gboolean poke_existing_instance(int count, char **names);
void shutdown_ipc();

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

// Find and replace.
void on_find1_activate(GtkWidget *widget, gpointer data);
void on_replace1_activate(GtkWidget *widget, gpointer data);

// Syntax check.
void syntax_check(GtkWidget *widget, gpointer data);
void syntax_check_clear(GtkWidget *widget, gpointer data);
void lint_row_activated(GtkTreeSelection *selection, gpointer data);

#endif
