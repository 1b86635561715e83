/*
 * Each test takes q - 2 steps from 4 and returns whether the last residue is zero.
 */
#include "lucas_lehmer.h"

#include <cln/integer.h>
#include <cln/modinteger.h>

namespace {

cln::cl_I mersenne_number(int q) { return cln::ash(cln::cl_I(1), q) - 1; }

}  // namespace

bool mersenne_prime_p(int q) {
  const cln::cl_I m = mersenne_number(q);
  cln::cl_I L = 4;
  for (int i = 0; i < q - 2; i++) L = cln::mod(L * L - 2, m);
  return cln::zerop(L);
}

bool mersenne_prime_p_opt(int q) {
  const cln::cl_I m = mersenne_number(q);
  const cln::cl_byte low(q, 0), high(q, q);
  cln::cl_I L = 4;
  if (q >= 3) {
    for (int i = 0; i < q - 2; i++) {
      L = cln::square(L) - 2;
      // For q = 3, 4 * 4 - 2 = 14 is binary 1110, so low 6 plus high 1 gives 7.
      L = cln::ldb(L, low) + cln::ldb(L, high);
      // A sum equal to m, such as that 7, must become 0 for the final zero test.
      if (L >= m) L = L - m;
    }
  }
  return cln::zerop(L);
}

bool mersenne_prime_p_modint(int q) {
  const cln::cl_I m = mersenne_number(q);
  const cln::cl_modint_ring R = cln::find_modint_ring(m);
  cln::cl_MI L = R->canonhom(4);
  if (q >= 3) {
    const cln::cl_MI two = R->canonhom(2);
    for (int i = 0; i < q - 2; i++) L = R->minus(R->square(L), two);
  }
  // L is a ring element, so the ring compares it with its own zero.
  return R->equal(L, R->zero());
}
