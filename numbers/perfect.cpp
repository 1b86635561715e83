// perfect: prints the even perfect number 2^25964950 * (2^25964951 - 1) that belongs
// to a Mersenne prime, built with shifts only and printed in decimal by the library.
#include <cln/integer.h>
#include <cln/integer_io.h>
#include <cln/output.h>

#include <iostream>

#include "suite_cli.h"

namespace {

const char kHelp[] =
    "Usage: perfect\n"
    "Prints the even perfect number 2^25964950 * (2^25964951 - 1) in decimal\n"
    "(about 15.6 million digits, one line) on standard output.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0.\n";

}  // namespace

int main(int argc, char **argv) {
  if (suite_answer_help_or_version(argc, argv, "perfect", kHelp)) return 0;
  const cln::cl_I x = cln::ash(cln::cl_I(1), 25964951) - 1;
  const cln::cl_I y = cln::ash(x, 25964950);
  cln::print_integer(std::cout, cln::default_print_flags, y);
  std::cout << std::endl;
  return 0;
}
