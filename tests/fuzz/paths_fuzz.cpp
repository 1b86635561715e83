// The editor's name and path helpers on arbitrary names, folders and lists.
#include <glib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string name = in.text(), cwd = in.text(), list = in.text();
  const size_t room = static_cast<size_t>(in.range(0, 300));

  // The block is exactly as large as the size passed on, so a sanitizer can catch a write past it.
  // A size of 0 still allocates one byte, since malloc(0) may return null.
  char *buffer = static_cast<char *>(std::malloc(room ? room : 1));
  if (char *r = g_rel2abs(name.c_str(), cwd.c_str(), buffer, room)) {
    // The terminating zero counts too: a four-character result needs room for 5.
    if (r != buffer || std::strlen(r) + 1 > room) std::abort();
  }
  std::free(buffer);

  g_free(convert_to_full_in(name.c_str(), cwd.c_str()));
  if (GString *folder = get_folder_in(name.c_str(), cwd.c_str())) g_string_free(folder, TRUE);
  g_free(get_gnome_vfs_dirname(name.c_str()));
  g_free(name_last_component(name.c_str()));
  name_is_local(name.c_str());
  g_free(name_to_local_path(name.c_str()));
  g_free(name_from_uri(name.c_str()));
  file_extension_in_list(name.c_str(), list.c_str());
  gchar *copy = g_strdup(name.c_str());
  // Replaces in place, hence the writable copy.
  str_replace(copy, '/', '\\');
  if (std::strchr(copy, '/')) std::abort();
  g_free(copy);
  return 0;
}
