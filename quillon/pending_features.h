// Entry points of editor features that are not built yet: the manual browser.
//
// Each keeps the name and arguments its callers use, so the menus, the start-up
// and the tabs are wired already; the bodies do nothing (and answer "nothing done"
// where a result is expected) until the feature itself is written.
#ifndef QUILLON_PENDING_FEATURES_H
#define QUILLON_PENDING_FEATURES_H

#include <gtk/gtk.h>

struct Editor;

// Manual browser. tab_create_help answers FALSE (no page found).
void context_help(GtkWidget *widget, gpointer data);
gboolean tab_create_help(Editor *editor, GString *topic);

#endif
