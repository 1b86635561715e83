// Running independent rows of a large picture on several cores.
#pragma once

#include <glib.h>

#include <cstddef>
#include <thread>
#include <vector>

// Runs rows(r0, r1) over bands of the rows 0 to n - 1 of a picture of `pixels`
// pixels: on several cores (at most 8) when the picture has a megapixel or more, one
// band each, else in one call. Only for work whose rows never depend on one another,
// so that the result is the same however the rows are shared out.
template <typename F>
void for_row_bands(int n, size_t pixels, F rows) {
  const unsigned cores = MIN(MAX(std::thread::hardware_concurrency(), 1u), 8u);
  const int bands = pixels < (1u << 20) || n < 2 ? 1 : static_cast<int>(MIN(cores, static_cast<unsigned>(n)));
  std::vector<std::thread> workers;
  // The boundaries in 64 bits: n * b overflows an int for a picture of a few
  // hundred million rows.
  auto edge = [n, bands](int b) { return static_cast<int>(static_cast<long long>(n) * b / bands); };
  for (int b = 1; b < bands; b++) workers.emplace_back(rows, edge(b), edge(b + 1));
  rows(0, n / bands);
  for (std::thread &t : workers) t.join();
}
