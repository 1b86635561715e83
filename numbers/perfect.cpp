// perfect: prints the even perfect number 2^25964950 * (2^25964951 - 1) that belongs
// to a Mersenne prime, built with shifts only and printed in decimal by the library.
#include <cln/integer.h>
#include <cln/integer_io.h>
#include <cln/output.h>

#include <iostream>

int main() {
  const cln::cl_I x = cln::ash(cln::cl_I(1), 25964951) - 1;
  const cln::cl_I y = cln::ash(x, 25964950);
  cln::print_integer(std::cout, cln::default_print_flags, y);
  std::cout << std::endl;
  return 0;
}
