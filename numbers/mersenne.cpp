// mersenne q: decides with the Lucas-Lehmer test whether 2^q - 1 is prime. Runs the
// three implementations one after another, reports the time of each on standard
// error, and prints the verdict of the modular-ring implementation.
#include <cln/timing.h>

#include <cstdlib>
#include <iostream>

#include "lucas_lehmer.h"

int main(int argc, char **argv) {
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
