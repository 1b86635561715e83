// Do-nothing bodies of the features that are not built yet (see the header).
#include "pending_features.h"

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

void context_help(GtkWidget *, gpointer) {}
gboolean tab_create_help(Editor *, GString *) { return FALSE; }

