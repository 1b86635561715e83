// The name functions of the document tabs: path resolution, full names, folders,
// local names and the language tests by extension.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "paths.h"
#include "preferences.h"
#include "tab.h"

namespace {

// Runs tables of names through each function and compares the strings or null results with the
// expected ones, printing the name when a row fails. Bases and current folders are passed in as
// arguments, so no row depends on the directory the tests run in. Path resolution writes into the
// caller's buffer and reports failure by a null result and errno, while the full-name functions
// hand back memory that the tests free. The language tests share state: they set the extension
// list in the global preferences before asking.
struct Rel2AbsCase {
  const char *path;
  const char *base;
  const char *expected;
};

// A trailing slash on the path is kept, so "../" gives "/home/u/", while "." drops the one on the
// base unless the base is the root. Surplus ".." steps stop at the root: four of them against the
// three folders of "/home/u/src" leave "/x".
TEST(Rel2Abs, ResolvesAgainstBase) {
  const Rel2AbsCase cases[] = {
      {"a.php", "/home/u/src", "/home/u/src/a.php"},
      {"../lib/b.inc", "/home/u/src", "/home/u/lib/b.inc"},
      {"./", "/home/u/src", "/home/u/src/"},
      {".", "/home/u/src", "/home/u/src"},
      {"..", "/home/u/src", "/home/u"},
      {"../..", "/home/u/src", "/home"},
      {"./a.php", "/home/u/src", "/home/u/src/a.php"},
      {"a.php", "/home/u/src/", "/home/u/src/a.php"},
      {".hidden", "/home/u/src", "/home/u/src/.hidden"},
      {"../../../../x", "/home/u/src", "/x"},
      {"..", "/", "/"},
      {"a", "/", "/a"},
      {"/etc/passwd", "/home/u/src", "/etc/passwd"},
      {"../", "/home/u/src", "/home/u/"},
      {".", "/home/u/src/", "/home/u/src"},
      {"./", "/home/u/src/", "/home/u/src/"},
      {".", "/", "/"},
      {"./", "/", "/"},
  };
  for (const auto &c : cases) {
    char buffer[256];
    const char *result = g_rel2abs(c.path, c.base, buffer, sizeof buffer);
    ASSERT_NE(result, nullptr) << c.path << " against " << c.base;
    EXPECT_STREQ(result, c.expected) << c.path << " against " << c.base;
  }
}

TEST(Rel2Abs, RejectsRelativeBaseAndZeroSize) {
  char buffer[64];
  errno = 0;
  EXPECT_EQ(g_rel2abs("a.php", "home/u", buffer, sizeof buffer), nullptr);
  EXPECT_EQ(errno, EINVAL);
  // Cleared again, because the EINVAL left by the first call would otherwise satisfy the second
  // check.
  errno = 0;
  EXPECT_EQ(g_rel2abs("a.php", "/home/u", buffer, 0), nullptr);
  EXPECT_EQ(errno, EINVAL);
}

// A result of exactly `size` characters leaves no room for the null: ERANGE.
TEST(Rel2Abs, ReportsRangeErrorAtExactlySize) {
  struct Case {
    const char *path;
    const char *base;
    const char *expected;
  } cases[] = {
      {"a.php", "/home/u/src", "/home/u/src/a.php"},
      {"/abs/file", "/home/u", "/abs/file"},
      {"./", "/home/u/src", "/home/u/src/"},
      {"..", "/home/u/src", "/home/u"},
      {".", "/home/u/src/", "/home/u/src"},
  };
  for (const auto &c : cases) {
    size_t length = strlen(c.expected);
    // Filled with 'x' so that a missing terminator shows up in the comparison. For "/home/u" the
    // length is 7: size 7 must fail and size 8 must succeed. The base of that row, "/home/u/src",
    // has 11 characters and does not fit in 8 bytes, so the size limit applies to the result and
    // not to the base.
    std::string buffer(length + 1, 'x');
    errno = 0;
    EXPECT_EQ(g_rel2abs(c.path, c.base, &buffer[0], length), nullptr) << c.path;
    EXPECT_EQ(errno, ERANGE) << c.path;
    EXPECT_STREQ(g_rel2abs(c.path, c.base, &buffer[0], length + 1), c.expected) << c.path;
  }
  char one[1];
  errno = 0;
  EXPECT_EQ(g_rel2abs("a", "/home", one, 1), nullptr);
  EXPECT_EQ(errno, ERANGE);
}

TEST(FullNames, ConvertToFull) {
  struct Case {
    const char *name;
    const char *expected;
  } cases[] = {
      {"a.php", "file:///work/a.php"},
      {"../b.css", "file:///b.css"},
      {"/srv/www/index.php", "file:///srv/www/index.php"},
      {"file:///x/y.php", "file:///x/y.php"},
      {"sftp://host/dir/z.php", "sftp://host/dir/z.php"},
  };
  for (const auto &c : cases) {
    // The result is freed with g_free in each round, so even a name that comes back unchanged,
    // such as the sftp one, has to be a fresh allocation.
    g_autofree gchar *full = convert_to_full_in(c.name, "/work");
    EXPECT_STREQ(full, c.expected) << c.name;
  }
}

// A folder ends in a slash and keeps the form of its name, URI or plain path; a bare name gets the
// current folder. The dirname has no final slash and is null for a bare name.
TEST(FullNames, FolderAndDirname) {
  struct Case {
    const char *name;
    const char *folder;
  } cases[] = {
      {"file:///home/u/a.php", "file:///home/u/"},
      {"/a.php", "/"},
      {"a.php", "/cwd/"},
      {"Untitled", "/cwd/"},
  };
  for (const auto &c : cases) {
    GString *folder = get_folder_in(c.name, "/cwd");
    EXPECT_STREQ(folder->str, c.folder) << c.name;
    g_string_free(folder, TRUE);
  }
  g_autofree gchar *dirname = get_gnome_vfs_dirname("file:///home/u/a.php");
  EXPECT_STREQ(dirname, "file:///home/u");
  EXPECT_EQ(get_gnome_vfs_dirname("a.php"), nullptr);

  // An array and not a pointer to a literal, since str_replace changes the characters in place.
  gchar text[] = "a b c";
  str_replace(text, ' ', '_');
  EXPECT_STREQ(text, "a_b_c");
}

TEST(FullNames, LocalNames) {
  struct Case {
    const char *name;
    const char *local;  // nullptr: not local
  } cases[] = {
      {"file:///home/u/a.php", "/home/u/a.php"},
      {"FILE:///home/u/a.php", "/home/u/a.php"},
      {"/home/u/a.php", "/home/u/a.php"},
      {"sftp://host/a.php", nullptr},
      {"http://host/a.php", nullptr},
      {"fil", "fil"},  // compared over its own length only
  };
  for (const auto &c : cases) {
    g_autofree gchar *local = name_to_local_path(c.name);
    if (c.local)
      EXPECT_STREQ(local, c.local) << c.name;
    else
      EXPECT_EQ(local, nullptr) << c.name;
  }
  // Chooser URIs are escaped; the editor's local names are not.
  g_autofree gchar *name = name_from_uri("file:///home/u/my%20file%25.php");
  EXPECT_STREQ(name, "file:///home/u/my file%.php");
  // The name holds a bare "%", which is no valid URI escape, so it has to be taken as an unescaped
  // path; decoding it a second time would break such names.
  g_autoptr(GFile) file = name_to_gfile("file:///home/u/my file%.php");
  g_autofree gchar *path = g_file_get_path(file);
  EXPECT_STREQ(path, "/home/u/my file%.php");
}

enum Language { NONE, PHP, CSS, CXX, PERL, PYTHON, SQL };

// The first test that accepts the name decides, so an extension in the PHP list counts as PHP even
// if a later test would take it too.
Language language_of(const char *name) {
  if (is_php_file(name)) return PHP;
  if (is_css_file(name)) return CSS;
  if (is_cxx_file(name)) return CXX;
  if (is_perl_file(name)) return PERL;
  if (is_python_file(name)) return PYTHON;
  if (is_sql_file(name)) return SQL;
  return NONE;
}

// Matching is case-sensitive and looks at the last extension only: "archive.php.bak" is no PHP
// file, and the dot in the folder "lib.d" gives "Makefile" no extension.
TEST(Language, ByExtension) {
  preferences.php_file_extensions = "php,inc,phtml,php3,xml,htm,html";
  struct Case {
    const char *name;
    Language language;
  } cases[] = {
      {"file:///w/index.php", PHP},  {"file:///w/lib.inc", PHP},    {"file:///w/page.html", PHP},
      {"file:///w/INDEX.PHP", NONE}, {"file:///w/style.css", CSS},  {"file:///w/main.c", CXX},
      {"file:///w/main.h", CXX},     {"file:///w/main.cxx", CXX},   {"file:///w/main.cpp", NONE},
      {"file:///w/Mod.pm", NONE},    {"file:///w/run.pl", PERL},    {"file:///w/run.py", PYTHON},
      {"file:///w/db.sql", SQL},     {"file:///w/README", NONE},    {"file:///w/lib.d/Makefile", NONE},
      {"file:///w/archive.php.bak", NONE},
  };
  for (const auto &c : cases) EXPECT_EQ(language_of(c.name), c.language) << c.name;
}

// Splitting "php, inc" at the comma leaves the entry " inc" with its space, which matches "a. inc"
// but not "a.inc".
TEST(Language, ExtensionListEntriesAreNotTrimmed) {
  preferences.php_file_extensions = "php, inc";
  EXPECT_TRUE(is_php_file("file:///w/a.php"));
  EXPECT_FALSE(is_php_file("file:///w/a.inc"));
  EXPECT_TRUE(is_php_file("file:///w/a. inc"));
  // Puts the list back for tests that run later in this process; the EXPECT checks above do not
  // return early, so this line is reached even when one fails.
  preferences.php_file_extensions = "php,inc,phtml,php3,xml,htm,html";
}

}  // namespace
