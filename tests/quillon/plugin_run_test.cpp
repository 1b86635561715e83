// Plug-ins as the editor finds, lists and runs them: small shell scripts written
// into the user's plug-in folder and into a stand-in system folder
// ($QUILLON_PLUGIN_DIR), then the menu and the run on the current tab.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "editor_test_fixture.h"
#include "plugin.h"

namespace {

using namespace editor_test;

// Collects what the code under test prints on standard output.
class StdoutCapture {
 public:
  StdoutCapture() {
    fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    g_autofree gchar *name = g_build_filename(g_get_tmp_dir(), "stdout-XXXXXX", nullptr);
    fd_ = g_mkstemp(name);
    path_ = name;
    dup2(fd_, STDOUT_FILENO);
  }
  ~StdoutCapture() { restore(); }
  std::string text() {
    restore();
    return read_file(path_);
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    close(fd_);
    saved_ = -1;
  }
  int saved_ = -1;
  int fd_ = -1;
  std::string path_;
};

class PluginTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    user_folder = std::string(g_get_home_dir()) + "/.quillon/plugins";
    ASSERT_EQ(0, g_mkdir_with_parents(user_folder.c_str(), 0700));
    clear_folder(user_folder);
    system_folder = path("system-plugins");
    ASSERT_EQ(0, g_mkdir_with_parents(system_folder.c_str(), 0700));
    g_setenv("QUILLON_PLUGIN_DIR", system_folder.c_str(), TRUE);
    DEBUG_MODE = 0;
  }
  void TearDown() override {
    clear_folder(user_folder);
    g_unsetenv("QUILLON_PLUGIN_DIR");
    DEBUG_MODE = 0;
    EditorFolderTest::TearDown();
  }

  static void clear_folder(const std::string &folder) {
    g_autofree gchar *command = g_strdup_printf("rm -rf '%s'/*", folder.c_str());
    ASSERT_EQ(0, system(command));
  }

  // A plug-in script: answers `type` to "-type", otherwise runs `body` (sh).
  static void script(const std::string &folder, const std::string &name, const std::string &type,
                     const std::string &body) {
    const std::string file = folder + "/" + name;
    write_file(file, "#!/bin/sh\nif [ \"$1\" = -type ]; then printf '%s' '" + type +
                         "'; exit 0; fi\n" + body + "\n");
    chmod(file.c_str(), 0755);
  }

  void plugin(const std::string &name, const std::string &type, const std::string &body) {
    script(user_folder, name, type, body);
  }

  // Rediscovers the plug-ins and runs the one called `name`.
  void run(const std::string &name) {
    plugin_setup_menu();
    const auto &list = plugin_list();
    for (size_t i = 0; i < list.size(); i++)
      if (list[i].name == name) {
        run_plugin(nullptr, GINT_TO_POINTER(static_cast<gint>(i)));
        suite_test::drain_events();
        return;
      }
    ADD_FAILURE() << "no plug-in " << name;
  }

  Editor *untitled_with(const std::string &text, gint select_from, gint select_to) {
    on_new1_activate(nullptr, nullptr);
    Editor *editor = main_window.current_editor;
    set_text(editor, text);
    gtk_scintilla_set_selection_start(GTK_SCINTILLA(editor->scintilla), select_from);
    gtk_scintilla_set_selection_end(GTK_SCINTILLA(editor->scintilla), select_to);
    return editor;
  }

  std::vector<DialogRequest> infos() const {
    std::vector<DialogRequest> found;
    for (const auto &request : asked)
      if (request.kind == DialogKind::Info) found.push_back(request);
    return found;
  }

  std::string user_folder, system_folder;
};

