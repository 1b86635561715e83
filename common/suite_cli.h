// --help and --version for the suite's small command-line programs, whose other
// arguments keep their own fixed meaning.
#pragma once

// When the only argument is "--help" or "--version", prints the help text or
// "<program> <version>" on standard output and returns true (the caller exits 0).
bool suite_answer_help_or_version(int argc, char **argv, const char *program, const char *help);

// The suite's version, "0.1.0".
const char *suite_version();
