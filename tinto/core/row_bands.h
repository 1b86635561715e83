// Running independent rows of a large picture on several cores.
#pragma once

#include <glib.h>

#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// The most cores for_row_bands shares rows over. Setting it to 1 runs every band in
// the calling thread, which gives the one-core result to compare the shared-out one with.
inline std::atomic<unsigned> row_bands_max_cores{8};

// Runs rows(r0, r1) over bands of the rows 0 to n - 1 of a picture of `pixels`
// pixels: on several cores (at most row_bands_max_cores) when the picture has a
// megapixel or more, else in one call. The rows are cut into four bands a core, which
// the cores take in turn as they finish the last, so that a core slowed down by other
// work on the machine holds up no more than a small band. Only for work whose rows
// never depend on one another, so that the result is the same however the rows are
// shared out.
template <typename F>
void for_row_bands(int n, size_t pixels, F rows) {
  const unsigned cores = MIN(MAX(std::thread::hardware_concurrency(), 1u), MAX(row_bands_max_cores.load(), 1u));
  const int threads = pixels < (1u << 20) || n < 2 ? 1 : static_cast<int>(MIN(cores, static_cast<unsigned>(n)));
  if (threads == 1) {
    rows(0, n);
    return;
  }
  const int bands = static_cast<int>(MIN(static_cast<long long>(threads) * 4, static_cast<long long>(n)));
  // The boundaries in 64 bits: n * b overflows an int for a picture of a few
  // hundred million rows.
  auto edge = [n, bands](int b) { return static_cast<int>(static_cast<long long>(n) * b / bands); };
  std::atomic<int> next{0};
  auto work = [&] {
    for (int b; (b = next.fetch_add(1)) < bands;) rows(edge(b), edge(b + 1));
  };
  std::vector<std::thread> workers;
  // A thread that cannot be started (no memory for its stack, std::system_error, or
  // for its state, std::bad_alloc) is simply missing: the others, and this one, take
  // its bands. The list has room for every worker before the first starts, so that
  // adding one never has to grow it: a failure with workers running would otherwise
  // leave them unjoined, which ends the program.
  try {
    workers.reserve(static_cast<size_t>(threads - 1));
    for (int t = 1; t < threads; t++) workers.emplace_back(work);
  } catch (const std::exception &) {
  }
  work();
  for (std::thread &t : workers) t.join();
}
