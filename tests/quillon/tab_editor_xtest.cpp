// The real editor program driven by xdotool on a virtual X server of its own:
// start it with a file (after "--"), type, save with Ctrl+S, quit with Ctrl+Q, and find the file
// and the configuration written.
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "preferences.h"
#include "test_files.h"

namespace {

using suite_test::poll_until;  // the program runs on its own: poll, not this main loop
using suite_test::read_file;

// Runs xdotool with the arguments; returns its standard output without the line end.
std::string xdotool(std::vector<std::string> args) {
  // The vector is the function's own copy, so the program name can be put in front without
  // touching the caller's list.
  args.insert(args.begin(), "xdotool");
  return suite_test::run_output(std::move(args));
}

// key -> value of every "section/key" of an INI file.
std::map<std::string, std::string> read_ini(const std::string &path) {
  std::map<std::string, std::string> keys;
  std::istringstream in(read_file(path));
  std::string line, section;
  while (std::getline(in, line)) {
    // The length test comes first because front and back need a non-empty line. "[defaults]" loses
    // its brackets and becomes the section for the keys after it.
    if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
      section = line.substr(1, line.size() - 2);
    } else if (auto eq = line.find('='); eq != std::string::npos) {
      // The first equals sign splits the line, so later ones stay in the value. A key that occurs
      // twice keeps its last value.
      keys[section + "/" + line.substr(0, eq)] = line.substr(eq + 1);
    }
  }
  return keys;
}

TEST(EditorProgram, TypeSaveAndQuitWritesFileAndConfiguration) {
  const char *build = g_getenv("SUITE_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  std::string program = std::string(build) + "/quillon/quillon";
  ASSERT_TRUE(g_file_test(program.c_str(), G_FILE_TEST_IS_EXECUTABLE)) << program;

  g_autofree gchar *dir = g_dir_make_tmp("editor-XXXXXX", nullptr);
  std::string file = std::string(dir) + "/e2e.txt";
  {
    std::ofstream out(file);
    out << "first line\n";
  }
  // "--" ends the options; it is not a file name.
  std::vector<std::string> args = {program, "--", file};
  // These pointers refer to the strings in args, which therefore must stay alive and unchanged
  // until the program has been spawned. The list ends with a null pointer, as the call requires.
  std::vector<gchar *> argv;
  for (auto &arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  GPid pid = 0;
  // GLib is told not to reap the child, because the waitpid below needs its exit status.
  ASSERT_TRUE(g_spawn_async(dir, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr,
                            &pid, nullptr));

  std::string window;
  ASSERT_TRUE(poll_until([&] {
    // The name is a regular expression: the dot is escaped, and the anchors keep a title with
    // "(amended)" from matching.
    window = xdotool({"search", "--name", "^e2e\\.txt - Quillon$"});
    return !window.empty();
  })) << "no window titled \"e2e.txt - Quillon\"";
  // The search prints one window per line; the first is used from here on.
  window = window.substr(0, window.find('\n'));
  // The keys below are sent without naming a window and go to the focused one, so the focus has to
  // have arrived first.
  xdotool({"windowfocus", "--sync", window});

  xdotool({"type", "--delay", "20", "typed "});
  // The changed title proves that typing has reached the editor; it is awaited before the save is
  // asked for.
  EXPECT_TRUE(poll_until([&] {
    return xdotool({"getwindowname", window}) == "e2e.txt (amended) - Quillon";
  })) << xdotool({"getwindowname", window});

  xdotool({"key", "ctrl+s"});
  // The title loses its "(amended)" only when the write has completed, so the file can be read
  // right after this wait.
  EXPECT_TRUE(poll_until([&] { return xdotool({"getwindowname", window}) == "e2e.txt - Quillon"; }))
      << xdotool({"getwindowname", window});
  EXPECT_EQ(read_file(file), "typed first line\n");

  xdotool({"key", "ctrl+q"});
  int status = -1;
  // WNOHANG lets the poll give up on an editor that hangs, where a blocking wait would hang the
  // test with it.
  ASSERT_TRUE(poll_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }))
      << "the editor did not quit";
  g_spawn_close_pid(pid);
  // The exit code means something only after a normal exit, so an end by a signal is told apart
  // first.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string config = std::string(g_get_home_dir()) + "/.gnome2/Quillon";
  auto keys = read_ini(config);
  ASSERT_FALSE(keys.empty()) << config << " not written";
  std::vector<std::string> expected = {
      "default_style/selection",        "default_style/bookmark",
      "defaults/indentationsize",       "defaults/tabsize",
      "defaults/showindentationguides", "defaults/showfolding",
      "defaults/edgemode",              "defaults/edgecolumn",
      "defaults/edgecolour",            "defaults/auto_complete_delay",
      "defaults/calltip_delay",         "defaults/linewrapping",
      "defaults/php_file_extensions",   "defaults/save_session",
      "defaults/use_tabs_instead_spaces", "defaults/single_instance_only",
      "locations/php_binary",           "locations/shared_source",
      "main_window/x",                  "main_window/y",
      "main_window/width",              "main_window/height",
  };
  // The sections come from the program's own table, so a style element added there is expected
  // here with its six keys.
  for (const auto &element : preferences_style_elements)
    for (const char *key : {"font", "fore", "back", "size", "bold", "italic"})
      expected.push_back(std::string(element.section) + "/" + key);
  // The lookup uses count, since indexing would insert the missing key; each absent key is
  // reported, not just the first.
  for (const auto &key : expected) EXPECT_TRUE(keys.count(key)) << "missing key " << key;
  EXPECT_EQ(keys["defaults/tabsize"], "4");
  EXPECT_EQ(keys["defaults/php_file_extensions"], "php,inc,phtml,php3,xml,htm,html");
  // The folder is stored as a URI with a closing slash, although the file was given as a plain
  // path.
  EXPECT_EQ(keys["general/last_opened_folder"], "file://" + std::string(dir) + "/");

  EXPECT_TRUE(suite_test::remove_tree(dir));
}

}  // namespace
