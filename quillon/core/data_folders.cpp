// The editor's data folders (see data_folders.h).
#include "data_folders.h"

#include <libintl.h>

#include "suite_paths.h"

namespace {

// An empty root is skipped, so the list holds zero to two paths, installed before build. Nothing
// checks that a folder exists.
std::vector<std::string> folders_named(const char *name) {
  std::vector<std::string> folders;
  const std::string installed = suite_installed_datadir();
  if (!installed.empty()) folders.push_back(installed + "/" + name);
  const std::string build = suite_build_root();
  if (!build.empty()) folders.push_back(build + "/data/" + name);
  return folders;
}

}  // namespace

std::vector<std::string> quillon_data_folders() { return folders_named("quillon"); }

std::vector<std::string> quillon_pixmap_folders() { return folders_named("pixmaps"); }

void quillon_init_text_domain() {
  bindtextdomain("quillon", suite_locale_dir().c_str());
  // Makes gettext return UTF-8 whatever the locale's own character set, so translations need no
  // conversion before display.
  bind_textdomain_codeset("quillon", "UTF-8");
  textdomain("quillon");
}
