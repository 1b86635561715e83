// The batch mode: loads one picture, runs named operations on it (or on an area of
// it) through the same operation tables as the menus, and writes the result. Needs
// no display.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

#include "operations.h"

struct BatchOptions {
  bool batch = false;       // any batch option was given
  bool list_ops = false;
  std::vector<std::string> ops;
  bool has_area = false;
  ImageArea area{0, 0, 0, 0};
  std::string output;
  std::vector<std::string> inputs;  // the remaining arguments
};

// Parses the command line (leaving the window's arguments in argc/argv when no batch
// option is given). `extra` (may be null) is another option group to accept, such as
// the toolkit's. Returns -1 to go on, or the exit status for --help, --version and
// usage errors (after a message on standard error).
int batch_parse_options(int *argc, char ***argv, BatchOptions *options, GOptionGroup *extra);

// Parses "X,Y,W,H"; false when it is not four integers with W and H above 0, with
// the value that is wrong named in `why` (may be null).
bool batch_parse_area(const char *text, ImageArea *area, std::string *why = nullptr);

// Runs the batch mode; messages go to standard error. Returns the exit status:
// 0 done, 1 the input, the area or the output failed, 2 a usage error or an unknown
// operation name (found before anything runs). OUT is written only when everything
// succeeded, and an existing OUT is replaced only by a complete new file.
int batch_run(const BatchOptions &options);
