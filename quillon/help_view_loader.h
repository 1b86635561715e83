// Finding and loading the help-page view module (see help_view_module.h) the first
// time a help tab needs it.
#ifndef QUILLON_HELP_VIEW_LOADER_H
#define QUILLON_HELP_VIEW_LOADER_H

#include <string>

#include "help_view_module.h"

// Where the module is looked for: $QUILLON_HELP_VIEW_MODULE when set; else, when the
// editor runs from the build tree, the build tree's quillon/quillon-help-view.so;
// else lib/quillon-suite/quillon-help-view.so of the prefix it is installed in.
std::string help_view_module_path();

// The module's interface, loading the module on the first call; it stays loaded
// from then on. NULL when it cannot be loaded (missing, unreadable, no entry point,
// another interface version), with the reason in `error` when given; the next call
// tries again.
const HelpViewInterface *help_view_module(std::string *error = nullptr);

#endif
