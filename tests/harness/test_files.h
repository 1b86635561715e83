// Small file and process helpers the test programs share: whole-file reads and
// writes, a program's standard output, and polling for something another process does.
#pragma once

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace suite_test {

// The whole content of a file, or "" when it cannot be read.
inline std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The whole content of a file, or "<missing>" when it cannot be read.
inline std::string file_or_missing(const std::string &path) {
  gchar *data = nullptr;
  gsize len = 0;
  if (!g_file_get_contents(path.c_str(), &data, &len, nullptr)) return "<missing>";
  std::string s(data, len);
  g_free(data);
  return s;
}

// Replaces the file's content with `bytes` (the folder must exist).
inline void write_file(const std::string &path, const std::string &bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Removes a folder with everything in it; false when that failed.
inline bool remove_tree(const std::string &dir) {
  g_autofree gchar *command = g_strdup_printf("rm -rf '%s'", dir.c_str());
  return system(command) == 0;
}

// Runs a program found on PATH and returns its standard output without the
// trailing line ends; its error output is dropped.
inline std::string run_output(std::vector<std::string> args) {
  std::vector<gchar *> argv;
  for (auto &arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  gchar *out = nullptr;
  gint status = 0;
  g_spawn_sync(nullptr, argv.data(), nullptr,
               static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL),
               nullptr, nullptr, &out, nullptr, &status, nullptr);
  std::string result = out ? out : "";
  g_free(out);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r')) result.pop_back();
  return result;
}

// Polls every `step_ms` until pred() holds or `timeout_ms` runs out, without
// running the main loop (for programs that run on their own).
template <typename Pred>
bool poll_until(Pred pred, int timeout_ms = 15000, int step_ms = 20) {
  gint64 end = g_get_monotonic_time() + gint64{timeout_ms} * 1000;
  while (g_get_monotonic_time() < end) {
    if (pred()) return true;
    g_usleep(gulong(step_ms) * 1000);
  }
  return pred();
}

}  // namespace suite_test
