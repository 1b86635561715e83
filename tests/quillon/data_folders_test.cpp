// Where the editor finds its data: relative to its own executable, and in the build
// tree only when the executable lies inside one (marked by SuiteBuildTree at its top).
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <fstream>
#include <string>

#include "data_folders.h"
#include "suite_paths.h"

namespace {

std::string make_folder(const std::string &path) {
  g_mkdir_with_parents(path.c_str(), 0755);
  return path;
}

TEST(BuildTreeMarker, FoundOneOrTwoFoldersUpOnly) {
  g_autofree gchar *top = g_dir_make_tmp("marker-XXXXXX", nullptr);
  ASSERT_NE(top, nullptr);
  const std::string root = top;
  std::ofstream(root + "/SuiteBuildTree") << "/src\n";
  struct Case {
    const char *exe_dir;
    std::string expected;
  } cases[] = {
      {"/quillon", root},               // build/quillon/quillon
      {"/tests/quillon", root},         // build/tests/quillon/<test>
      {"/stage/usr/bin", ""},           // an install inside the tree: three folders up
      {"", ""},                         // the marker's own folder is no program folder
  };
  for (const Case &c : cases) {
    const std::string dir = make_folder(root + c.exe_dir);
    EXPECT_EQ(suite_build_root_for(dir), c.expected) << c.exe_dir;
  }
  EXPECT_EQ(suite_build_root_for("/"), "");
  EXPECT_EQ(suite_build_root_for(""), "");
}

// This test program runs from the build tree: its prefix first, then the tree.
TEST(DataFolders, InstalledPrefixThenBuildTree) {
  const std::string build = suite_build_root();
  ASSERT_FALSE(build.empty()) << "the test program is not inside a build tree";
  EXPECT_EQ(quillon_data_folders(),
            (std::vector<std::string>{suite_installed_datadir() + "/quillon", build + "/data/quillon"}));
  EXPECT_EQ(quillon_pixmap_folders(),
            (std::vector<std::string>{suite_installed_datadir() + "/pixmaps", build + "/data/pixmaps"}));
  // The installed folders hang off the folder above the executable's, as a plain path.
  EXPECT_EQ(suite_installed_datadir(), build + "/tests/share");
  EXPECT_EQ(suite_locale_dir(), build + "/locale");
  EXPECT_FALSE(suite_source_root().empty());
  EXPECT_TRUE(g_file_test((suite_source_root() + "/po/quillon/quillon.pot").c_str(), G_FILE_TEST_IS_REGULAR));
}

}  // namespace
