// Running independent rows of a large picture on several cores.
#pragma once

#include <glib.h>

#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <vector>

// The most cores for_row_bands shares rows over. Setting it to 1 runs every band in
// the calling thread, which gives the one-core result to compare the shared-out one with.
inline std::atomic<unsigned> row_bands_max_cores{8};

// Runs rows(r0, r1) over bands of the rows 0 to n - 1 of a picture of `pixels`
// pixels: on several cores (at most row_bands_max_cores) when the picture has a megapixel or more, one
// band each, else in one call. Only for work whose rows never depend on one another,
// so that the result is the same however the rows are shared out.
template <typename F>
void for_row_bands(int n, size_t pixels, F rows) {
  const unsigned cores = MIN(MAX(std::thread::hardware_concurrency(), 1u), MAX(row_bands_max_cores.load(), 1u));
  const int bands = pixels < (1u << 20) || n < 2 ? 1 : static_cast<int>(MIN(cores, static_cast<unsigned>(n)));
  std::vector<std::thread> workers;
  // The boundaries in 64 bits: n * b overflows an int for a picture of a few
  // hundred million rows.
  auto edge = [n, bands](int b) { return static_cast<int>(static_cast<long long>(n) * b / bands); };
  // A band whose thread cannot be started (no memory for its stack) runs here, after
  // the first band: the rows are independent, so the result is the same.
  int started = 1;
  for (; started < bands; started++) {
    try {
      workers.emplace_back(rows, edge(started), edge(started + 1));
    } catch (const std::system_error &) {
      break;
    }
  }
  rows(0, edge(1));
  if (started < bands) rows(edge(started), n);
  for (std::thread &t : workers) t.join();
}
