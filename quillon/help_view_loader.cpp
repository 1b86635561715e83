// Loading the help-page view module with GModule.
#include "help_view_loader.h"

#include <glib/gi18n.h>
#include <gmodule.h>

#include <cstdlib>

#include "suite_paths.h"

namespace {

const char kModuleName[] = "quillon-help-view.so";

}  // namespace

std::string help_view_module_path() {
  const char *chosen = std::getenv("QUILLON_HELP_VIEW_MODULE");
  if (chosen && *chosen) return chosen;
  const std::string build = suite_build_root();
  if (!build.empty()) return build + "/quillon/" + kModuleName;
  return suite_installed_libdir() + "/" QUILLON_HELP_VIEW_SUBDIR "/" + kModuleName;
}

const HelpViewInterface *help_view_module(std::string *error) {
  static const HelpViewInterface *loaded = nullptr;
  if (loaded) return loaded;

  const std::string path = help_view_module_path();
  auto fail = [&](const std::string &reason) -> const HelpViewInterface * {
    if (error) *error = reason;
    return nullptr;
  };
  GModule *module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
  if (!module) return fail(g_module_error());
  gpointer entry = nullptr;
  if (!g_module_symbol(module, QUILLON_HELP_VIEW_ENTRY, &entry) || !entry) {
    const std::string reason = g_module_error();
    g_module_close(module);
    return fail(reason);
  }
  const HelpViewInterface *found =
      reinterpret_cast<const HelpViewInterface *(*)()>(entry)();
  if (!found || found->version != kHelpViewInterfaceVersion) {
    g_module_close(module);
    return fail(path + ": " + _("not a help view module of this version of the editor"));
  }
  // The module registers the web engine's object types, which can never be
  // unregistered: it must stay loaded for the rest of the process.
  g_module_make_resident(module);
  loaded = found;
  return loaded;
}
