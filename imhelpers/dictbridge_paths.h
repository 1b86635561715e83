// Where dictbridge finds the converter module and the wordentry program.
#pragma once

#include <string>

// The converter module: $DICTBRIDGE_CSCONV when set, else the platform's path when
// the file exists, else this build's install location, else the module in the build
// tree. When none exists, the platform's path (the load then fails and conversion is
// off).
std::string dictbridge_csconv_path();

// The directory of the wordentry program, chosen the same way with
// $DICTBRIDGE_WORDENTRY_DIR; the program is this directory followed by "/wordentry".
std::string dictbridge_wordentry_dir();
