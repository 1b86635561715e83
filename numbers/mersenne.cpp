// mersenne q: decides with the Lucas-Lehmer test whether 2^q - 1 is prime. Runs the
// three implementations one after another, reports the time of each on standard
// error, and prints the verdict of the modular-ring implementation.
#include <cln/timing.h>

#include <cstdlib>
#include <iostream>

#include "lucas_lehmer.h"
#include "suite_cli.h"

namespace {

const char kHelp[] =
    "Usage: mersenne exponent\n"
    "Decides with the Lucas-Lehmer test whether 2^q - 1 is prime, for an odd exponent q.\n"
    "Runs three implementations in turn, reports the time of each on standard error and\n"
    "prints \"2^q-1 is prime\" or \"2^q-1 is composite\" on standard output.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 done, 1 a missing, extra or even exponent, or one below 3.\n";

}  // namespace

int main(int argc, char **argv) {
  if (suite_answer_help_or_version(argc, argv, "mersenne", kHelp)) return 0;
  if (argc != 2) {
    std::cerr << "Usage: mersenne exponent" << std::endl;
    return 1;
  }
  const int q = std::atoi(argv[1]);
  if (q <= 1 || q % 2 == 0) {
    std::cerr << "Usage: mersenne q  with q odd prime" << std::endl;
    return 1;
  }
  bool is_prime;
  {
    cln::cl_timing timer(std::cerr);
    is_prime = mersenne_prime_p(q);
  }
  {
    cln::cl_timing timer(std::cerr);
    is_prime = mersenne_prime_p_opt(q);
  }
  {
    cln::cl_timing timer(std::cerr);
    is_prime = mersenne_prime_p_modint(q);
  }
  std::cout << "2^" << q << "-1 is " << (is_prime ? "prime" : "composite") << std::endl;
  return 0;
}
