// Plug-ins: external programs found in the plug-in folders, listed in the
// "_Plugins" menu and run on the selection, the file name or nothing; their output
// says what the editor does next (insert, replace, show, open, debug output).
#ifndef QUILLON_PLUGIN_H
#define QUILLON_PLUGIN_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "plugin_protocol.h"

// Finds the plug-ins with their types and labels the menu; hides "_Plugins" when
// there are none.
void plugin_setup_menu();
// The same while the main window `window` is built, without waiting for the types:
// the plug-ins are asked for them on a worker thread once the window has been drawn
// (a plug-in run before then is asked by the run, once). Asking means starting each
// plug-in, which would hold up the window's first showing.
void plugin_setup_menu_at_start(GtkWidget *window);
// Fills the plug-in list from the plug-in folders with their types (replacing what
// it held).
void plugin_discover_available();
// The same without the types, which plugin_query_types_later or running the
// plug-in asks for.
void plugin_list_available();
// Asks, on a worker thread, every plug-in of the list not yet asked for its type;
// the answers are put in the list on the main loop, unless the list was made
// again meanwhile. Does nothing while the questions of an earlier call are out.
void plugin_query_types_later();
// Whether the plug-in at `index` of the list has been given its type.
bool plugin_has_type(size_t index);
// Runs the plug-in with "-type" and reads its answer.
PluginType plugin_discover_type(const gchar *path);
// Labels and shows one menu entry per plug-in (the first 30), hides the rest.
void plugin_create_menu_items();
// The menu entries' handler; `number` is the entry's position 0..29.
void run_plugin(GtkWidget *widget, gpointer number);
// Runs the plug-in at `index` of the list on the current tab and acts on its output.
void plugin_exec(gint index);
// A modal box titled `title` showing `text`, with one OK button.
void info_dialog(const gchar *title, const gchar *text);

// The plug-in list, sorted by name.
const std::vector<PluginRecord> &plugin_list();
// The folders searched, in order: the user's ~/.quillon/plugins/, then
// $QUILLON_PLUGIN_DIR when set, otherwise the system folder, the installed
// share/quillon/plugins/ and the build tree's copy.
std::vector<std::string> plugin_folders();

#endif
