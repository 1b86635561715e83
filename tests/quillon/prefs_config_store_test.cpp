// The configuration store: key paths with defaults, value forms, the cache and the
// sync, what survives a rewrite, and a sync that cannot write.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config_store.h"
#include "file_size_limit.h"

namespace {

std::string settings_path() { return config_file_path("Quillon"); }

void write_settings(const std::string &text) {
  g_autofree gchar *folder = g_path_get_dirname(settings_path().c_str());
  g_mkdir_with_parents(folder, 0700);
  ASSERT_TRUE(g_file_set_contents(settings_path().c_str(), text.data(), text.size(), nullptr));
}

std::string read_settings() {
  gchar *contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(settings_path().c_str(), &contents, &length, nullptr)) return "";
  std::string text(contents, length);
  g_free(contents);
  return text;
}

class ConfigStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config_drop_all();
    g_remove(settings_path().c_str());
  }
  void TearDown() override { config_drop_all(); }
};

TEST_F(ConfigStoreTest, MissingFileAndKeysYieldTheDefaultOfThePath) {
  gboolean was_default = FALSE;
  EXPECT_EQ(config_get_int("Quillon/defaults/tabsize=4", &was_default), 4);
  EXPECT_TRUE(was_default);
  EXPECT_TRUE(config_get_bool("Quillon/defaults/save_session=true"));
  EXPECT_FALSE(config_get_bool("Quillon/defaults/single_instance_only=false"));
  // The default is everything after the first "=", slashes and "=" included.
  EXPECT_EQ(config_get_std_string("Quillon/locations/shared_source=/srv/a=b/"), "/srv/a=b/");
  EXPECT_EQ(config_get_string("Quillon/general/nothing"), nullptr);
  EXPECT_EQ(config_get_int("Quillon/general/nothing"), 0);
}

TEST_F(ConfigStoreTest, StoredValuesAreReadByType) {
  write_settings(
      "[defaults]\n"
      "plain=42\n"
      "padded=  -7 \n"
      "suffix=4x\n"
      "empty=\n"
      "yes=true\n"
      "no=false\n"
      "one=1\n"
      "zero=0\n"
      "word=maybe\n"
      "text= two  spaces \n");
  const struct {
    const char *path;
    gint expected;
  } ints[] = {
      {"Quillon/defaults/plain=5", 42},  {"Quillon/defaults/padded=5", -7},
      {"Quillon/defaults/suffix=5", 5},  // not a number: the default
      {"Quillon/defaults/empty=5", 5},   {"Quillon/defaults/word=5", 5},
  };
  for (const auto &row : ints) EXPECT_EQ(config_get_int(row.path), row.expected) << row.path;

  const struct {
    const char *path;
    gboolean expected;
  } bools[] = {
      {"Quillon/defaults/yes=false", TRUE},  {"Quillon/defaults/no=true", FALSE},
      {"Quillon/defaults/one=false", TRUE},  {"Quillon/defaults/zero=true", FALSE},
      {"Quillon/defaults/word=true", TRUE},  {"Quillon/defaults/word=false", FALSE},
      {"Quillon/defaults/empty=true", TRUE},
  };
  for (const auto &row : bools) EXPECT_EQ(config_get_bool(row.path), row.expected) << row.path;

  // Strings come back exactly as stored, an empty value included.
  EXPECT_EQ(config_get_std_string("Quillon/defaults/text=x"), " two  spaces ");
  EXPECT_EQ(config_get_std_string("Quillon/defaults/empty=x"), "");
}

