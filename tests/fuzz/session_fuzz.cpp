// The session file reader on arbitrary files and lines: every entry read names
// something, and the entries written for what was read read back the same.
#include <glib.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session_file.h"

namespace {

std::string session_path, again_path;

bool same(const std::vector<SessionEntry> &a, const std::vector<SessionEntry> &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].text != b[i].text || a[i].help != b[i].help || a[i].current != b[i].current) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // In memory when there is a memory file system: every run writes and flushes files.
  if (g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) && access("/dev/shm", W_OK) == 0) g_setenv("TMPDIR", "/dev/shm", TRUE);
  gchar *dir = g_dir_make_tmp("session-fuzz-XXXXXX", nullptr);
  if (!dir) std::abort();
  session_path = std::string(dir) + "/session";
  again_path = std::string(dir) + "/again";
  g_free(dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  SessionEntry entry;
  if (session_parse_line(bytes, &entry) && entry.text.empty() && !entry.help) std::abort();

  if (!g_file_set_contents(session_path.c_str(), bytes.data(), static_cast<gssize>(bytes.size()), nullptr))
    std::abort();
  std::vector<SessionEntry> entries;
  if (session_file_read(session_path, &entries) != SessionReadResult::read) return 0;
  for (const SessionEntry &e : entries)
    if (e.text.find('\n') != std::string::npos) std::abort();
  // What was read is written and read back as itself.
  std::string error;
  if (!session_file_write(again_path, entries, &error)) std::abort();
  std::vector<SessionEntry> back;
  if (session_file_read(again_path, &back) != SessionReadResult::read) std::abort();
  if (!same(entries, back)) std::abort();
  return 0;
}
