// Do-nothing bodies of the features that are not built yet (see the header).
#include "pending_features.h"

void session_save() {}
void session_reopen() {}
void main_window_update_reopen_menu() {}
void main_window_add_to_reopen_menu(const gchar *) {}
void reopen_recent(GtkWidget *, gpointer) {}

gboolean poke_existing_instance(int, char **) { return FALSE; }
void shutdown_ipc() {}

void char_added(GtkWidget *, gint, gpointer) {}
void update_ui(GtkWidget *, gpointer) {}
void inc_search_typed(GtkEditable *, const gchar *, gint, gint *, gpointer) {}
gboolean inc_search_key_release_event(GtkWidget *, GdkEventKey *, gpointer) { return FALSE; }
void inc_search_activate(GtkEntry *, gpointer) {}
void handle_modified(GtkWidget *, gint, gint, const gchar *, gint, gint, gint, gint, gint,
                     gpointer) {}
void margin_clicked(GtkWidget *, gint, gint, gint, gpointer) {}
void move_block(gint) {}
void block_indent(GtkWidget *, gpointer) {}
void block_unindent(GtkWidget *, gpointer) {}


void function_list_prepare() {}
void show_call_tip(GtkWidget *, gint) {}
void autocomplete_word(GtkWidget *, gint, gint) {}
void css_autocomplete_word(GtkWidget *, gint, gint) {}
void sql_autocomplete_word(GtkWidget *, gint, gint) {}

void on_find1_activate(GtkWidget *, gpointer) {}
void on_replace1_activate(GtkWidget *, gpointer) {}

void syntax_check(GtkWidget *, gpointer) {}
void syntax_check_clear(GtkWidget *, gpointer) {}
void lint_row_activated(GtkTreeSelection *, gpointer) {}
