// Path shortening for the window title and the class browser label.
#include "differing_part.h"

#include <glib.h>

#include <algorithm>

namespace {

// The platform's directory-name rule: everything before the last run of "/",
// "/" directly under the root, "." without any "/".
std::string directory_of(const std::string &name) {
  gchar *dir = g_path_get_dirname(name.c_str());
  std::string result(dir);
  g_free(dir);
  return result;
}

}  // namespace

int get_longest_matching_length(const std::string &a, const std::string &b) {
  const std::string dir_b = directory_of(b);
  if (dir_b == ".") return 0;
  const std::string dir_a = directory_of(a);
  if (dir_a.empty() || dir_b.empty() || dir_a[0] != dir_b[0]) return 0;
  const size_t limit = std::min(dir_a.size(), dir_b.size());
  size_t common = 0;
  while (common < limit && dir_a[common] == dir_b[common]) ++common;
  return static_cast<int>(common);
}

std::string get_differing_part(const std::vector<std::string> &names, const std::string &name) {
  if (names.size() < 2) return name;
  int shortest = 9999;
  for (size_t i = 1; i < names.size(); ++i)
    shortest = std::min(shortest, get_longest_matching_length(names[i], name));
  size_t start = static_cast<size_t>(shortest);
  if (start >= name.size()) return std::string();
  if (name[start] == '/') ++start;
  return name.substr(start);
}