TEST_F(PluginTest, ResultKeywordsActOnTheCurrentTab) {
  const struct {
    const char *output;      // what the plug-in prints (printf format)
    const char *text_after;  // the tab's text afterwards ("abc def", "def" selected, caret at 7)
    const char *message;     // the information box's text, or nullptr for none
  } cases[] = {
      {"INSERT\\nXY", "abc XYdef", nullptr},
      {"REPLACE\\nx", "abc x", nullptr},
      {"replace\\nlower", "abc lower", nullptr},
      {"MESSAGE\\nhello there", "abc def", "hello there"},
      {"message\\nlower case", "abc def", "lower case"},
      {"INSERT", "abc def", nullptr},   // no line feed: nothing
      {"REPLACE", "abc def", nullptr},
      {"MESSAGE", "abc def", nullptr},
      {"", "abc def", nullptr},
      {"UNKNOWN\\nxx", "abc def", nullptr},
  };
  for (const auto &c : cases) {
    asked.clear();
    plugin("answer", "SELECTION", std::string("printf '") + c.output + "'");
    Editor *editor = untitled_with("abc def", 4, 7);
    gtk_scintilla_set_current_pos(GTK_SCINTILLA(editor->scintilla), 4);
    gtk_scintilla_set_anchor(GTK_SCINTILLA(editor->scintilla), 7);
    run("answer");
    EXPECT_EQ(c.text_after, text_of(editor)) << c.output;
    const auto shown = infos();
    if (c.message) {
      ASSERT_EQ(1u, shown.size()) << c.output;
      EXPECT_EQ("answer", shown[0].title);
      EXPECT_EQ(c.message, shown[0].text);
    } else {
      EXPECT_TRUE(shown.empty()) << c.output;
    }
    close_all_tabs();
  }
}

TEST_F(PluginTest, EachTypeGetsItsArgumentAsOneVectorElement) {
  const std::string file = path("some file.php");
  write_file(file, "<?php\n");
  const struct {
    const char *type;
    std::string expected;
  } cases[] = {
      {"SELECTION", "say \"hi\" 'there'  x"},
      {"", "say \"hi\" 'there'  x"},  // an empty answer means SELECTION
      {"FNAME", file},
      {"NO-INPUT", ""},
      {"DEBUG\n", ""},
      {"something", ""},
  };
  for (const auto &c : cases) {
    asked.clear();
    plugin("echo", c.type, "printf 'MESSAGE\\n%s[%s]' \"$#\" \"$1\"");
    Editor *editor = open(file);
    ASSERT_NE(nullptr, editor);
    set_text(editor, "say \"hi\" 'there'  x\nmore");
    gtk_scintilla_set_selection_start(GTK_SCINTILLA(editor->scintilla), 0);
    gtk_scintilla_set_selection_end(GTK_SCINTILLA(editor->scintilla), 19);
    run("echo");
    const auto shown = infos();
    ASSERT_EQ(1u, shown.size()) << c.type;
    EXPECT_EQ("1[" + c.expected + "]", shown[0].text) << c.type;
    gtk_scintilla_set_save_point(GTK_SCINTILLA(editor->scintilla));
    close_all_tabs();
  }
}

// A plug-in that reads its standard input must not wait on the editor's (a
// terminal, or a pipe that never closes): it reads /dev/null, at the type query
// and when run.
TEST_F(PluginTest, StandardInputIsDevNull) {
  // The editor's own standard input holds text: a plug-in that inherited it would
  // read that text instead of nothing.
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  ASSERT_EQ(6, write(fds[1], "leaked", 6));
  close(fds[1]);
  const int saved = dup(STDIN_FILENO);
  dup2(fds[0], STDIN_FILENO);
  close(fds[0]);
  // At the type query the plug-in answers what it read (nothing gives SELECTION);
  // when run it shows where its input comes from and what it read.
  const std::string file = user_folder + "/reader";
  write_file(file,
             "#!/bin/sh\ninput=$(cat)\nif [ \"$1\" = -type ]; then printf '%s' \"$input\"; exit 0; fi\n"
             "printf 'MESSAGE\\n%s[%s]' \"$(readlink /proc/self/fd/0)\" \"$input\"\n");
  chmod(file.c_str(), 0755);
  untitled_with("", 0, 0);
  run("reader");
  dup2(saved, STDIN_FILENO);
  close(saved);
  ASSERT_EQ(1u, plugin_list().size());
  EXPECT_EQ(PLUGIN_TYPE_SELECTION, plugin_list()[0].type);
  const auto shown = infos();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("/dev/null[]", shown[0].text);
}

