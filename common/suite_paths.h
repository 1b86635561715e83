// Where a program of the suite finds its files. Installed files are looked up
// relative to the running executable (<prefix>/bin/quillon reads <prefix>/share/...),
// so a tree installed under any prefix, or moved after installing, keeps working.
// The build and source trees are known only to a program started from the build
// tree, which cmake marks with the file SuiteBuildTree at its top.
#pragma once

#include <string>

// The folder of the running executable; "" when /proc/self/exe cannot be read.
std::string suite_executable_dir();

// The installed folders of the running program's prefix.
std::string suite_installed_bindir();
std::string suite_installed_datadir();
std::string suite_installed_libdir();
std::string suite_installed_localedir();

// The top of the build tree and of the source tree it was configured from, when the
// running program lies inside a build tree; "" otherwise.
std::string suite_build_root();
std::string suite_source_root();

// Where the programs' message catalogues are: the build tree's locale folder when
// running from there, else the installed one.
std::string suite_locale_dir();

// For tests: the same look-up for an executable at the given path.
std::string suite_build_root_for(const std::string &executable_dir);