TEST_F(ConfigStoreTest, WritesStayInTheCacheUntilSyncAndUseTheValueForms) {
  config_set_int("Quillon/defaults/tabsize=4", 8);  // a default in the path is ignored
  config_set_bool("Quillon/defaults/save_session", FALSE);
  config_set_string("Quillon/locations/php_binary", "/opt/php/bin/php");
  EXPECT_EQ(config_get_int("Quillon/defaults/tabsize=4"), 8);
  EXPECT_FALSE(g_file_test(settings_path().c_str(), G_FILE_TEST_EXISTS));

  ASSERT_TRUE(config_sync());
  EXPECT_EQ(read_settings(),
            "[defaults]\n"
            "tabsize=8\n"
            "save_session=false\n"
            "[locations]\n"
            "php_binary=/opt/php/bin/php\n");

  config_drop_all();
  EXPECT_EQ(config_get_int("Quillon/defaults/tabsize=4"), 8);
  EXPECT_FALSE(config_get_bool("Quillon/defaults/save_session=true"));
  EXPECT_EQ(config_get_std_string("Quillon/locations/php_binary=php"), "/opt/php/bin/php");
}

TEST_F(ConfigStoreTest, UnknownSectionsKeysAndCommentsSurviveASync) {
  write_settings(
      "# written by hand\n"
      "[plugins]\n"
      "favourite=lint\n"
      "\n"
      "[defaults]\n"
      "tabsize=2\n"
      "someone_elses=kept\n"
      "\n"
      "[recent]\n"
      "0=file:///tmp/a.php\n");
  config_set_int("Quillon/defaults/tabsize", 3);
  config_set_int("Quillon/defaults/edgecolumn", 72);
  config_set_string("Quillon/main_window/x", "5");
  ASSERT_TRUE(config_sync());
  EXPECT_EQ(read_settings(),
            "# written by hand\n"
            "[plugins]\n"
            "favourite=lint\n"
            "\n"
            "[defaults]\n"
            "tabsize=3\n"
            "someone_elses=kept\n"
            "edgecolumn=72\n"
            "\n"
            "[recent]\n"
            "0=file:///tmp/a.php\n"
            "[main_window]\n"
            "x=5\n");
}

TEST_F(ConfigStoreTest, MalformedLinesAreSkippedAndTheRestIsRead) {
  write_settings(
      "tabsize=9\n"  // before any section: not in [defaults]
      "[defaults]\n"
      "this line has no equals sign\n"
      "=no key\n"
      "\x01\x02\xff\xfe\n"
      "edgecolumn=66\n"
      "[broken header\n"
      "tabsize=6\n"
      "[html_tag]\n"
      "fore=12");  // torn: no final line end
  EXPECT_EQ(config_get_int("Quillon/defaults/edgecolumn=80"), 66);
  // The broken header is dropped, so its keys belong to the section before it.
  EXPECT_EQ(config_get_int("Quillon/defaults/tabsize=4"), 6);
  EXPECT_EQ(config_get_int("Quillon/html_tag/fore=0"), 12);

  config_set_int("Quillon/defaults/indentationsize", 4);
  ASSERT_TRUE(config_sync());
  const std::string text = read_settings();
  EXPECT_EQ(text.find("no equals sign"), std::string::npos);
  EXPECT_EQ(text.find("broken header"), std::string::npos);
  EXPECT_NE(text.find("[html_tag]\nfore=12\n"), std::string::npos);
  EXPECT_NE(text.find("tabsize=9\n[defaults]\n"), std::string::npos);
}

// A value with line breaks (a file name may have them) must not add keys or sections.
TEST_F(ConfigStoreTest, ALineBreakInAValueCannotAddKeys) {
  config_set_string("Quillon/recent/0", "file:///tmp/a\n[locations]\nphp_binary=/tmp/evil\r");
  ASSERT_TRUE(config_sync());
  config_drop_all();
  EXPECT_EQ(config_get_std_string("Quillon/locations/php_binary=php"), "php");
  EXPECT_EQ(config_get_std_string("Quillon/recent/0=NOTFOUND"),
            "file:///tmp/a [locations] php_binary=/tmp/evil ");
}

TEST_F(ConfigStoreTest, CleanRemovesAKeyOrASection) {
  write_settings("[recent]\n0=a\n1=b\n[defaults]\ntabsize=2\n");
  config_clean_key("Quillon/recent/0");
  config_clean_section("Quillon/defaults");
  ASSERT_TRUE(config_sync());
  EXPECT_EQ(read_settings(), "[recent]\n1=b\n");
}

