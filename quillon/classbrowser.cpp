// The class browser's tree, its update, its handlers and the member-function completion
// list. The records and the scanner are in classbrowser_scan; this module decides which
// files an update looks at, keeps the main window's tree store in step with the records
// and answers the clicks on it.
#include "classbrowser.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "config_store.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "preferences.h"
#include "tab.h"

namespace {

ClassBrowserLists records;

// Mirrors the records into the main window's tree store. Rows are found by record id
// through a map of tree iterators (a tree store's iterators stay valid while their row
// exists); the class rows, which lead the top level in case-insensitive name order,
// are kept beside in that order so that a new class finds its place by binary search.
class TreeMirror : public ClassBrowserView {
 public:
  void class_added(const ClassBrowserClass &c) override {
    GtkTreeStore *store = main_window.classbrowser_store;
    if (!store) return;
    auto place = std::upper_bound(classes_.begin(), classes_.end(), c.classname,
                                  [](const std::string &name, const ClassRow &row) {
                                    return g_ascii_strcasecmp(name.c_str(), row.name.c_str()) < 0;
                                  });
    gint position = gint(place - classes_.begin());
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, nullptr, position, NAME_COLUMN, c.classname.c_str(),
                                      LINE_NUMBER_COLUMN, c.line_number, FILENAME_COLUMN, c.filename.c_str(),
                                      TYPE_COLUMN, CB_ITEM_TYPE_CLASS, ID_COLUMN, c.identifierid, -1);
    classes_.insert(place, ClassRow{c.classname, c.identifierid});
    rows_[c.identifierid] = Row{iter, c.line_number};
  }

  void function_added(const ClassBrowserFunction &f, const ClassBrowserClass *parent) override {
    GtkTreeStore *store = main_window.classbrowser_store;
    if (!store) return;
    GtkTreeIter *parent_iter = nullptr;
    if (parent) {
      auto it = rows_.find(parent->identifierid);
      if (it != rows_.end()) parent_iter = &it->second.iter;
    }
    std::string text = classbrowser_function_text(f);
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, parent_iter, -1, NAME_COLUMN, text.c_str(), LINE_NUMBER_COLUMN,
                                      f.line_number, FILENAME_COLUMN, f.filename.c_str(), TYPE_COLUMN,
                                      parent ? CB_ITEM_TYPE_CLASS_METHOD : CB_ITEM_TYPE_FUNCTION, ID_COLUMN,
                                      f.identifierid, -1);
    rows_[f.identifierid] = Row{iter, f.line_number};
  }

  void class_line_changed(const ClassBrowserClass &c) override { set_line(c.identifierid, c.line_number); }
  void function_line_changed(const ClassBrowserFunction &f) override { set_line(f.identifierid, f.line_number); }

  void function_removed(const ClassBrowserFunction &f) override {
    auto it = rows_.find(f.identifierid);
    if (it == rows_.end()) return;
    if (main_window.classbrowser_store) gtk_tree_store_remove(main_window.classbrowser_store, &it->second.iter);
    rows_.erase(it);
  }

  void class_removed(const ClassBrowserClass &c) override {
    auto it = rows_.find(c.identifierid);
    if (it == rows_.end()) return;
    GtkTreeStore *store = main_window.classbrowser_store;
    if (store) {
      // Methods still under the row go with it.
      GtkTreeIter child;
      GtkTreeModel *model = GTK_TREE_MODEL(store);
      for (gboolean more = gtk_tree_model_iter_children(model, &child, &it->second.iter); more;
           more = gtk_tree_model_iter_next(model, &child)) {
        gint id = 0;
        gtk_tree_model_get(model, &child, ID_COLUMN, &id, -1);
        rows_.erase(id);
      }
      gtk_tree_store_remove(store, &it->second.iter);
    }
    rows_.erase(it);
    classes_.erase(std::find_if(classes_.begin(), classes_.end(),
                                [&](const ClassRow &row) { return row.id == c.identifierid; }));
  }

 private:
  struct Row {
    GtkTreeIter iter;
    gint line;
  };
  struct ClassRow {
    std::string name;
    gint id;
  };

  void set_line(gint id, gint line) {
    auto it = rows_.find(id);
    if (it == rows_.end() || it->second.line == line || !main_window.classbrowser_store) return;
    gtk_tree_store_set(main_window.classbrowser_store, &it->second.iter, LINE_NUMBER_COLUMN, line, -1);
    it->second.line = line;
  }

  std::unordered_map<gint, Row> rows_;
  std::vector<ClassRow> classes_;
};

TreeMirror tree;

// The tree view's two button handlers, connected at the end of every update.
gulong double_click_handler = 0;
gulong click_release_handler = 0;

// An update runs its files one at a time and lets the window handle its events in
// between; a request made from one of those events is remembered and run afterwards.
bool update_running = false;
bool update_requested = false;

// The width Show gives back; set by Hide.
gint remembered_width = 0;

bool browser_hidden() {
  return main_window.main_horizontal_pane && gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0;
}

// Clicks are ignored while an update runs.
void disconnect_tree_handlers(GtkWidget *view) {
  for (gulong *id : {&double_click_handler, &click_release_handler}) {
    if (*id && g_signal_handler_is_connected(view, *id)) g_signal_handler_disconnect(view, *id);
    *id = 0;
  }
}

void connect_tree_handlers(GtkWidget *view) {
  double_click_handler = g_signal_connect(view, "button_press_event", G_CALLBACK(treeview_double_click), nullptr);
  click_release_handler =
      g_signal_connect(view, "button_release_event", G_CALLBACK(treeview_click_release), nullptr);
}

