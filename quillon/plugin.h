// Plug-ins: external programs found in the plug-in folders, listed in the
// "_Plugins" menu and run on the selection, the file name or nothing; their output
// says what the editor does next (insert, replace, show, open, debug output).
#ifndef QUILLON_PLUGIN_H
#define QUILLON_PLUGIN_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "plugin_protocol.h"

// Finds the plug-ins and labels the menu; hides "_Plugins" when there are none.
// Called once while the main window is built.
void plugin_setup_menu();
// Fills the plug-in list from the plug-in folders (replacing what it held).
void plugin_discover_available();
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
