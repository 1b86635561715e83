// Where the editor finds its data: relative to its own executable, and in the build
// tree only when the executable lies inside one (marked by SuiteBuildTree at its top).
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <unistd.h>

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

// An installed program two folders below a folder anyone may write (a prefix in /tmp)
// or below a marker another user made must not take that folder for its build tree:
// it would run plug-ins and load modules from it.
TEST(BuildTreeMarker, IgnoredWhereAnotherUserCouldHavePlacedIt) {
  g_autofree gchar *top = g_dir_make_tmp("marker-XXXXXX", nullptr);
  ASSERT_NE(top, nullptr);
  const std::string root = top;
  const std::string marker = root + "/SuiteBuildTree";
  std::ofstream(marker) << "/src\n";
  const std::string exe_dir = make_folder(root + "/prefix/bin");
  ASSERT_EQ(g_chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(suite_build_root_for(exe_dir), root);  // the same tree, safely made

  struct Case {
    const char *what;
    mode_t folder_mode, marker_mode;
  } cases[] = {
      {"folder anyone may write, like /tmp", 01777, 0644},
      {"marker anyone may write", 0755, 0666},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(g_chmod(root.c_str(), c.folder_mode), 0);
    ASSERT_EQ(g_chmod(marker.c_str(), c.marker_mode), 0);
    EXPECT_EQ(suite_build_root_for(exe_dir), "") << c.what;
  }
  ASSERT_EQ(g_chmod(root.c_str(), 0755), 0);
  ASSERT_EQ(g_chmod(marker.c_str(), 0644), 0);
  // A marker of another user: only the superuser can give a file away to show it.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(marker.c_str(), 65534, 65534), 0);
    EXPECT_EQ(suite_build_root_for(exe_dir), "") << "marker of another user";
    ASSERT_EQ(chown(marker.c_str(), 0, 0), 0);
    ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
    EXPECT_EQ(suite_build_root_for(exe_dir), "") << "folder of another user";
    ASSERT_EQ(chown(root.c_str(), 0, 0), 0);
  }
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