void process_pending_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void run_update() {
  if (browser_hidden()) return;
  GtkWidget *view = main_window.classbrowser_view;
  // The window stays alive for the update even when it is closed from an event
  // handled between two files.
  if (view) {
    g_object_ref(view);
    disconnect_tree_handlers(view);
  }
  GtkTreeStore *store = main_window.classbrowser_store;
  if (store) g_object_ref(store);

  PhpExtensions extensions(preferences.php_file_extensions);
  records.filelist_clear();
  // Tabs of one folder share its listing: a second read of it would only find names
  // already listed.
  std::unordered_set<std::string> directories_read;
  for (GSList *node = editors; node; node = node->next) {
    const Editor *editor = static_cast<const Editor *>(node->data);
    if (!editor->file_fullname) continue;
    const gchar *name = editor->file_fullname->str;
    records.filelist_add(name, extensions);
    g_autofree gchar *directory = g_path_get_dirname(name);
    if (directories_read.insert(directory).second) records.dirlist_add(directory, extensions);
  }
  records.filelist_refresh();
  records.mark_all_for_removal();
  records.parse_listed_files(tree, process_pending_events);
  records.remove_dead_wood(tree);

  if (store) g_object_unref(store);
  if (view) {
    connect_tree_handlers(view);
    g_object_unref(view);
  }
}

// The file name and line of the selected row; false when no row is selected.
bool selected_row(std::string *filename, gint *line) {
  if (!main_window.classbrowser_selection) return false;
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(main_window.classbrowser_selection, &model, &iter)) return false;
  gchar *name = nullptr;
  gtk_tree_model_get(model, &iter, FILENAME_COLUMN, &name, LINE_NUMBER_COLUMN, line, -1);
  *filename = name ? name : "";
  g_free(name);
  return true;
}

}  // namespace

const ClassBrowserLists &classbrowser_lists(void) { return records; }

void classbrowser_update(void) {
  if (update_running) {
    update_requested = true;
    return;
  }
  update_running = true;
  do {
    update_requested = false;
    run_update();
  } while (update_requested);
  update_running = false;
}

void classbrowser_hide(void) {
  remembered_width = config_get_int("Quillon/main_window/classbrowser_size=100");
  if (main_window.main_horizontal_pane) gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 0);
  config_set_int("Quillon/main_window/classbrowser_hidden", 1);
  config_sync();
}

void classbrowser_show(void) {
  // Without a hide in this run there is no remembered width: the stored one is used.
  gint width = remembered_width != 0 ? remembered_width : config_get_int("Quillon/main_window/classbrowser_size=100");
  if (main_window.main_horizontal_pane) gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), width);
  config_set_int("Quillon/main_window/classbrowser_hidden", 0);
  config_sync();
  classbrowser_update();
}

gboolean treeview_double_click(GtkWidget *, GdkEventButton *event, gpointer) {
  if (event && (event->type == GDK_2BUTTON_PRESS || event->type == GDK_3BUTTON_PRESS)) {
    std::string filename;
    gint line = 0;
    if (selected_row(&filename, &line)) switch_to_file_or_open(filename.c_str(), line);
  }
  return FALSE;
}

gboolean treeview_click_release(GtkWidget *, GdkEventButton *, gpointer) {
  std::string filename;
  gint line = 0;
  if (selected_row(&filename, &line)) classbrowser_update_selected_label(filename.c_str(), line);
  Editor *editor = main_window.current_editor;
  if (editor && editor->scintilla) {
    gtk_scintilla_grab_focus(GTK_SCINTILLA(editor->scintilla));
    gtk_scintilla_scroll_caret(GTK_SCINTILLA(editor->scintilla));
  }
  return FALSE;
}

void classbrowser_update_selected_label(const gchar *filename, gint line) {
  if (!main_window.classbrowser_label || !filename) return;
  // The names to tell apart: every file of the function list once, the last one
  // found first.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  for (const auto &f : records.functionlist())
    if (seen.insert(f->filename).second) names.push_back(f->filename);
  std::reverse(names.begin(), names.end());
  std::string text = _("FILE: ");
  text += get_differing_part(names, filename);
  text += "(" + std::to_string(line) + ")";
  gtk_label_set_text(GTK_LABEL(main_window.classbrowser_label), text.c_str());
}

std::optional<std::string> get_member_function_completion_list(GtkWidget *scintilla, gint wordStart,
                                                               gint wordEnd) {
  if (!scintilla) return std::nullopt;
  gint length = 0;
  g_autofree gchar *typed = gtk_scintilla_get_text_range(GTK_SCINTILLA(scintilla), wordStart, wordEnd, &length);
  std::string_view prefix(typed ? typed : "", typed ? size_t(std::max(length, 0)) : 0);
  std::vector<std::string_view> names;
  for (const auto &f : records.functionlist()) {
    std::string_view name = f->functionname;
    if (name.substr(0, prefix.size()) == prefix) names.push_back(name);
  }
  if (names.empty()) return std::nullopt;
  std::sort(names.begin(), names.end());
  std::string list;
  for (std::string_view name : names) {
    list.append(name);
    list += ' ';
  }
  return list;
}

void autocomplete_member_function(GtkWidget *scintilla, gint wordStart, gint wordEnd) {
  std::optional<std::string> list = get_member_function_completion_list(scintilla, wordStart, wordEnd);
  if (list) gtk_scintilla_autoc_show(GTK_SCINTILLA(scintilla), wordEnd - wordStart, list->c_str());
}
