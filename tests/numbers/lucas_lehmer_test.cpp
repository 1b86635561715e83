// The three Lucas-Lehmer implementations against known Mersenne primes and composites.
#include <gtest/gtest.h>

#include "lucas_lehmer.h"

namespace {

struct Case {
  int q;
  bool prime;
};

// Exponents of known Mersenne primes, and odd exponents (prime or not) whose Mersenne
// number is composite.
const Case kCases[] = {
    {3, true},     {5, true},     {7, true},     {13, true},   {17, true},   {19, true},
    {31, true},    {61, true},    {89, true},    {107, true},  {127, true},  {521, true},
    {607, true},   {1279, true},  {2203, true},  {9, false},   {11, false},  {15, false},
    {23, false},   {25, false},   {29, false},   {37, false},  {41, false},  {67, false},
    {101, false},  {257, false},  {523, false},  {1277, false}, {2207, false},
};

TEST(LucasLehmer, KnownExponents) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(mersenne_prime_p(c.q), c.prime);
    EXPECT_EQ(mersenne_prime_p_opt(c.q), c.prime);
    EXPECT_EQ(mersenne_prime_p_modint(c.q), c.prime);
  }
}

TEST(LucasLehmer, VariantsAgreeForEveryOddExponent) {
  int primes = 0;
  for (int q = 3; q <= 401; q += 2) {
    SCOPED_TRACE(q);
    const bool ring = mersenne_prime_p_modint(q);
    EXPECT_EQ(mersenne_prime_p(q), ring);
    EXPECT_EQ(mersenne_prime_p_opt(q), ring);
    primes += ring;
  }
  // 3 5 7 13 17 19 31 61 89 107 127: the Mersenne primes with exponent up to 401.
  EXPECT_EQ(primes, 11);
}

}  // namespace
