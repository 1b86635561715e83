// Three implementations of the Lucas-Lehmer test for Mersenne numbers 2^q - 1 on CLN
// integers. They compute the same sequence s0 = 4, s(i+1) = s(i)^2 - 2 mod 2^q - 1 and
// differ only in how they reduce each square.
#pragma once

// General product and non-negative remainder.
bool mersenne_prime_p(int q);
// Squaring and folding the two q-bit halves, which uses 2^q = 1 (mod 2^q - 1).
bool mersenne_prime_p_opt(int q);
// The library's ring of integers modulo 2^q - 1.
bool mersenne_prime_p_modint(int q);
