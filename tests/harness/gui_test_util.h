// Helpers for tests that drive GTK code in-process under the virtual X server.
#pragma once

#include <functional>

namespace suite_test {

// True when a display was opened and gtk_init succeeded (the harness main does it).
bool have_display();

// Iterates the GTK main loop until cond() holds or timeout_ms expires.
// Returns the final value of cond(). Never sleeps for a fixed time.
bool iterate_until(const std::function<bool()> &cond, int timeout_ms = 5000);

// Iterates the main loop until no events are pending (bounded by timeout_ms).
void drain_events(int timeout_ms = 2000);

}  // namespace suite_test

// Skips the current GoogleTest test, saying why, when there is no display (the
// suite's tests run under a virtual X server: make test, or xvfb-run -a ctest ...).
#define SUITE_REQUIRE_DISPLAY()                                                          \
  do {                                                                                   \
    if (!suite_test::have_display())                                                     \
      GTEST_SKIP() << "needs an X display: run under xvfb-run -a (see README, Testing)"; \
  } while (0)
