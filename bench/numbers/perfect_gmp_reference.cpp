// Reference printer for the perfect-number benchmark: the same number built with
// GMP's shifts and printed with GMP's own decimal conversion (mpz_get_str).
#include <gmp.h>

#include <cstdio>
#include <cstdlib>

int main() {
  mpz_t x;
  mpz_init_set_ui(x, 1);
  mpz_mul_2exp(x, x, 25964951);
  mpz_sub_ui(x, x, 1);
  mpz_mul_2exp(x, x, 25964950);
  char *text = mpz_get_str(nullptr, 10, x);
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
  std::free(text);
  mpz_clear(x);
  return 0;
}
