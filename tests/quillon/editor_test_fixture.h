// What the in-process tests of the editor's window share: the window made once per
// test program, small file helpers, the tabs as the `editors` list holds them, and a
// fixture that runs each test in a folder of its own with every question box and
// file chooser answered from a queue.
#ifndef QUILLON_TESTS_EDITOR_TEST_FIXTURE_H
#define QUILLON_TESTS_EDITOR_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "gui_test_util.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "preferences.h"
#include "tab.h"
#include "test_files.h"

namespace editor_test {

inline void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

inline bool file_exists(const std::string &path) {
  return g_file_test(path.c_str(), G_FILE_TEST_EXISTS);
}

// The editor's full name of a local path.
inline std::string full(const std::string &path) { return "file://" + path; }

inline Editor *tab(guint index) { return static_cast<Editor *>(g_slist_nth_data(editors, index)); }
inline guint tab_count() { return g_slist_length(editors); }

// The whole text of an editing tab, byte for byte (NUL bytes included).
inline std::string text_of(Editor *editor) {
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  const gint length = gtk_scintilla_get_length(sci);
  gint got = 0;
  g_autofree gchar *text = gtk_scintilla_get_text_range(sci, 0, length, &got);
  return std::string(text, static_cast<size_t>(got));
}

inline void set_text(Editor *editor, const std::string &text) {
  gtk_scintilla_set_text(GTK_SCINTILLA(editor->scintilla), text.c_str());
}

inline std::string title() { return gtk_window_get_title(GTK_WINDOW(main_window.window)); }
inline std::string label_markup(Editor *editor) {
  return gtk_label_get_label(GTK_LABEL(editor->label));
}

// Waits until every load and write of the tabs has completed.
inline bool settle() {
  return suite_test::iterate_until([] {
    for (GSList *item = editors; item; item = item->next)
      if (static_cast<Editor *>(item->data)->io_pending) return false;
    return true;
  });
}

// Loads the settings and builds the main window, once per test program.
inline void create_main_window_once() {
  if (!suite_test::have_display() || main_window.window) return;
  preferences_load();
  main_window_create();
  suite_test::drain_events();
}

// For test programs whose tests all work on the one window.
class MainWindowEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { create_main_window_once(); }
};

// Each test runs in a new folder (the working directory meanwhile) and starts and
// ends without tabs. Questions and choosers take the queued answers in turn; with
// none queued they are closed or cancelled. Error and message boxes take no answer. Every
// request is kept in `asked`.
class EditorFolderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { create_main_window_once(); }

  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    g_autofree gchar *made = g_dir_make_tmp("editor-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    dialogs_set_hook([this](const DialogRequest &request) {
      asked.push_back(request);
      if (request.kind == DialogKind::Error || request.kind == DialogKind::ModalError ||
          request.kind == DialogKind::Info)
        return DialogAnswer{};
      if (answers.empty()) return DialogAnswer{};
      DialogAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }

  void TearDown() override {
    settle();
    close_all_tabs();
    tab_wait_for_writes();
    after_tabs_closed();
    dialogs_set_hook({});
    suite_test::drain_events();
    if (dir.empty()) return;
    ASSERT_EQ(chdir("/"), 0);
    if (!suite_test::remove_tree(dir)) ADD_FAILURE() << "cannot remove " << dir;
  }

  // Runs once the test's tabs are closed, before the dialog hook goes.
  virtual void after_tabs_closed() {}

  std::string path(const std::string &name) const { return dir + "/" + name; }

  // The names in the test folder, sorted (temporary files of writes show up here).
  std::vector<std::string> folder_names() const {
    std::vector<std::string> names;
    g_autoptr(GDir) folder = g_dir_open(dir.c_str(), 0, nullptr);
    while (const gchar *name = folder ? g_dir_read_name(folder) : nullptr) names.emplace_back(name);
    std::sort(names.begin(), names.end());
    return names;
  }

  // Opens the file as the command line does and waits for its load.
  Editor *open(const std::string &name) {
    switch_to_file_or_open(name.c_str(), 0);
    EXPECT_TRUE(settle());
    return main_window.current_editor;
  }

  void answer(int response, std::vector<std::string> names = {}) {
    answers.push_back(DialogAnswer{response, std::move(names)});
  }

  size_t count_asked(DialogKind kind) const {
    size_t n = 0;
    for (const auto &request : asked) n += request.kind == kind;
    return n;
  }

  std::string dir;
  std::deque<DialogAnswer> answers;
  std::vector<DialogRequest> asked;
};

}  // namespace editor_test

#endif
