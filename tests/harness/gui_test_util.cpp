/*
 * Runs the default GLib main loop in bounded steps, so that a test can wait for a condition or
 * clear pending events, and keeps a flag telling whether a display is ready.
 */
#include "gui_test_util.h"

#include <gtk/gtk.h>

namespace suite_test {

namespace {
bool display_ready = false;
}

void set_display_ready(bool ready) { display_ready = ready; }

bool have_display() { return display_ready; }

bool iterate_until(const std::function<bool()> &cond, int timeout_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (!cond()) {
    // The condition is tested once more at the deadline, so a late success still counts.
    if (g_get_monotonic_time() >= deadline) return cond();
    // Block for at most a short while so time-outs are honoured even when idle.
    if (!g_main_context_pending(nullptr)) {
      guint id = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
      g_main_context_iteration(nullptr, TRUE);
      // Another source may have ended the wait first, leaving the timer installed.
      if (g_main_context_find_source_by_id(nullptr, id)) g_source_remove(id);
    } else {
      g_main_context_iteration(nullptr, FALSE);
    }
  }
  return true;
}

void drain_events(int timeout_ms) {
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  while (g_main_context_pending(nullptr) && g_get_monotonic_time() < deadline)
    g_main_context_iteration(nullptr, FALSE);
}

}  // namespace suite_test
