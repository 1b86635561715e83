// Start-up pieces that need no window: the per-user folder and the command line.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "main_window_callbacks.h"

namespace {

std::string home_path(const char *name) { return std::string(g_get_home_dir()) + "/" + name; }

TEST(ConfigFolder, CreatesPrivateFolderAndPluginsFolder) {
  force_config_folder();
  force_config_folder();  // existing folders are accepted
  for (const char *name : {".quillon", ".quillon/plugins"}) {
    struct stat st {};
    ASSERT_EQ(stat(home_path(name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << name;
    EXPECT_EQ(st.st_mode & 0777, 0700u) << name;
  }
}

// A ~/.quillon that is not a folder passes the first step (it exists) and stops the
// program when "plugins" cannot be made inside it.
TEST(ConfigFolderDeathTest, ExitsWith255WhenPluginsFolderCannotBeMade) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  g_autofree gchar *scratch = g_dir_make_tmp("home-XXXXXX", nullptr);
  std::string blocker = std::string(scratch) + "/.quillon";
  EXPECT_EXIT(
      {
        g_setenv("HOME", scratch, TRUE);
        std::ofstream(blocker) << "not a folder";
        force_config_folder();
      },
      ::testing::ExitedWithCode(255), "");
  g_remove(blocker.c_str());
  g_rmdir(scratch);
}

std::string run_program(const char *option, int *status) {
  const char *build = g_getenv("SUITE_BUILD_DIR");
  std::string program = std::string(build ? build : ".") + "/quillon/quillon";
  const gchar *argv[] = {program.c_str(), option, nullptr};
  gchar *out = nullptr;
  g_spawn_sync(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr,
               nullptr, &out, nullptr, status, nullptr);
  std::string result = out ? out : "";
  g_free(out);
  return result;
}

TEST(CommandLine, AnswersVersionAndHelp) {
  int status = -1;
  EXPECT_EQ(run_program("--version", &status), std::string("quillon ") + QUILLON_VERSION + "\n");
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
  std::string help = run_program("--help", &status);
  EXPECT_NE(help.find("quillon [OPTION"), std::string::npos) << help;
  EXPECT_NE(help.find("--version"), std::string::npos) << help;
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
}

}  // namespace
