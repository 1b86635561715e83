// Crash-safety tests: a process that writes a file is killed with SIGKILL at spread
// moments of its run, and after every kill the file must hold the old or the new
// contents, nothing else.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>
#include <string>

#include "test_files.h"

namespace suite_test {

// Starts a writer `rounds` times (start() returns its process id, or -1) and kills
// each with SIGKILL after a delay drawn in the k-th of `rounds` equal slices of
// [0, span_us) (so the kills cover the whole run, from a fixed seed so a failure
// repeats); a writer that ended first is simply reaped. After each round check(k)
// looks at what was left; `reset()` puts the old contents back before each round.
inline void kill_at_spread_moments(int rounds, gint64 span_us, const std::function<void()> &reset,
                                   const std::function<pid_t()> &start, const std::function<void(int)> &check) {
  std::mt19937 random(17);
  std::uniform_real_distribution<double> within(0.0, 1.0);
  for (int k = 0; k < rounds; k++) {
    reset();
    const pid_t pid = start();
    ASSERT_GT(pid, 0);
    const gint64 delay = static_cast<gint64>(span_us * (k + within(random)) / rounds);
    g_usleep(static_cast<gulong>(delay));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    check(k);
  }
}

// How long one uninterrupted run of the writer takes, in microseconds; at least 1 ms.
inline gint64 writer_span(const std::function<pid_t()> &start) {
  const gint64 t0 = g_get_monotonic_time();
  const pid_t pid = start();
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return std::max<gint64>(1000, g_get_monotonic_time() - t0);
}

}  // namespace suite_test
