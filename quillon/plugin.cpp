// Plug-in discovery, the plug-in menu and running a plug-in.
#include "plugin.h"

#include <glib/gi18n.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>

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
// Whether the record of the same place in `plugins` has been given its type. The list
// made at start-up has none yet: a worker thread asks the plug-ins once the window
// has been drawn (plugin_query_types_later), and a plug-in run before its answer was
// taken gets it from the worker or is asked by the run (type_for_run).
std::vector<bool> typed;
// Counts the lists made, so that the worker's answers go only to the list they were
// asked for.
unsigned list_generation = 0;

// The type questions of one list, asked on a worker thread. A plug-in run while they
// are out takes the worker's answer when it has one or is getting it, and otherwise
// asks itself and tells the worker to leave it out: each plug-in is asked once.
struct TypeQuestions {
  enum class State { waiting, asking, answered, left_out };
  explicit TypeQuestions(unsigned list) : generation(list) {}
  const unsigned generation;
  std::vector<size_t> places;  // in `plugins`
  std::vector<std::string> paths;
  // Shared with the worker, under `lock`.
  std::mutex lock;
  std::condition_variable changed;
  std::vector<State> states;
  std::vector<PluginType> answers;
};
// The questions out for the current list, until their answers are taken on the main
// loop; main thread only.
std::shared_ptr<TypeQuestions> questions_out;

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

void discover_folder(const std::string &folder, bool with_types) {
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  while (const gchar *name = g_dir_read_name(dir)) {
    PluginRecord record;
    record.name = name;
    record.path = folder + name;
    if (with_types) record.type = plugin_discover_type(record.path.c_str());
    plugins.push_back(std::move(record));
  }
}

// Leaves every question not yet asked to whoever runs the plug-in: the list they
// were asked for is gone, so the worker stops at the one it is asking.
void leave_out_the_rest(TypeQuestions &questions) {
  std::lock_guard<std::mutex> hold(questions.lock);
  for (auto &state : questions.states)
    if (state == TypeQuestions::State::waiting) state = TypeQuestions::State::left_out;
}

// Makes the list from the plug-in folders, with the types asked for or left to later.
void make_list(bool with_types) {
  plugins.clear();
  for (const std::string &folder : plugin_folders()) discover_folder(folder, with_types);
  plugin_sort(plugins);
  typed.assign(plugins.size(), with_types);
  ++list_generation;
  if (questions_out) leave_out_the_rest(*questions_out);
  questions_out.reset();
}

// Labels the menu from the list; hides "_Plugins" when there are no plug-ins.
void label_menu() {
  GtkWidget *menu = main_window_plugins_menu();
  if (plugins.empty()) {
    if (menu) gtk_widget_hide(menu);
    return;
  }
  if (menu) gtk_widget_show(menu);
  plugin_create_menu_items();
}

void ask_types(GTask *task, gpointer, gpointer data, GCancellable *) {
  TypeQuestions &questions = **static_cast<std::shared_ptr<TypeQuestions> *>(data);
  for (size_t k = 0; k < questions.paths.size(); k++) {
    {
      std::lock_guard<std::mutex> hold(questions.lock);
      if (questions.states[k] != TypeQuestions::State::waiting) continue;
      questions.states[k] = TypeQuestions::State::asking;
    }
    const PluginType type = plugin_discover_type(questions.paths[k].c_str());
    {
      std::lock_guard<std::mutex> hold(questions.lock);
      questions.answers[k] = type;
      questions.states[k] = TypeQuestions::State::answered;
    }
    questions.changed.notify_all();
  }
  g_task_return_boolean(task, TRUE);
}

void take_types(GObject *, GAsyncResult *result, gpointer) {
  const std::shared_ptr<TypeQuestions> questions =
      *static_cast<std::shared_ptr<TypeQuestions> *>(g_task_get_task_data(G_TASK(result)));
  if (questions_out == questions) questions_out.reset();
  if (questions->generation != list_generation) return;  // the list was made again since
  std::lock_guard<std::mutex> hold(questions->lock);
  for (size_t k = 0; k < questions->places.size(); k++) {
    const size_t i = questions->places[k];
    if (typed[i] || questions->states[k] != TypeQuestions::State::answered) continue;
    plugins[i].type = questions->answers[k];
    typed[i] = true;
  }
}

// The type of the plug-in at `index` of the list, not given yet: the worker's answer
// when it has asked or is asking, otherwise asked here (and left out by the worker).
PluginType type_for_run(size_t index) {
  if (questions_out && questions_out->generation == list_generation) {
    TypeQuestions &questions = *questions_out;
    for (size_t k = 0; k < questions.places.size(); k++) {
      if (questions.places[k] != index) continue;
      std::unique_lock<std::mutex> hold(questions.lock);
      if (questions.states[k] == TypeQuestions::State::waiting)
        questions.states[k] = TypeQuestions::State::left_out;
      if (questions.states[k] == TypeQuestions::State::left_out) break;
      questions.changed.wait(
          hold, [&] { return questions.states[k] == TypeQuestions::State::answered; });
      return questions.answers[k];
    }
  }
  return plugin_discover_type(plugins[index].path.c_str());
}

gboolean on_first_draw(GtkWidget *window, cairo_t *, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(on_first_draw), nullptr);
  plugin_query_types_later();
  return FALSE;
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

void plugin_discover_available() { make_list(true); }

void plugin_list_available() { make_list(false); }

bool plugin_has_type(size_t index) { return index < typed.size() && typed[index]; }

void plugin_query_types_later() {
  // Those out already cover every plug-in of the list without a type.
  if (questions_out) return;
  auto questions = std::make_shared<TypeQuestions>(list_generation);
  for (size_t i = 0; i < plugins.size(); i++) {
    if (typed[i]) continue;
    questions->places.push_back(i);
    questions->paths.push_back(plugins[i].path);
  }
  if (questions->paths.empty()) return;
  questions->states.assign(questions->paths.size(), TypeQuestions::State::waiting);
  questions->answers.assign(questions->paths.size(), PLUGIN_TYPE_UNKNOWN);
  questions_out = questions;
  GTask *task = g_task_new(nullptr, nullptr, take_types, nullptr);
  g_task_set_task_data(task, new std::shared_ptr<TypeQuestions>(questions), [](gpointer data) {
    delete static_cast<std::shared_ptr<TypeQuestions> *>(data);
  });
  g_task_run_in_thread(task, ask_types);
  g_object_unref(task);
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
  label_menu();
}

void plugin_setup_menu_at_start(GtkWidget *window) {
  plugin_list_available();
  label_menu();
  if (!plugins.empty()) g_signal_connect_after(window, "draw", G_CALLBACK(on_first_draw), nullptr);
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
  if (!typed[index]) {
    plugins[index].type = type_for_run(index);
    typed[index] = true;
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
