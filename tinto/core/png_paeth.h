// The PNG Paeth predictor, shared by the reader and the writer.
#pragma once

#include <cstdlib>

// Of the left (a), upper (b) and upper-left (c) bytes, the one nearest to a + b - c,
// ties going to a, then b.
inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int ab = pb < pa ? b : a;
  return pc < (pb < pa ? pb : pa) ? c : ab;
}
