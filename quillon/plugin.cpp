// Plug-in discovery, the plug-in menu and running a plug-in.
#include "plugin.h"

#include <glib/gi18n.h>

#include <cstdio>

#include "data_folders.h"
#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "tab.h"

namespace {

const char kSystemFolder[] = "/usr/share/quillon/plugins/";

std::vector<PluginRecord> plugins;

// Runs argv (no shell, standard input from /dev/null, standard error left to the
// editor's) and captures its standard output. On failure prints the spawning
// message and answers false.
bool run_capturing(const gchar *path, const gchar *argument, std::string *output) {
  const gchar *argv[] = {path, argument, nullptr};
  g_autofree gchar *out = nullptr;
  g_autoptr(GError) error = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL,
                    nullptr, nullptr, &out, nullptr, &status, &error)) {
    printf("Spawning %s gave error %s\n", path, error->message);
    return false;
  }
  *output = out ? out : "";
  return true;
}

void discover_folder(const std::string &folder) {
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  while (const gchar *name = g_dir_read_name(dir)) {
    PluginRecord record;
    record.name = name;
    record.path = folder + name;
    record.type = plugin_discover_type(record.path.c_str());
    plugins.push_back(std::move(record));
  }
}

std::string with_slash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// The argument a plug-in of this type is given for the tab.
std::string plugin_argument(PluginType type, Editor *editor) {
  if (type == PLUGIN_TYPE_SELECTION && editor->scintilla) {
    GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
    const gint start = gtk_scintilla_get_selection_start(sci);
    const gint end = gtk_scintilla_get_selection_end(sci);
    gint length = 0;
    g_autofree gchar *text = gtk_scintilla_get_text_range(sci, start, end, &length);
    return std::string(text ? text : "", text ? static_cast<size_t>(length) : 0);
  }
  if (type == PLUGIN_TYPE_FNAME) {
    g_autofree gchar *local = editor_convert_to_local(editor);
    return local ? local : "";
  }
  return "";
}

}  // namespace

const std::vector<PluginRecord> &plugin_list() { return plugins; }

std::vector<std::string> plugin_folders() {
  std::vector<std::string> folders;
  folders.push_back(std::string(g_get_home_dir()) + "/.quillon/plugins/");
  const gchar *override_folder = g_getenv("QUILLON_PLUGIN_DIR");
  std::vector<std::string> system;
  if (override_folder && *override_folder)
    system.push_back(with_slash(override_folder));
  else {
    system = {kSystemFolder};
    for (const std::string &data : quillon_data_folders()) system.push_back(with_slash(data + "/plugins"));
  }
  // The installed folder may be the system folder itself: list each folder once.
  for (const std::string &folder : system) {
    bool seen = false;
    for (const std::string &known : folders) seen = seen || known == folder;
    if (!seen) folders.push_back(folder);
  }
  return folders;
}

PluginType plugin_discover_type(const gchar *path) {
  std::string output;
  if (!run_capturing(path, "-type", &output)) return PLUGIN_TYPE_UNKNOWN;
  return plugin_type_from_output(output);
}

void plugin_discover_available() {
  plugins.clear();
  for (const std::string &folder : plugin_folders()) discover_folder(folder);
  plugin_sort(plugins);
}

void plugin_create_menu_items() {
  for (gint i = 0; i < MAIN_WINDOW_PLUGIN_ITEMS; i++) {
    GtkWidget *item = main_window_plugin_item(i);
    if (!item) continue;
    if (static_cast<size_t>(i) < plugins.size()) {
      // The file name is shown as it is: no mnemonic underscores.
      gtk_menu_item_set_use_underline(GTK_MENU_ITEM(item), FALSE);
      gtk_menu_item_set_label(GTK_MENU_ITEM(item), plugins[i].name.c_str());
      gtk_widget_show(item);
    } else {
      gtk_widget_hide(item);
    }
  }
}

void plugin_setup_menu() {
  plugin_discover_available();
  GtkWidget *menu = main_window_plugins_menu();
  if (plugins.empty()) {
    if (menu) gtk_widget_hide(menu);
    return;
  }
  if (menu) gtk_widget_show(menu);
  plugin_create_menu_items();
}

void run_plugin(GtkWidget *, gpointer number) { plugin_exec(GPOINTER_TO_INT(number)); }

void info_dialog(const gchar *title, const gchar *text) { dialogs_show_info(title, text); }

void plugin_exec(gint index) {
  Editor *editor = main_window.current_editor;
  if (!editor) return;
  if (index < 0 || static_cast<size_t>(index) >= plugins.size()) {
    printf("Plugin is null!\n");
    return;
  }
  const PluginRecord plugin = plugins[index];
  std::string output;
  if (!run_capturing(plugin.path.c_str(), plugin_argument(plugin.type, editor).c_str(), &output))
    return;

  const PluginResult result = plugin_parse_output(output);
  GtkScintilla *sci = editor->scintilla ? GTK_SCINTILLA(editor->scintilla) : nullptr;
  switch (result.action) {
    case PluginAction::insert:
      if (sci) gtk_scintilla_insert_text(sci, gtk_scintilla_get_current_pos(sci), result.rest.c_str());
      break;
    case PluginAction::replace:
      if (sci) gtk_scintilla_replace_sel(sci, result.rest.c_str());
      break;
    case PluginAction::message:
      info_dialog(plugin.name.c_str(), result.rest.c_str());
      break;
    case PluginAction::open:
      if (DEBUG_MODE)
        printf("DEBUG: main_window:plugin_exec: Opening file :date: %s\n", result.rest.c_str());
      switch_to_file_or_open(result.rest.c_str(), 0);
      break;
    case PluginAction::debug:
      debug_dump_editors();
      DEBUG_MODE = 1;
      break;
    case PluginAction::none:
      break;
  }
}
