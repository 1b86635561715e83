// The recent-files entries of the configuration store and how a new name shifts them.
#include "recent_files.h"

#include <glib.h>

#include "config_store.h"

namespace {

std::string key(int number, bool with_default) {
  g_autofree gchar *path = g_strdup_printf("Quillon/recent/%d%s", number,
                                           with_default ? "=NOTFOUND" : "");
  return path;
}

}  // namespace

std::string recent_files_get(int number) { return config_get_std_string(key(number, true).c_str()); }

void recent_files_add(const char *name) {
  if (!name) return;
  int found = -1;
  for (int i = 0; i < RECENT_FILES_COUNT && found < 0; ++i)
    if (recent_files_get(i) == name) found = i;
  // The entry at the old position, or the oldest one, is overwritten by the shift;
  // empty entries move down as "NOTFOUND".
  const int last = found >= 0 ? found : RECENT_FILES_COUNT - 1;
  for (int j = last; j >= 1; --j)
    config_set_string(key(j, false).c_str(), recent_files_get(j - 1).c_str());
  config_set_string(key(0, false).c_str(), name);
}
