// The editor's own data folders beside its fixed paths: share/quillon of the prefix
// the running program is installed in, then, only when it runs from the build tree,
// the build tree's data/quillon.
#pragma once

#include <string>
#include <vector>

// The folders holding the editor's data (the API file, plug-ins, the manual), each
// without a trailing slash, in the order they are searched.
std::vector<std::string> quillon_data_folders();

// The pixmaps folders in the same order (share/pixmaps, the build tree's data/pixmaps).
std::vector<std::string> quillon_pixmap_folders();

// Binds the editor's text domain "quillon" to the installed catalogues (or the
// build tree's, when run from there) and makes it the default domain.
void quillon_init_text_domain();
