// --help and --version for the command-line programs (see suite_cli.h).
#include "suite_cli.h"

#include <cstdio>
#include <cstring>

// Compares a sole argument with the two option names, so no argument, or a pair such as `--help
// x`, returns false with nothing printed.
bool suite_answer_help_or_version(int argc, char **argv, const char *program, const char *help) {
  if (argc != 2) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help, stdout);
    return true;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s %s\n", program, suite_version());
    return true;
  }
  return false;
}

const char *suite_version() { return SUITE_VERSION; }
