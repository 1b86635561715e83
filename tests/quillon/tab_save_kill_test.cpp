// An editor save of a large file killed with SIGKILL at random moments: afterwards
// the file holds its old or its new contents and nothing else. A file that has to
// be rewritten in place (hard-linked) may be caught half-written; then a backup
// with the old contents must be left and named for the next start.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gui_test_util.h"
#include "save_backup.h"
#include "test_files.h"

namespace {

constexpr size_t kSize = 16u << 20;
constexpr int kKilledRounds = 8;

using suite_test::read_file;
using suite_test::write_file;

// The text the helper saves, and the file's text before.
std::string lines_of(const char *word) {
  std::string text;
  text.reserve(kSize + 64);
  for (unsigned line = 0; text.size() < kSize; ++line) text += std::string(word) + " line " + std::to_string(line) + "\n";
  return text;
}

std::string helper_path() {
  const char *build = g_getenv("SUITE_BUILD_DIR");
  return std::string(build ? build : ".") + "/tests/quillon/quillon_save_kill_helper";
}

// The helper, started on `name`, with its standard output readable.
struct Helper {
  GPid pid = 0;
  FILE *out = nullptr;

  explicit Helper(const std::string &name) {
    std::string program = helper_path(), size = std::to_string(kSize);
    const gchar *argv[] = {program.c_str(), name.c_str(), size.c_str(), nullptr};
    gint out_fd = -1;
    g_autoptr(GError) error = nullptr;
    if (!g_spawn_async_with_pipes(nullptr, const_cast<gchar **>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                  nullptr, nullptr, &pid, nullptr, &out_fd, nullptr, &error)) {
      ADD_FAILURE() << error->message;
      return;
    }
    out = fdopen(out_fd, "r");
  }
  ~Helper() {
    if (out) fclose(out);
    if (pid) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      g_spawn_close_pid(pid);
    }
  }
  std::string line() {
    char buffer[128] = {};
    if (!out || !fgets(buffer, sizeof buffer, out)) return {};
    return buffer;
  }
};

class SaveKill : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree gchar *made = g_dir_make_tmp("kill-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    for (const SaveBackup &left : save_backup_leftovers()) save_backup_discard(left);
    if (!suite_test::remove_tree(dir)) ADD_FAILURE() << "cannot remove " << dir;
  }
  std::string dir;
};

enum Link { NONE, SYMBOLIC, HARD };

TEST_F(SaveKill, FileHoldsOldOrNewContentsOrABackupOfTheOld) {
  SUITE_REQUIRE_DISPLAY();  // the helper is the editor's tab in a window of its own
  const std::string old_text = lines_of("old"), new_text = lines_of("new");
  struct Case {
    const char *name;
    Link link;
  } cases[] = {{"ordinary", NONE}, {"symbolic", SYMBOLIC}, {"hard", HARD}};
  GRand *rand = g_rand_new_with_seed(20261225);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir + "/" + c.name;
    const std::string file = folder + "/file.php", opened = folder + "/opened.php";
    gint64 save_time = 0;  // of the round that is not killed
    int torn = 0;
    for (int round = 0; round <= kKilledRounds; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(suite_test::remove_tree(folder));
      ASSERT_EQ(g_mkdir(folder.c_str(), 0700), 0);
      write_file(file, old_text);
      if (c.link == SYMBOLIC) {
        ASSERT_EQ(symlink("file.php", opened.c_str()), 0);
      } else if (c.link == HARD) {
        ASSERT_EQ(link(file.c_str(), opened.c_str()), 0);
      }
      for (const SaveBackup &left : save_backup_leftovers()) save_backup_discard(left);

      Helper helper(c.link == NONE ? file : opened);
      ASSERT_EQ(helper.line(), "ready\n");
      const gint64 ready = g_get_monotonic_time();
      if (round == 0) {
        // The first round runs to the end and tells how long a save takes.
        ASSERT_EQ(helper.line(), "saved 1\n");
        save_time = g_get_monotonic_time() - ready;
        EXPECT_TRUE(read_file(file) == new_text);
        EXPECT_TRUE(save_backup_leftovers().empty());
        continue;
      }
      // A moment anywhere from the start of the save to a little after its end.
      const gint64 delay = g_rand_int_range(rand, 0, gint32(MIN(save_time * 5 / 4 + 1, gint64(G_MAXINT32))));
      while (g_get_monotonic_time() - ready < delay) g_usleep(200);
      kill(helper.pid, SIGKILL);

      const std::string now = read_file(file);
      if (c.link == SYMBOLIC) {
        EXPECT_TRUE(g_file_test(opened.c_str(), G_FILE_TEST_IS_SYMLINK));
      }
      if (now == old_text || now == new_text) continue;
      ASSERT_EQ(c.link, HARD) << "torn file of " << now.size() << " bytes after " << delay << " us";
      // Rewritten in place and caught half-way: the old text is kept, and named.
      ++torn;
      struct stat file_stat {}, named {};
      ASSERT_EQ(stat(file.c_str(), &file_stat), 0);
      bool backed_up = false;
      for (const SaveBackup &left : save_backup_leftovers())
        backed_up |= stat(left.original.c_str(), &named) == 0 && named.st_ino == file_stat.st_ino &&
                     read_file(left.backup) == old_text;
      EXPECT_TRUE(backed_up) << "torn file of " << now.size() << " bytes without a backup";
    }
    printf("%s: a save takes %lld us; %d of %d kills caught the file half-written\n", c.name,
           static_cast<long long>(save_time), torn, kKilledRounds);
  }
  g_rand_free(rand);
}

}  // namespace