TEST_F(PluginTest, OpenNamesTheFileExactlyAsPrinted) {
  const std::string file = path("target.php");
  write_file(file, "<?php echo 1;\n");
  on_new1_activate(nullptr, nullptr);

  plugin("opener", "NO-INPUT", "printf 'OPEN\\n%s' '" + file + "'");
  run("opener");
  ASSERT_TRUE(settle());
  EXPECT_EQ(full(file), main_window.current_editor->file_fullname->str);
  EXPECT_EQ("<?php echo 1;\n", text_of(main_window.current_editor));

  // A trailing line feed is part of the name: that file does not exist, so the
  // editor asks whether to create it (and is told no).
  close_all_tabs();
  on_new1_activate(nullptr, nullptr);
  asked.clear();
  plugin("opener", "NO-INPUT", "printf 'OPEN\\n%s\\n' '" + file + "'");
  run("opener");
  ASSERT_TRUE(settle());
  EXPECT_EQ(1u, tab_count());
  ASSERT_EQ(1u, count_asked(DialogKind::Question));
  EXPECT_NE(std::string::npos, asked.back().text.find(file + "\n"));
}

TEST_F(PluginTest, DebugAnswerSwitchesDebugOutputOn) {
  on_new1_activate(nullptr, nullptr);
  plugin("debugger", "DEBUG", "printf 'DEBUG'");
  StdoutCapture out;
  run("debugger");
  const std::string printed = out.text();
  EXPECT_EQ(1, DEBUG_MODE);
  EXPECT_NE(std::string::npos, printed.find("Quillon Debug Output")) << printed;

  // With debug output on, OPEN says what it opens first.
  const std::string file = path("a.txt");
  write_file(file, "x");
  plugin("opener", "NO-INPUT", "printf 'OPEN\\n%s' '" + file + "'");
  StdoutCapture out2;
  run("opener");
  settle();
  EXPECT_NE(std::string::npos,
            out2.text().find("DEBUG: main_window:plugin_exec: Opening file :date: " + file + "\n"));
}

TEST_F(PluginTest, DiscoveryOrderNamesAndTypes) {
  plugin("same", "FNAME", "true");
  script(system_folder, "same", "NO-INPUT", "true");
  plugin("b-user", "SELECTION", "true");
  script(system_folder, "a-system", "DEBUG", "true");
  // A plain text file cannot be started: listed with type 0 after the message.
  write_file(system_folder + "/notes.txt", "just text\n");
  chmod((system_folder + "/notes.txt").c_str(), 0644);

  StdoutCapture out;
  plugin_setup_menu();
  const std::string printed = out.text();
  const auto &list = plugin_list();
  ASSERT_EQ(5u, list.size());
  const struct {
    std::string name, path;
    PluginType type;
  } expected[] = {
      {"a-system", system_folder + "/a-system", PLUGIN_TYPE_DEBUG},
      {"b-user", user_folder + "/b-user", PLUGIN_TYPE_SELECTION},
      {"notes.txt", system_folder + "/notes.txt", PLUGIN_TYPE_UNKNOWN},
      {"same", system_folder + "/same", PLUGIN_TYPE_NO_INPUT},  // the later folder's first
      {"same", user_folder + "/same", PLUGIN_TYPE_FNAME},
  };
  for (size_t i = 0; i < list.size(); i++) {
    EXPECT_EQ(expected[i].name, list[i].name) << i;
    EXPECT_EQ(expected[i].path, list[i].path) << i;
    EXPECT_EQ(expected[i].type, list[i].type) << i;
  }
  EXPECT_NE(std::string::npos,
            printed.find("Spawning " + system_folder + "/notes.txt gave error ")) << printed;

  // Running it again says the same and does nothing.
  Editor *editor = untitled_with("keep", 0, 4);
  StdoutCapture again;
  run_plugin(nullptr, GINT_TO_POINTER(2));
  EXPECT_NE(std::string::npos, again.text().find("Spawning " + system_folder + "/notes.txt"));
  EXPECT_EQ("keep", text_of(editor));
}

