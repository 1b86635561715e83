// The class browser's tree, its update, its handlers and the member-function completion
// list. The records and the scanner are in classbrowser_scan; this module decides which
// files an update looks at, keeps the main window's tree store in step with the records
// and answers the clicks on it.
#include "classbrowser.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "config_store.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "paths.h"
#include "preferences.h"
#include "tab.h"
#include "urgent_events.h"

namespace {

ClassBrowserLists records;

// Mirrors the records into the main window's tree store. Rows are found by record id
// through a map of tree iterators (a tree store's iterators stay valid while their row
// exists); the class rows, which lead the top level in case-insensitive name order,
// are kept beside in that order so that a new class finds its place by binary search.
class TreeMirror : public ClassBrowserView {
 public:
  // New classes and functions are collected while the files are parsed and go into
  // the store together afterwards (flush_new_rows).
  void class_added(const ClassBrowserClass &c) override {
    if (!main_window.classbrowser_store) return;
    add_new_row(NewRow{&c, nullptr, c.identifierid});
  }

  void function_added(const ClassBrowserFunction &f, const ClassBrowserClass *) override {
    if (!main_window.classbrowser_store) return;
    add_new_row(NewRow{nullptr, &f, f.identifierid});
  }

  // Puts the collected rows where appending them one by one in the order found would
  // have put them: a class among the classes in case-insensitive name order (after
  // those of an equal name), a function last under its class or at the top level.
  // A tree store counts a row's siblings for every row inserted, so that adding many
  // rows one by one takes time quadratic in their number; a long run of rows is
  // therefore put in front (where counting stops at once) and the level is then
  // reordered in one step.
  // between_steps runs every few rows, so that the window handles its events while a
  // long list goes in (it decides by the time passed whether to); when it answers
  // false the rest is left out (the program is quitting).
  void flush_new_rows(const std::function<bool()> &between_steps) {
    between_steps_ = &between_steps;
    GtkTreeStore *store = main_window.classbrowser_store;
    // A view shown over the store redoes work over all of its rows each time the
    // window handles its events; a long list therefore goes in with the store
    // taken off the view, which gets it back (and shows the rows) at the end.
    GtkTreeView *view = main_window.classbrowser_view ? GTK_TREE_VIEW(main_window.classbrowser_view) : nullptr;
    const bool detached = store && view && new_rows_.size() >= kRowsToDetach &&
                          gtk_tree_view_get_model(view) == GTK_TREE_MODEL(store);
    if (detached) {
      g_object_ref(view);
      gtk_tree_view_set_model(view, nullptr);
    }
    if (store && !new_rows_.empty()) {
      std::vector<const ClassBrowserClass *> new_classes;
      for (const NewRow &row : new_rows_)
        if (row.class_record) new_classes.push_back(row.class_record);
      insert_classes(store, new_classes);

      std::vector<gint> parents;  // in order of first appearance
      std::unordered_map<gint, std::vector<const ClassBrowserFunction *>> by_parent;
      // Functions of one class (or of none) come in runs: the group of the run's
      // class is looked up once per run.
      gint run_class = -1;
      std::vector<const ClassBrowserFunction *> *group = nullptr;
      for (const NewRow &row : new_rows_) {
        if (!row.function_record) continue;  // gone, or a class placed above
        if (!group || row.function_record->class_id != run_class) {
          run_class = row.function_record->class_id;
          gint parent = rows_.count(run_class) ? run_class : 0;
          group = &by_parent[parent];
          if (group->empty()) parents.push_back(parent);
        }
        group->push_back(row.function_record);
      }
      // The map of rows grows once, not in rehashes of all the rows already there
      // while the new ones go in.
      rows_.reserve(rows_.size() + new_rows_.size());
      // The waiting list is not needed any more; freed now, it does not add to the
      // store's rows at their most.
      std::vector<NewRow>().swap(new_rows_);
      for (gint parent : parents) insert_functions(store, parent, by_parent[parent]);
    }
    if (detached) {
      gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
      g_object_unref(view);
    }
    std::vector<NewRow>().swap(new_rows_);
    new_rows_in_id_order_ = true;
    between_steps_ = nullptr;
  }

  // A waiting row takes the record's line when it goes in; a row in the store is set.
  void class_line_changed(const ClassBrowserClass &c) override { set_line(c.identifierid, c.line_number); }
  void function_line_changed(const ClassBrowserFunction &f) override { set_line(f.identifierid, f.line_number); }

