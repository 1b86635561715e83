// The manual browser's page search list and the resolution of followed links.
#include "manual_search.h"

#include <glib.h>

#include <algorithm>

namespace {

// The folders of the manual packages the editor knows, in search order.
const char *const kManualFolders[] = {
    "/usr/share/doc/phpmanual/",
    "/usr/share/doc/phpdoc/html/",
    "/usr/doc/php-docs-200403/html/",
    "/usr/share/doc/php-docs-20050822/html/",
    "/usr/doc/php-docs-4.2.3/html/",
};

// An empty folder stays empty, since adding a "/" would turn it into the root folder.
std::string with_slash(const std::string &folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

}  // namespace

// The order decides which page wins when several exist: for "dom" in "/m", "/m/function.dom.html"
// comes before "/m/ref.dom.html", and the bare "/m/dom" is last.
std::vector<ManualPlace> manual_folder_places(const std::string &folder) {
  const std::string base = with_slash(folder);
  return {{base + "function.", ".html"}, {base + "ref.", ".html"}, {base, ""}};
}

std::vector<ManualPlace> manual_search_places(const std::string &override_folder,
                                              const std::vector<std::string> &reference_folders) {
  std::vector<ManualPlace> places;
  auto add_folder = [&places](const std::string &folder) {
    for (ManualPlace &place : manual_folder_places(folder)) places.push_back(std::move(place));
  };
  if (!override_folder.empty()) add_folder(override_folder);
  for (const char *folder : kManualFolders) add_folder(folder);
  // Empty names are skipped because their places would have bare prefixes such as "function.",
  // which name relative paths.
  for (const std::string &folder : reference_folders)
    if (!folder.empty()) add_folder(folder);
  return places;
}

std::string manual_try_place(const ManualPlace &place, const std::string &topic,
                             const std::function<bool(const std::string &)> &exists,
                             const std::function<void(const std::string &)> &tried) {
  std::string name = place.prefix + topic + place.suffix;
  if (tried) tried(name);
  if (exists(name)) return name;
  // Only the topic is changed, so a "_" in the folder's name stays: "str_replace" is tried as
  // "function.str_replace.html", then as "function.str-replace.html". A topic without "_" gives
  // the same name twice, and both are reported to `tried`.
  std::string hyphened = topic;
  std::replace(hyphened.begin(), hyphened.end(), '_', '-');
  name = place.prefix + hyphened + place.suffix;
  if (tried) tried(name);
  if (exists(name)) return name;
  return "";
}

std::string manual_find_page(const std::vector<ManualPlace> &places, const std::string &topic,
                             const std::function<bool(const std::string &)> &exists,
                             const std::function<void(const std::string &)> &tried) {
  if (topic.empty()) return "";
  for (const ManualPlace &place : places) {
    std::string found = manual_try_place(place, topic, exists, tried);
    if (!found.empty()) return found;
  }
  return "";
}

std::string manual_link_topic(const std::string &target, const std::string &page) {
  g_autofree gchar *scheme = g_uri_parse_scheme(target.c_str());
  if (!scheme || g_ascii_strcasecmp(scheme, "file") != 0) return target;

  std::string without_fragment = target;
  std::string fragment;
  // The fragment is split off at the first "#" because it is no part of a file name; a "#" inside
  // the name is written "%23" and decoded only by the conversion below.
  const size_t hash = target.find('#');
  if (hash != std::string::npos) {
    without_fragment = target.substr(0, hash);
    fragment = target.substr(hash);  // with its "#"
  }
  g_autofree gchar *path = g_filename_from_uri(without_fragment.c_str(), nullptr, nullptr);
  if (!path) return target;
  const std::string local = path;
  if (local == page && !fragment.empty()) return fragment;

  const size_t slash = page.rfind('/');
  if (slash == std::string::npos) return target;
  const std::string folder = page.substr(0, slash + 1);
  if (local.size() <= folder.size() || local.compare(0, folder.size(), folder) != 0) return target;
  return local.substr(folder.size()) + fragment;
}