TEST_F(PluginTest, MenuListsTheFirstThirtyByName) {
  for (int i = 30; i >= 0; i--) {
    g_autofree gchar *name = g_strdup_printf("plug_%02d", i);
    script(system_folder, name, "NO-INPUT", "true");
  }
  plugin_setup_menu();
  ASSERT_EQ(31u, plugin_list().size());
  EXPECT_TRUE(gtk_widget_get_visible(main_window_plugins_menu()));
  for (int i = 0; i < MAIN_WINDOW_PLUGIN_ITEMS; i++) {
    GtkWidget *item = main_window_plugin_item(i);
    g_autofree gchar *name = g_strdup_printf("plug_%02d", i);
    EXPECT_TRUE(gtk_widget_get_visible(item)) << i;
    // Shown as the file name, underscores and all.
    EXPECT_STREQ(name, gtk_menu_item_get_label(GTK_MENU_ITEM(item)));
    EXPECT_FALSE(gtk_menu_item_get_use_underline(GTK_MENU_ITEM(item)));
  }

  // Fewer plug-ins: the entries beyond them are hidden; none: the menu is hidden.
  clear_folder(system_folder);
  script(system_folder, "only", "NO-INPUT", "true");
  plugin_setup_menu();
  EXPECT_TRUE(gtk_widget_get_visible(main_window_plugin_item(0)));
  EXPECT_FALSE(gtk_widget_get_visible(main_window_plugin_item(1)));
  clear_folder(system_folder);
  plugin_setup_menu();
  EXPECT_TRUE(plugin_list().empty());
  EXPECT_FALSE(gtk_widget_get_visible(main_window_plugins_menu()));
}

// At start the menu is labelled without asking the plug-ins anything; they are
// asked once each after the window has been drawn, and one run before its answer
// came is asked first.
TEST_F(PluginTest, AtStartTypesAreAskedAfterTheWindowIsDrawn) {
  const std::string asked = path("asked");
  auto logging = [&](const std::string &name, const std::string &type, const std::string &body) {
    const std::string file = user_folder + "/" + name;
    write_file(file, "#!/bin/sh\nif [ \"$1\" = -type ]; then echo " + name + " >> '" + asked +
                         "'; printf '%s' '" + type + "'; exit 0; fi\n" + body + "\n");
    chmod(file.c_str(), 0755);
  };
  logging("a-selection", "SELECTION", "printf 'MESSAGE\\n[%s]' \"$1\"");
  logging("b-name", "FNAME", "true");
  logging("c-none", "NO-INPUT", "true");
  untitled_with("pick this", 5, 9);
  suite_test::drain_events();

  plugin_setup_menu_at_start(main_window.window);
  ASSERT_EQ(3u, plugin_list().size());
  EXPECT_FALSE(file_exists(asked));
  for (size_t i = 0; i < 3; i++) EXPECT_FALSE(plugin_has_type(i)) << i;
  EXPECT_TRUE(gtk_widget_get_visible(main_window_plugins_menu()));
  EXPECT_STREQ("b-name", gtk_menu_item_get_label(GTK_MENU_ITEM(main_window_plugin_item(1))));

  // Run before the window was drawn again: asked first, given the selection.
  run_plugin(nullptr, GINT_TO_POINTER(0));
  ASSERT_EQ(1u, infos().size());
  EXPECT_EQ("[this]", infos()[0].text);
  EXPECT_TRUE(plugin_has_type(0));

  gtk_widget_queue_draw(main_window.window);
  ASSERT_TRUE(suite_test::iterate_until(
      [] { return plugin_has_type(0) && plugin_has_type(1) && plugin_has_type(2); }));
  const PluginType expected[] = {PLUGIN_TYPE_SELECTION, PLUGIN_TYPE_FNAME, PLUGIN_TYPE_NO_INPUT};
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(expected[i], plugin_list()[i].type) << i;
  EXPECT_EQ("a-selection\nb-name\nc-none\n", read_file(asked));
}

