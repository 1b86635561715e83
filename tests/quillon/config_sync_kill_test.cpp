// A settings sync killed with SIGKILL at spread moments of its write: the settings
// file holds the old or the new settings after every kill, nothing else.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>

#include "config_store.h"
#include "kill_rounds.h"

namespace {

using suite_test::file_or_missing;

TEST(KillDuringSettingsSync, SettingsFileIsOldOrNew) {
  const std::string path = config_file_path("Quillon");
  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  ASSERT_EQ(g_mkdir_with_parents(folder, 0700), 0);
  const std::string old_settings = "[defaults]\ntabsize=4\n[recent]\nfile0=/srv/a.php\n";
  auto reset = [&] { ASSERT_TRUE(g_file_set_contents(path.c_str(), old_settings.c_str(), -1, nullptr)); };
  // The child changes many long settings and syncs: several megabytes to write.
  auto start = [&]() -> pid_t {
    const pid_t pid = fork();
    if (pid == 0) {
      config_drop_all();
      const std::string value(2000, 'v');
      for (int i = 0; i < 3000; i++)
        config_set_string(("Quillon/recent/file" + std::to_string(i) + "=").c_str(), (value + std::to_string(i)).c_str());
      config_set_int("Quillon/defaults/tabsize", 8);
      _exit(config_sync() ? 0 : 1);
    }
    return pid;
  };
  reset();
  const gint64 span = suite_test::writer_span(start);
  const std::string fresh = file_or_missing(path);
  ASSERT_NE(fresh.find("tabsize=8"), std::string::npos) << "an uninterrupted sync writes the new settings";
  suite_test::kill_at_spread_moments(12, span, reset, start, [&](int k) {
    const std::string now = file_or_missing(path);
    EXPECT_TRUE(now == old_settings || now == fresh) << "round " << k << ": " << now.size() << " bytes";
  });
}

}  // namespace
