// Running independent rows of a large picture on several cores.
#pragma once

#include <glib.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <new>
#include <thread>
#include <vector>

// The most cores for_row_bands shares rows over. Setting it to 1 runs every band in
// the calling thread, which gives the one-core result to compare the shared-out one with.
inline std::atomic<unsigned> row_bands_max_cores{8};

// The stack of each worker. The workers run loops over pixels, the row filters and
// one zlib deflate call at a time (zlib keeps its state on the heap): every workbench
// test passes with stacks of 32 KB, so this leaves a wide margin. The default stack of a thread is 8 MB of
// address space, which for seven workers exhausts a limited address space before the
// work itself gets any.
constexpr size_t row_bands_stack_size = 256 << 10;

// Runs rows(r0, r1) over bands of the rows 0 to n - 1 of a picture of `pixels`
// pixels: on several cores (at most row_bands_max_cores) when the picture has a
// megapixel or more, else in one call. The rows are cut into four bands a core, which
// the cores take in turn as they finish the last, so that a core slowed down by other
// work on the machine holds up no more than a small band. Only for work whose rows
// never depend on one another, so that the result is the same however the rows are
// shared out.
template <typename F>
void for_row_bands(int n, size_t pixels, F rows) {
  // Small work runs at once: asking for the number of cores reads a file of the
  // system's each time, which costs more than a few thousand pixels (a frame's edges).
  if (pixels < (1u << 20) || n < 2) {
    rows(0, n);
    return;
  }
  const unsigned cores = MIN(MAX(std::thread::hardware_concurrency(), 1u), MAX(row_bands_max_cores.load(), 1u));
  const int threads = static_cast<int>(MIN(cores, static_cast<unsigned>(n)));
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
  std::vector<pthread_t> workers;
  // A thread that cannot be started (no memory for its stack or its state) is simply
  // missing: the others, and this one, take its bands. The list has room for every
  // worker before the first starts, so that adding one never has to grow it.
  try {
    workers.reserve(static_cast<size_t>(threads - 1));
  } catch (const std::bad_alloc &) {
  }
  pthread_attr_t attr;
  const bool have_attr = pthread_attr_init(&attr) == 0;
  if (have_attr) pthread_attr_setstacksize(&attr, MAX(row_bands_stack_size, static_cast<size_t>(PTHREAD_STACK_MIN)));
  // Like a std::thread, a worker ends the program if its rows throw: callers catch
  // what they expect inside rows().
  void *(*start)(void *) = [](void *arg) noexcept -> void * {
    (*static_cast<decltype(work) *>(arg))();
    return nullptr;
  };
  for (int t = 1; t < threads && workers.size() < workers.capacity(); t++) {
    pthread_t id;
    if (pthread_create(&id, have_attr ? &attr : nullptr, start, &work) != 0) break;
    workers.push_back(id);
  }
  if (have_attr) pthread_attr_destroy(&attr);
  work();
  for (pthread_t id : workers) pthread_join(id, nullptr);
}
