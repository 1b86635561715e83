// The real editor program up to its shown window has not loaded the web engine:
// that comes with the help view module, when the first help tab is made.
#include <gtest/gtest.h>

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace {

using suite_test::poll_until;  // the program runs on its own: poll, not this main loop

// True when a shared object whose name holds `part` is mapped into process `pid`.
bool mapped(GPid pid, const std::string &part) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

TEST(ProgramStartup, WindowShownWithoutWebEngine) {
  const char *build = g_getenv("SUITE_BUILD_DIR");
  ASSERT_NE(build, nullptr);
  const std::string program = std::string(build) + "/quillon/quillon";
  ASSERT_TRUE(g_file_test(program.c_str(), G_FILE_TEST_IS_EXECUTABLE)) << program;

  const gchar *argv[] = {program.c_str(), nullptr};
  GPid pid = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar **>(argv), nullptr,
                            G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid, nullptr));
  const bool shown = poll_until([&] {
    return !suite_test::run_output(
                {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "."})
                .empty();
  });
  EXPECT_TRUE(shown);
  if (shown) {
    EXPECT_TRUE(mapped(pid, "libgtk-3"));
    EXPECT_TRUE(mapped(pid, "libscintilla"));
    EXPECT_FALSE(mapped(pid, "libwebkit2gtk"));
    EXPECT_FALSE(mapped(pid, "libjavascriptcoregtk"));
    EXPECT_FALSE(mapped(pid, "quillon-help-view"));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  g_spawn_close_pid(pid);
}

}  // namespace
