// The settings reader on arbitrary file contents: the file is loaded, keys named by
// the input are read and written, and a sync writes it back; reading the written file
// again must give the values that were set.
#include <glib.h>
#include <glib/gstdio.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "config_store.h"
#include "fuzz_input.h"

namespace {

std::string settings_file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // A private home, so that the fuzzer never touches a real settings file.
  // In memory when there is a memory file system: every run writes and flushes files.
  if (g_file_test("/dev/shm", G_FILE_TEST_IS_DIR) && access("/dev/shm", W_OK) == 0) g_setenv("TMPDIR", "/dev/shm", TRUE);
  gchar *home = g_dir_make_tmp("config-fuzz-XXXXXX", nullptr);
  if (!home) std::abort();
  g_setenv("HOME", home, TRUE);
  g_mkdir_with_parents((std::string(home) + "/.gnome2").c_str(), 0700);
  settings_file = std::string(home) + "/.gnome2/Fuzz";
  g_free(home);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string section = in.text(), key = in.text(), value = in.text();
  const std::string contents = in.rest();
  if (!g_file_set_contents(settings_file.c_str(), contents.data(), static_cast<gssize>(contents.size()), nullptr))
    std::abort();
  config_drop_all();
  const std::string path = "Fuzz/" + section + "/" + key;
  config_get_int((path + "=7").c_str());
  config_get_bool((path + "=true").c_str());
  g_free(config_get_string(path.c_str()));
  config_get_std_string("Fuzz/general/name=x");

  // Only well-formed key paths are written: names of letters and digits.
  auto is_name = [](const std::string &s) {
    if (s.empty()) return false;
    for (char c : s)
      if (!g_ascii_isalnum(c)) return false;
    return true;
  };
  if (is_name(section) && is_name(key)) {
    config_set_string(path.c_str(), value.c_str());
    if (config_get_std_string(path.c_str()).find_first_of("\r\n") != std::string::npos) std::abort();
  }
  config_set_int("Fuzz/fuzzer/count", 3);
  if (!config_sync()) return 0;
  config_drop_all();
  if (config_get_int("Fuzz/fuzzer/count=0") != 3) std::abort();
  return 0;
}
