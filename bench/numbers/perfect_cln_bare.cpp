// Baseline for the perfect-number benchmark: nothing but building the number with
// shifts and one call of CLN's decimal printer.
#include <cln/integer.h>
#include <cln/integer_io.h>

#include <iostream>

int main() {
  const cln::cl_I y = cln::ash(cln::ash(cln::cl_I(1), 25964951) - 1, 25964950);
  cln::print_integer(std::cout, 10, y);
  std::cout << '\n';
  return 0;
}