  void function_removed(const ClassBrowserFunction &f) override {
    forget_new_row(f.identifierid);
    auto it = rows_.find(f.identifierid);
    if (it == rows_.end()) return;
    if (main_window.classbrowser_store) gtk_tree_store_remove(main_window.classbrowser_store, &it->second.iter);
    rows_.erase(it);
  }

  void class_removed(const ClassBrowserClass &c) override {
    forget_new_row(c.identifierid);
    for (NewRow &row : new_rows_)
      if (row.function_record && row.function_record->class_id == c.identifierid) row.function_record = nullptr;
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
                                [&](const ClassBrowserClass *row) { return row == &c; }));
  }

 private:
  // The line beside the iterator (it costs no room in the map's node) spares reading
  // the store to see whether a row found again moved.
  struct Row {
    GtkTreeIter iter;
    gint line;
  };
  // A row not yet in the store: the record it shows (one of the two; none once the
  // record went before the row was shown), whose texts and line it takes when it goes in.
  struct NewRow {
    const ClassBrowserClass *class_record;
    const ClassBrowserFunction *function_record;
    gint id;
  };

  // Below this many rows, adding them one by one costs less than a reorder.
  static constexpr size_t kRowsWorthAReorder = 32;
  // Rows put in between two looks at the clock (between_steps): a small fraction of a
  // millisecond of work.
  static constexpr size_t kRowsPerStep = 64;
  // From this many new rows on the view lets go of the store while they go in.
  static constexpr size_t kRowsToDetach = 10000;

  // Counts a row put in; every few rows lets the window handle its events if it is
  // time to. False once the update is to stop.
  bool row_done() {
    if (++rows_this_step_ < kRowsPerStep || !between_steps_ || !*between_steps_) return true;
    rows_this_step_ = 0;
    return (*between_steps_)();
  }

  static bool name_before(const ClassBrowserClass *a, const ClassBrowserClass *b) {
    return g_ascii_strcasecmp(a->classname.c_str(), b->classname.c_str()) < 0;
  }

  // Rows wait in the order their records were made, which is the order of their ids.
  void add_new_row(NewRow row) {
    if (!new_rows_.empty() && row.id <= new_rows_.back().id) new_rows_in_id_order_ = false;
    new_rows_.push_back(row);
  }

  NewRow *find_new_row(gint id) {
    if (new_rows_in_id_order_) {
      auto it = std::lower_bound(new_rows_.begin(), new_rows_.end(), id,
                                 [](const NewRow &row, gint key) { return row.id < key; });
      return it != new_rows_.end() && it->id == id ? &*it : nullptr;
    }
    for (NewRow &row : new_rows_)
      if (row.id == id) return &row;
    return nullptr;
  }

  void insert_row(GtkTreeStore *store, GtkTreeIter *parent_iter, gint position, const gchar *text, gint line,
                  const std::string &filename, gint type, gint id) {
    GtkTreeIter iter;
    gtk_tree_store_insert_with_values(store, &iter, parent_iter, position, NAME_COLUMN, text, LINE_NUMBER_COLUMN,
                                      line, FILENAME_COLUMN, filename.c_str(), TYPE_COLUMN, type, ID_COLUMN, id, -1);
    rows_[id] = Row{iter, line};
  }

  void insert_class_row(GtkTreeStore *store, const ClassBrowserClass &c, gint position) {
    insert_row(store, nullptr, position, c.classname.c_str(), c.line_number, c.filename(), CB_ITEM_TYPE_CLASS,
               c.identifierid);
  }

  void insert_function_row(GtkTreeStore *store, GtkTreeIter *parent_iter, const ClassBrowserFunction &f,
                           gint position) {
    insert_row(store, parent_iter, position, f.text().c_str(), f.line_number, f.filename(),
               f.class_id != 0 ? CB_ITEM_TYPE_CLASS_METHOD : CB_ITEM_TYPE_FUNCTION, f.identifierid);
  }

  void insert_classes(GtkTreeStore *store, std::vector<const ClassBrowserClass *> &added) {
    if (added.size() < kRowsWorthAReorder) {
      for (const ClassBrowserClass *c : added) {
        auto place = std::upper_bound(classes_.begin(), classes_.end(), c, name_before);
        insert_class_row(store, *c, gint(place - classes_.begin()));
        classes_.insert(place, c);
      }
      return;
    }
    // Sorted, those of an equal name in the order found, and merged after the classes
    // already there of an equal name: the order one by one insertion gives.
    std::stable_sort(added.begin(), added.end(), name_before);
    gint before = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr);
    for (auto c = added.rbegin(); c != added.rend(); ++c) {
      insert_class_row(store, **c, 0);
      if (!row_done()) return;
    }
    // Old positions now: the new classes 0..k-1 in sorted order, then the rows that
    // were there (classes first, then top-level functions).
    gint k = gint(added.size());
    std::vector<const ClassBrowserClass *> merged;
    std::vector<gint> new_order;  // new_order[new position] = old position
    merged.reserve(classes_.size() + added.size());
    new_order.reserve(size_t(before + k));
    size_t next_old = 0, next_new = 0;
    while (next_old < classes_.size() || next_new < added.size()) {
      bool take_new = next_old == classes_.size() ||
                      (next_new < added.size() && name_before(added[next_new], classes_[next_old]));
      if (take_new) {
        merged.push_back(added[next_new]);
        new_order.push_back(gint(next_new++));
      } else {
        merged.push_back(classes_[next_old]);
        new_order.push_back(k + gint(next_old++));
      }
    }
    for (gint old = k + gint(classes_.size()); old < k + before; ++old) new_order.push_back(old);
    classes_ = std::move(merged);
    if (before > 0) gtk_tree_store_reorder(store, nullptr, new_order.data());
  }

  void insert_functions(GtkTreeStore *store, gint parent, const std::vector<const ClassBrowserFunction *> &group) {
    GtkTreeIter *parent_iter = parent ? &rows_.at(parent).iter : nullptr;
    if (group.size() < kRowsWorthAReorder) {
      for (const ClassBrowserFunction *f : group) insert_function_row(store, parent_iter, *f, -1);
      return;
    }
    gint before = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), parent_iter);
    for (auto f = group.rbegin(); f != group.rend(); ++f) {
      insert_function_row(store, parent_iter, **f, 0);
      if (!row_done()) return;
    }
    if (before == 0) return;
    // new_order[new position] = old position: the rows that were there come first.
    gint added = gint(group.size());
    std::vector<gint> new_order(size_t(before + added));
    for (gint i = 0; i < before; ++i) new_order[size_t(i)] = added + i;
    for (gint i = 0; i < added; ++i) new_order[size_t(before + i)] = i;
    gtk_tree_store_reorder(store, parent_iter, new_order.data());
  }

  void forget_new_row(gint id) {
    if (NewRow *row = find_new_row(id)) *row = NewRow{nullptr, nullptr, id};
  }

  void set_line(gint id, gint line) {
    auto it = rows_.find(id);
    if (it == rows_.end() || it->second.line == line || !main_window.classbrowser_store) return;
    gtk_tree_store_set(main_window.classbrowser_store, &it->second.iter, LINE_NUMBER_COLUMN, line, -1);
    it->second.line = line;
  }

  std::unordered_map<gint, Row> rows_;
  std::vector<const ClassBrowserClass *> classes_;  // the class rows in their order
  std::vector<NewRow> new_rows_;                    // in the order found
  bool new_rows_in_id_order_ = true;
  const std::function<bool()> *between_steps_ = nullptr;
  size_t rows_this_step_ = 0;
};

