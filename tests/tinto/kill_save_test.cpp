// Saves and exports killed with SIGKILL at spread moments: the picture save the
// window uses (in a child process) and the batch mode writing each output format.
// After every kill the output holds the old or the new contents, nothing else, and
// no empty placeholder is left beside it.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "image_info.h"
#include "kill_rounds.h"
#include "paint_fixtures.h"

using namespace fixture;
using suite_test::file_or_missing;

namespace {

constexpr int kRounds = 12;
const std::string kOld = "old contents\n";

void put_old(const std::string &path) { ASSERT_TRUE(g_file_set_contents(path.c_str(), kOld.c_str(), -1, nullptr)); }

TEST(KillDuringSave, PictureSaveLeavesOldOrNewPicture) {
  // Large enough that the encoding and writing take a while.
  Picture big = noisy(1200, 900);
  const std::string out = tmp_path("saved.png"), ref = tmp_path("reference.png");
  std::string error;
  ASSERT_TRUE(image_save_whole(big.get(), ref.c_str(), "png", &error)) << error;
  const std::string fresh = file_or_missing(ref);
  auto start = [&]() -> pid_t {
    const pid_t pid = fork();
    if (pid == 0) {
      std::string e;
      _exit(image_save_whole(big.get(), out.c_str(), "png", &e) ? 0 : 1);
    }
    return pid;
  };
  put_old(out);
  const gint64 span = suite_test::writer_span(start);
  ASSERT_EQ(file_or_missing(out), fresh);
  suite_test::kill_at_spread_moments(kRounds, span, [&] { put_old(out); }, start, [&](int k) {
    const std::string now = file_or_missing(out);
    EXPECT_TRUE(now == kOld || now == fresh) << "round " << k << ": " << now.size() << " bytes";
  });
}

// Removes the files named `base` + "." + anything beside `base` (temporary files of
// killed writers) and returns how many of them were empty.
int remove_leftovers(const std::string &base) {
  g_autofree gchar *dir = g_path_get_dirname(base.c_str());
  g_autofree gchar *name = g_path_get_basename(base.c_str());
  const std::string prefix = std::string(name) + ".";
  int empty = 0;
  GDir *d = g_dir_open(dir, 0, nullptr);
  if (!d) return 0;
  while (const char *entry = g_dir_read_name(d)) {
    if (std::string(entry).rfind(prefix, 0) != 0) continue;
    const std::string path = std::string(dir) + "/" + entry;
    GStatBuf st;
    if (g_stat(path.c_str(), &st) == 0 && st.st_size == 0) empty++;
    g_unlink(path.c_str());
  }
  g_dir_close(d);
  return empty;
}

// Starts the batch mode writing `out` from `in`, without a display.
pid_t start_batch(const std::string &in, const std::string &out) {
  const std::string program = std::string(TEST_BINARY_DIR) + "/tinto/tinto";
  std::vector<char *> argv = {const_cast<char *>(program.c_str()), const_cast<char *>("--op"),
                              const_cast<char *>("Noise Reduction"), const_cast<char *>("-o"),
                              const_cast<char *>(out.c_str()), const_cast<char *>(in.c_str()), nullptr};
  gchar **env = g_environ_unsetenv(g_get_environ(), "DISPLAY");
  GPid pid = -1;
  const gboolean ok = g_spawn_async(nullptr, argv.data(), env,
                                    static_cast<GSpawnFlags>(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                                             G_SPAWN_STDERR_TO_DEV_NULL),
                                    nullptr, nullptr, &pid, nullptr);
  g_strfreev(env);
  return ok ? pid : -1;
}

TEST(KillDuringSave, BatchOutputInEachFormatIsOldOrNew) {
  Picture src = noisy(700, 500);
  const std::string in = tmp_path("batch-in.png");
  ASSERT_TRUE(gdk_pixbuf_save(src.get(), in.c_str(), "png", nullptr, nullptr));
  for (const char *ext : {"html", "ps", "png", "jpg"}) {
    const std::string out = tmp_path(std::string("batch-out.") + ext);
    auto start = [&] { return start_batch(in, out); };
    put_old(out);
    const gint64 span = suite_test::writer_span(start);
    const std::string fresh = file_or_missing(out);
    ASSERT_NE(fresh, kOld) << ext << ": an uninterrupted run writes the output";
    int empty_leftovers = 0;
    suite_test::kill_at_spread_moments(kRounds, span, [&] { put_old(out); }, start, [&](int k) {
      const std::string now = file_or_missing(out);
      EXPECT_TRUE(now == kOld || now == fresh) << ext << " round " << k << ": " << now.size() << " bytes";
      empty_leftovers += remove_leftovers(out);
    });
    // The exports build their text before any file is made, so a kill while it is
    // built leaves no empty placeholder beside the output; only a kill in the moment
    // between creating the temporary file and its one write can.
    if (std::string(ext) == "html" || std::string(ext) == "ps") {
      EXPECT_LE(empty_leftovers, 1) << ext;
    }
  }
}

}  // namespace