TEST_F(ConfigStoreTest, SyncWritesThroughATemporaryFileAndLeavesNoneBehind) {
  config_set_int("Quillon/defaults/tabsize", 3);
  ASSERT_TRUE(config_sync());
  g_autofree gchar *folder = g_path_get_dirname(settings_path().c_str());
  GDir *dir = g_dir_open(folder, 0, nullptr);
  ASSERT_NE(dir, nullptr);
  std::vector<std::string> names;
  while (const gchar *name = g_dir_read_name(dir)) names.push_back(name);
  g_dir_close(dir);
  EXPECT_EQ(names, std::vector<std::string>{"Quillon"});
}

// A file-size limit makes every write of more than a few bytes fail, even for root:
// the sync must report it, keep the old file whole, and keep the changes for later.
TEST_F(ConfigStoreTest, AFailedSyncReportsAnErrorAndKeepsTheOldFile) {
  const std::string old_text = "[defaults]\ntabsize=2\n";
  write_settings(old_text);
  config_set_string("Quillon/defaults/php_file_extensions", std::string(4096, 'x').c_str());
  config_set_int("Quillon/defaults/tabsize", 7);

  gboolean written;
  std::string output;
  {
    editor_test::FileSizeLimit limit(64);
    ASSERT_TRUE(limit.in_force());
    testing::internal::CaptureStdout();
    written = config_sync();
    fflush(stdout);
    output = testing::internal::GetCapturedStdout();
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(output.rfind("ERROR: ", 0), 0u) << output;
  EXPECT_EQ(read_settings(), old_text);

  // Once writing works again the kept changes reach the file.
  ASSERT_TRUE(config_sync());
  config_drop_all();
  EXPECT_EQ(config_get_int("Quillon/defaults/tabsize=4"), 7);
}

// A settings file the user cannot read (left behind by a run as another user, say)
// gives defaults, and the sync must not replace it with them. Root reads every file,
// so the store runs in a child process as an ordinary user.
TEST_F(ConfigStoreTest, AFileThatCannotBeReadIsNeverReplaced) {
  const std::string old_text = "[defaults]\ntabsize=2\n[recent]\n0=file:///tmp/a.php\n";
  write_settings(old_text);
  ASSERT_EQ(chmod(settings_path().c_str(), 0), 0);
  g_autofree gchar *folder = g_path_get_dirname(settings_path().c_str());
  const uid_t nobody = 65534;
  if (geteuid() == 0) {
    // The ordinary user needs to reach the private home and write in its folder.
    g_autofree gchar *home_parent = g_path_get_dirname(g_get_home_dir());
    ASSERT_EQ(chmod(home_parent, 0711), 0);
    ASSERT_EQ(chown(folder, nobody, nobody), 0);
  }

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Exit codes: 0 kept and reported, 1 reported as written, 2 cannot be set up here.
    close(pipe_ends[0]);
    dup2(pipe_ends[1], STDOUT_FILENO);
    if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
    if (access(folder, W_OK | X_OK) != 0 || access(settings_path().c_str(), R_OK) == 0) _exit(2);
    config_drop_all();
    const bool defaulted = config_get_int("Quillon/defaults/tabsize=4") == 4;
    config_set_int("Quillon/defaults/edgecolumn", 72);
    const gboolean written = config_sync();
    fflush(stdout);
    _exit(defaulted && !written ? 0 : 1);
  }
  close(pipe_ends[1]);
  std::string output;
  char buffer[256];
  for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  close(pipe_ends[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no ordinary user can reach the test's home";

  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output.rfind("ERROR: ", 0), 0u) << output;
  ASSERT_EQ(chmod(settings_path().c_str(), 0600), 0);
  EXPECT_EQ(read_settings(), old_text);
}

}  // namespace