TreeMirror tree;

// The tree view's two button handlers, connected at the end of every update.
gulong double_click_handler = 0;
gulong click_release_handler = 0;

// An update reads its files in pieces and lets the window handle its events in
// between; a request made from one of those events is remembered: it stops the
// reading (between_pieces) and runs next.
bool update_running = false;
bool update_requested = false;
bool update_stopped = false;  // the program is quitting: a running update ends at once
int updates_held = 0;
unsigned updates_run = 0;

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

// The tab's name made absolute against the current folder, so that a file reached
// through two names (an untitled tab lists "." while another tab names the file in
// full) is listed, parsed and shown once. Full names ("scheme://...") stay as they are.
std::string absolute_file_name(const gchar *name) {
  if (strstr(name, "://")) return name;
  g_autofree gchar *cwd = g_get_current_dir();
  g_autofree gchar *absolute = rel2abs_new(name, cwd);
  return absolute ? absolute : name;
}

// The name column has a fixed width (the view measures only the rows it shows):
// wide enough for the longest name, measured once, plus the indentation of methods.
void fit_name_column(GtkWidget *view) {
  if (!view) return;
  GtkTreeViewColumn *column = gtk_tree_view_get_column(GTK_TREE_VIEW(view), 0);
  if (!column || gtk_tree_view_column_get_sizing(column) != GTK_TREE_VIEW_COLUMN_FIXED) return;
  std::string longest;
  size_t longest_method = 0;
  for (const auto &c : records.classlist())
    if (c->classname.size() > longest.size()) longest = c->classname;
  for (const auto &f : records.functionlist()) {
    const std::string &text = f->text();
    if (text.size() > longest.size()) longest = text;
    if (f->classname()) longest_method = std::max(longest_method, text.size());
  }
  PangoLayout *layout = gtk_widget_create_pango_layout(view, longest.c_str());
  gint width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);
  gint expander = 16;
  gtk_widget_style_get(view, "expander-size", &expander, nullptr);
  const gint indent = 2 * expander + (longest_method > 0 ? expander : 0) + 8;
  gtk_tree_view_column_set_fixed_width(column, std::max(100, width + indent));
}

