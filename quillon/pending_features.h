// Entry points of editor features that are not built yet: find and replace and the
// syntax check.
//
// Each keeps the name and arguments its callers use, so the menus, the start-up
// and the tabs are wired already; the bodies do nothing (and answer "nothing done"
// where a result is expected) until the feature itself is written.
#ifndef QUILLON_PENDING_FEATURES_H
#define QUILLON_PENDING_FEATURES_H

#include <gtk/gtk.h>

struct Editor;

// Find and replace.
void on_find1_activate(GtkWidget *widget, gpointer data);
void on_replace1_activate(GtkWidget *widget, gpointer data);

// Syntax check.
void syntax_check(GtkWidget *widget, gpointer data);
void syntax_check_clear(GtkWidget *widget, gpointer data);
void lint_row_activated(GtkTreeSelection *selection, gpointer data);

#endif
