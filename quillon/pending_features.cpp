// Do-nothing bodies of the features that are not built yet (see the header).
#include "pending_features.h"

void on_find1_activate(GtkWidget *, gpointer) {}
void on_replace1_activate(GtkWidget *, gpointer) {}

void syntax_check(GtkWidget *, gpointer) {}
void syntax_check_clear(GtkWidget *, gpointer) {}
void lint_row_activated(GtkTreeSelection *, gpointer) {}