// In a pause of the update the window handles what is waiting at input priority up
// to its redraws (keys, clicks, finished reads, timers, layout and drawing), for a few
// milliseconds at most. Idle work waits until the update ends: the editing widgets
// lay out a long text in idle slices of 10 ms to over 100 ms each, and one slice per
// pause made the update of a long file two to three times slower, while a key typed
// meanwhile waited for the slice to end.
// The window handles its events once a few milliseconds of work have passed since it
// last did, so that a key is answered within about that time while a long run of
// small pieces or rows does not pay a round each.
gint64 last_event_round = 0;

void pause_if_due() {
  constexpr gint64 kWorkBetweenRounds = 3 * 1000;  // microseconds
  constexpr gint64 kEventBudget = 4 * 1000;
  if (g_get_monotonic_time() - last_event_round < kWorkBetweenRounds) return;
  dispatch_urgent_events(kEventBudget);
  last_event_round = g_get_monotonic_time();
}

// Between two files and between the pieces of a long one. The parse goes on unless
// the program quits or a new update is asked for: that one starts over with the files
// as they are now, so the rest of this one would be wasted.
bool between_pieces() {
  pause_if_due();
  return !update_stopped && !update_requested;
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
    std::string name = absolute_file_name(editor->file_fullname->str);
    records.filelist_add(name, extensions);
    g_autofree gchar *directory = g_path_get_dirname(name.c_str());
    if (directories_read.insert(directory).second) records.dirlist_add(directory, extensions);
  }
  records.filelist_refresh();
  records.mark_all_for_removal();
  last_event_round = 0;  // the first file waits for the window's events, as any later one
  const bool parsed = records.parse_listed_files(tree, between_pieces);
  const std::function<bool()> between_steps = [] {
    pause_if_due();
    return !update_stopped;
  };
  // A parse cut short leaves its new rows waiting and its records unswept: the update
  // asked for meanwhile, which runs next, puts in the rows and sweeps.
  if (parsed && !update_stopped) tree.flush_new_rows(between_steps);
  if (parsed && !update_stopped) {
    records.remove_dead_wood(tree);
    fit_name_column(view);
  }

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
  if (update_running || updates_held > 0) {
    update_requested = true;
    return;
  }
  update_running = true;
  do {
    if (update_stopped) break;
    update_requested = false;
    ++updates_run;
    run_update();
  } while (update_requested);
  update_running = false;
}

void classbrowser_hold_updates(void) { ++updates_held; }

void classbrowser_stop_updates(void) {
  update_stopped = true;
  update_requested = false;
}

void classbrowser_release_updates(void) {
  if (updates_held > 0 && --updates_held == 0 && update_requested && !update_running) {
    update_requested = false;
    classbrowser_update();
  }
}

unsigned classbrowser_updates_run(void) { return updates_run; }

void classbrowser_hide(void) {
  remembered_width = preferences_classbrowser_size();
  if (main_window.main_horizontal_pane) gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 0);
  config_set_int("Quillon/main_window/classbrowser_hidden", 1);
  config_sync();
}

void classbrowser_show(void) {
  // Without a hide in this run there is no remembered width: the stored one is used.
  gint width = remembered_width != 0 ? remembered_width : preferences_classbrowser_size();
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
  std::unordered_set<const std::string *> seen;  // records of one file share its name
  for (const auto &f : records.functionlist())
    if (seen.insert(&f->filename()).second) names.push_back(f->filename());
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
    std::string_view name = f->functionname();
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
