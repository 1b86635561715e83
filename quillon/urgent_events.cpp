#include "urgent_events.h"

#include <gdk/gdk.h>

#include <vector>

namespace {

// One round of the default main context, limited to sources of priority
// GDK_PRIORITY_REDRAW or more urgent: false when none of those is ready.
// g_main_context_prepare reports the most urgent priority among the sources ready
// before polling (pending window-system events, due timers, finished reads, the frame
// clock and every idle source are); when that is an idle priority nothing runs.
// Otherwise only sources at that priority or more urgent are checked and dispatched;
// with none ready before polling (so no idle source either), those that polling
// finds ready at redraw priority or more urgent.
bool dispatch_one_round() {
  GMainContext *context = g_main_context_default();
  if (!g_main_context_acquire(context)) return false;
  bool dispatched = false;
  gint priority = G_MAXINT;
  if (!g_main_context_prepare(context, &priority)) priority = GDK_PRIORITY_REDRAW;
  if (priority <= GDK_PRIORITY_REDRAW) {
    std::vector<GPollFD> fds(16);
    gint timeout = 0;
    gint n = 0;
    while ((n = g_main_context_query(context, priority, &timeout, fds.data(), gint(fds.size()))) >
           gint(fds.size()))
      fds.resize(size_t(n));
    g_main_context_get_poll_func(context)(fds.data(), guint(n), 0);
    if (g_main_context_check(context, priority, fds.data(), n)) {
      g_main_context_dispatch(context);
      dispatched = true;
    }
  }
  g_main_context_release(context);
  return dispatched;
}

}  // namespace

int dispatch_urgent_events(gint64 budget_us) {
  const gint64 until = g_get_monotonic_time() + budget_us;
  int rounds = 0;
  while (g_get_monotonic_time() < until && dispatch_one_round()) ++rounds;
  return rounds;
}
