// The editor's own files written by a process killed with SIGKILL at spread moments:
// a settings sync, a session write and a template write. After every kill the file
// holds the old or the new contents, nothing else.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config_store.h"
#include "kill_rounds.h"
#include "session_file.h"
#include "template_db.h"

namespace {

using suite_test::file_or_missing;

constexpr int kRounds = 12;

// Kills `write_in_child` (run in a forked child, which exits with its result) at
// spread moments, with `old_contents` put back in `path` before each round.
void expect_old_or_new(const std::string &path, const std::string &old_contents,
                       const std::function<bool()> &write_in_child) {
  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  ASSERT_EQ(g_mkdir_with_parents(folder, 0700), 0);
  auto reset = [&] { ASSERT_TRUE(g_file_set_contents(path.c_str(), old_contents.c_str(), -1, nullptr)); };
  auto start = [&]() -> pid_t {
    const pid_t pid = fork();
    if (pid == 0) _exit(write_in_child() ? 0 : 1);
    return pid;
  };
  reset();
  const gint64 span = suite_test::writer_span(start);
  const std::string fresh = file_or_missing(path);
  ASSERT_NE(fresh, old_contents) << "an uninterrupted write changes " << path;
  suite_test::kill_at_spread_moments(kRounds, span, reset, start, [&](int k) {
    const std::string now = file_or_missing(path);
    EXPECT_TRUE(now == old_contents || now == fresh) << path << " round " << k << ": " << now.size() << " bytes";
  });
}

TEST(KillDuringWrite, SettingsSync) {
  // The child changes many long settings and syncs: several megabytes to write.
  expect_old_or_new(config_file_path("Quillon"), "[defaults]\ntabsize=4\n[recent]\nfile0=/srv/a.php\n", [] {
    config_drop_all();
    const std::string value(2000, 'v');
    for (int i = 0; i < 3000; i++)
      config_set_string(("Quillon/recent/file" + std::to_string(i) + "=").c_str(), (value + std::to_string(i)).c_str());
    config_set_int("Quillon/defaults/tabsize", 8);
    return config_sync() != FALSE;
  });
}

TEST(KillDuringWrite, SessionFile) {
  const std::string path = session_file_path();
  expect_old_or_new(path, "/srv/old.php\n*/srv/current.php\n", [&] {
    std::vector<SessionEntry> entries;
    for (int i = 0; i < 20000; i++) entries.push_back({"/srv/site/" + std::string(200, 'd') + std::to_string(i) + ".php"});
    entries[7].current = true;
    return session_file_write(path, entries);
  });
}

TEST(KillDuringWrite, TemplateFile) {
  expect_old_or_new(template_get_filename(), "if\tif (|) {\\n}\n", [] {
    templates = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    const std::string text(1000, 't');
    for (int i = 0; i < 5000; i++) template_replace(("name" + std::to_string(i)).c_str(), (text + "|\n").c_str());
    return template_db_save() != FALSE;
  });
}

}  // namespace