// Plug-ins run while the worker is asking the types are still asked once each: one
// the worker has answered (its answer not yet taken on the main loop) and one it is
// asking right now take the worker's answer; one it has not reached is asked by the
// run, and the worker leaves it out.
TEST_F(PluginTest, RunWhileTypesAreAskedAsksEachOnce) {
  const std::string asked = path("asked"), release = path("release");
  auto logging = [&](const std::string &name, const std::string &type, bool held) {
    // A held plug-in answers only once `release` exists (for at most 10 s).
    const std::string hold =
        held ? "n=0; while [ ! -e '" + release + "' ] && [ $n -lt 1000 ]; do sleep 0.01; n=$((n+1)); done; "
             : "";
    const std::string file = user_folder + "/" + name;
    write_file(file, "#!/bin/sh\nif [ \"$1\" = -type ]; then echo " + name + " >> '" + asked +
                         "'; " + hold + "printf '%s' '" + type + "'; exit 0; fi\n" +
                         "printf 'MESSAGE\\n" + name + "[%s]' \"$1\"\n");
    chmod(file.c_str(), 0755);
  };
  logging("a-selection", "SELECTION", false);
  logging("b-selection", "SELECTION", true);
  logging("c-selection", "SELECTION", false);
  untitled_with("pick this", 5, 9);
  suite_test::drain_events();

  plugin_setup_menu_at_start(main_window.window);
  plugin_query_types_later();
  // The main loop does not run while the worker asks, so no answer is taken yet.
  ASSERT_TRUE(suite_test::poll_until([&] { return read_file(asked) == "a-selection\nb-selection\n"; }))
      << read_file(asked);
  for (size_t i = 0; i < 3; i++) EXPECT_FALSE(plugin_has_type(i)) << i;

  run_plugin(nullptr, GINT_TO_POINTER(0));  // answered by the worker
  run_plugin(nullptr, GINT_TO_POINTER(2));  // not reached by the worker
  write_file(release, "");
  run_plugin(nullptr, GINT_TO_POINTER(1));  // being asked by the worker
  const auto shown = infos();
  ASSERT_EQ(3u, shown.size());
  EXPECT_EQ("a-selection[this]", shown[0].text);
  EXPECT_EQ("c-selection[this]", shown[1].text);
  EXPECT_EQ("b-selection[this]", shown[2].text);

  // Once the worker's answers are taken, nobody asked anything twice.
  ASSERT_TRUE(suite_test::iterate_until(
      [] { return plugin_has_type(0) && plugin_has_type(1) && plugin_has_type(2); }));
  suite_test::drain_events();
  EXPECT_EQ("a-selection\nb-selection\nc-selection\n", read_file(asked));
  for (size_t i = 0; i < 3; i++) EXPECT_EQ(PLUGIN_TYPE_SELECTION, plugin_list()[i].type) << i;
}

TEST_F(PluginTest, NoTabOrNoPluginDoesNothing) {
  plugin("writer", "NO-INPUT", "printf ran > '" + path("ran") + "'; printf 'INSERT\\nx'");
  plugin_setup_menu();
  close_all_tabs();
  ASSERT_EQ(nullptr, main_window.current_editor);
  run_plugin(nullptr, GINT_TO_POINTER(0));
  EXPECT_FALSE(file_exists(path("ran")));

  Editor *editor = untitled_with("", 0, 0);
  StdoutCapture out;
  run_plugin(nullptr, GINT_TO_POINTER(7));
  EXPECT_EQ("Plugin is null!\n", out.text());
  EXPECT_EQ("", text_of(editor));
}

TEST_F(PluginTest, ShippedPlugins) {
  g_unsetenv("QUILLON_PLUGIN_DIR");
  const std::vector<std::string> folders = plugin_folders();
  ASSERT_FALSE(folders.empty());
  EXPECT_EQ(user_folder + "/", folders[0]);

  // Sorting the selected lines; a selection without a final line break keeps it so.
  const struct {
    const char *text;
    gint from, to;
    const char *after;
  } sorts[] = {
      {"keep\npear\napple\nfig\nlast", 5, 19, "keep\napple\nfig\npear\nlast"},
      {"b\nc\na\n", 0, 6, "a\nb\nc\n"},
      {"zeta alpha", 0, 10, "zeta alpha"},
  };
  for (const auto &c : sorts) {
    Editor *editor = untitled_with(c.text, c.from, c.to);
    run("sort-lines");
    EXPECT_EQ(c.after, text_of(editor)) << c.text;
    close_all_tabs();
  }

  // The file statistics of the saved file.
  const std::string file = path("count.txt");
  write_file(file, "one two\nthree\nfour five six");
  open(file);
  asked.clear();
  run("file-statistics");
  auto shown = infos();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("file-statistics", shown[0].title);
  EXPECT_EQ(file + "\n\nLines: 3\nWords: 6\nBytes: 27", shown[0].text);

  // An untitled tab has no file to count.
  on_new1_activate(nullptr, nullptr);
  asked.clear();
  run("file-statistics");
  shown = infos();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ("This file has not been saved on this computer yet.", shown[0].text);
}

}  // namespace
