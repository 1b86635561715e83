// Times the three Lucas-Lehmer implementations and a reference test written on GMP
// with the same shift-and-add reduction, for the exponents given on the command line.
// Prints one line per exponent and implementation: the median of several runs and its
// ratio to the GMP reference.
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "lucas_lehmer.h"

namespace {

bool gmp_lucas_lehmer(int q) {
  mpz_t m, s, high;
  mpz_inits(m, s, high, nullptr);
  mpz_set_ui(m, 1);
  mpz_mul_2exp(m, m, q);
  mpz_sub_ui(m, m, 1);
  mpz_set_ui(s, 4);
  for (int i = 0; i < q - 2; i++) {
    mpz_mul(s, s, s);
    mpz_sub_ui(s, s, 2);
    // s < 2^(2q): fold the two q-bit halves, since 2^q = 1 (mod m).
    mpz_tdiv_q_2exp(high, s, q);
    mpz_tdiv_r_2exp(s, s, q);
    mpz_add(s, s, high);
    if (mpz_cmp(s, m) >= 0) mpz_sub(s, s, m);
  }
  const bool prime = mpz_sgn(s) == 0;
  mpz_clears(m, s, high, nullptr);
  return prime;
}

double median_seconds(const std::function<bool(int)> &test, int q, int runs, bool &verdict) {
  std::vector<double> times;
  for (int i = 0; i < runs; i++) {
    const auto start = std::chrono::steady_clock::now();
    verdict = test(q);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 3;
  const struct {
    const char *name;
    std::function<bool(int)> test;
  } variants[] = {
      {"plain (mersenne_prime_p)", mersenne_prime_p},
      {"folded (mersenne_prime_p_opt)", mersenne_prime_p_opt},
      {"ring (mersenne_prime_p_modint)", mersenne_prime_p_modint},
  };
  std::printf("%-8s %-32s %12s %14s  %s\n", "q", "implementation", "median s", "ratio to GMP", "verdict");
  for (int a = 2; a < argc; a++) {
    const int q = std::atoi(argv[a]);
    bool reference_verdict = false;
    const double reference = median_seconds(gmp_lucas_lehmer, q, runs, reference_verdict);
    std::printf("%-8d %-32s %12.3f %14.2f  %s\n", q, "GMP reference (shift-and-add)", reference,
                1.0, reference_verdict ? "prime" : "composite");
    for (const auto &v : variants) {
      bool verdict = false;
      const double t = median_seconds(v.test, q, runs, verdict);
      std::printf("%-8d %-32s %12.3f %14.2f  %s%s\n", q, v.name, t, t / reference,
                  verdict ? "prime" : "composite", verdict == reference_verdict ? "" : "  MISMATCH");
    }
    std::fflush(stdout);
  }
  return 0;
}
