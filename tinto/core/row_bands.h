// Running independent rows of a large picture on several cores.
#pragma once

#include <glib.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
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

// How for_row_bands shares the rows 0 to n - 1 of a picture of `pixels` pixels: on
// several cores (at most row_bands_max_cores) when the picture has a megapixel or
// more, else on one; the rows are cut into four bands a core.
struct RowBandPlan {
  int threads = 1;
  int bands = 1;
  int n = 0;
  RowBandPlan(int rows, size_t pixels) : n(rows) {
    // Small work runs at once, without asking for the number of cores: that reads a
    // file of the system's each time, which costs more than a few thousand pixels (a
    // frame's edges).
    if (pixels < (1u << 20) || n < 2) return;
    const unsigned cores = MIN(MAX(std::thread::hardware_concurrency(), 1u), MAX(row_bands_max_cores.load(), 1u));
    threads = static_cast<int>(MIN(cores, static_cast<unsigned>(n)));
    bands = threads == 1 ? 1 : static_cast<int>(MIN(static_cast<long long>(threads) * 4, static_cast<long long>(n)));
  }
  // The first row of band b; the boundaries in 64 bits: n * b overflows an int for a
  // picture of a few hundred million rows.
  int edge(int b) const { return static_cast<int>(static_cast<long long>(n) * b / bands); }
};

// Starts a thread with the workers' stack size running fn(arg); false when it cannot
// be started (no memory for its stack or its state).
inline bool start_row_band_thread(pthread_t *id, void *(*fn)(void *), void *arg) {
  pthread_attr_t attr;
  const bool have_attr = pthread_attr_init(&attr) == 0;
  if (have_attr) pthread_attr_setstacksize(&attr, MAX(row_bands_stack_size, static_cast<size_t>(PTHREAD_STACK_MIN)));
  const bool started = pthread_create(id, have_attr ? &attr : nullptr, fn, arg) == 0;
  if (have_attr) pthread_attr_destroy(&attr);
  return started;
}

// Runs rows(r0, r1) over the bands of the rows 0 to n - 1 (see RowBandPlan), which
// the cores take in turn as they finish the last, so that a core slowed down by other work on the machine holds up
// no more than a small band. Only for work whose rows never depend on one another,
// so that the result is the same however the rows are shared out.
template <typename F>
void for_row_bands(int n, size_t pixels, F rows) {
  const RowBandPlan plan(n, pixels);
  if (plan.threads == 1) {
    rows(0, n);
    return;
  }
  std::atomic<int> next{0};
  auto work = [&] {
    for (int b; (b = next.fetch_add(1)) < plan.bands;) rows(plan.edge(b), plan.edge(b + 1));
  };
  std::vector<pthread_t> workers;
  // A thread that cannot be started is simply missing: the others, and this one,
  // take its bands. The list has room for every worker before the first starts, so
  // that adding one never has to grow it.
  try {
    workers.reserve(static_cast<size_t>(plan.threads - 1));
  } catch (const std::bad_alloc &) {
  }
  // Like a std::thread, a worker ends the program if its rows throw: callers catch
  // what they expect inside rows().
  void *(*start)(void *) = [](void *arg) noexcept -> void * {
    (*static_cast<decltype(work) *>(arg))();
    return nullptr;
  };
  for (int t = 1; t < plan.threads && workers.size() < workers.capacity(); t++) {
    pthread_t id;
    if (!start_row_band_thread(&id, start, &work)) break;
    workers.push_back(id);
  }
  work();
  for (pthread_t id : workers) pthread_join(id, nullptr);
}

// The same sharing out of rows over workers that stay, waiting between calls: for
// work that comes often and takes less time than starting the threads for it (a
// third of a millisecond for seven), such as converting the screen's part of the
// picture after every operation. The workers start with the first call that needs
// them and end with the object. One call runs at a time.
class RowBandWorkers {
 public:
  RowBandWorkers() = default;
  RowBandWorkers(const RowBandWorkers &) = delete;
  RowBandWorkers &operator=(const RowBandWorkers &) = delete;
  ~RowBandWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (pthread_t id : threads_) pthread_join(id, nullptr);
  }

  template <typename F>
  void run(int n, size_t pixels, F rows) {
    const RowBandPlan plan(n, pixels);
    std::lock_guard<std::mutex> one_call(call_mutex_);
    if (plan.threads > 1) start_workers(plan.threads - 1);
    // Workers started for an earlier call with more cores allowed stay out of this one.
    const int helpers = MIN(plan.threads - 1, static_cast<int>(threads_.size()));
    if (helpers <= 0) {
      rows(0, n);
      return;
    }
    std::atomic<int> next{0};
    auto work = [&] {
      for (int b; (b = next.fetch_add(1)) < plan.bands;) rows(plan.edge(b), plan.edge(b + 1));
    };
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = [](void *w) { (*static_cast<decltype(work) *>(w))(); };
      job_arg_ = &work;
      generation_++;
      seats_ = helpers;
      running_ = helpers;
    }
    wake_.notify_all();
    work();
    // Every worker has left the job before its bands and counter go out of scope.
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  // Starts workers until there are `count`; each one has seen the current job
  // number before the next job is posted, so that none misses it.
  void start_workers(int count) {
    if (static_cast<int>(threads_.size()) >= count) return;
    try {
      threads_.reserve(static_cast<size_t>(count));
    } catch (const std::bad_alloc &) {
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    while (static_cast<int>(threads_.size()) < count) {
      pthread_t id;
      if (!start_row_band_thread(&id, serve, this)) break;
      threads_.push_back(id);
    }
    ready_.wait(lock, [this] { return waiting_ == static_cast<int>(threads_.size()); });
  }

  static void *serve(void *arg) noexcept {
    auto *self = static_cast<RowBandWorkers *>(arg);
    std::unique_lock<std::mutex> lock(self->mutex_);
    unsigned seen = self->generation_;
    self->waiting_++;
    self->ready_.notify_one();
    for (;;) {
      self->wake_.wait(lock, [&] { return self->quit_ || self->generation_ != seen; });
      if (self->quit_) return nullptr;
      seen = self->generation_;
      // A worker beyond the call's number of cores leaves the job to the others.
      if (self->seats_ == 0) continue;
      self->seats_--;
      void (*job)(void *) = self->job_;
      void *job_arg = self->job_arg_;
      lock.unlock();
      job(job_arg);
      lock.lock();
      if (--self->running_ == 0) self->done_.notify_one();
    }
  }

  std::mutex call_mutex_;
  std::mutex mutex_;
  std::condition_variable wake_, done_, ready_;
  std::vector<pthread_t> threads_;
  void (*job_)(void *) = nullptr;
  void *job_arg_ = nullptr;
  unsigned generation_ = 0;
  int waiting_ = 0;  // workers started and waiting for jobs
  int seats_ = 0;    // workers the current job still takes
  int running_ = 0;  // workers that took the current job and have not left it
  bool quit_ = false;
};
