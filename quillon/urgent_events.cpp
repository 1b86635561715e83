#include "urgent_events.h"

#include <gdk/gdk.h>

#include <vector>

namespace {

// The main context's check step collects ready sources in order of priority and stops
// at the first priority less urgent than one it has found ready; with none found it
// goes on to the idle sources, which are always ready. A barrier at redraw priority,
// after the other sources of that priority and ready whenever the check gets to it,
// stops it there: the round then dispatches only sources at redraw priority or more
// urgent. The barrier is attached for the check alone, so that a main loop run from a
// dispatched source (a dialog) does not see it.
struct Barrier {
  GSource source;
  bool reached;
};

gboolean barrier_prepare(GSource *, gint *timeout) {
  *timeout = -1;
  return FALSE;
}

gboolean barrier_check(GSource *source) {
  reinterpret_cast<Barrier *>(source)->reached = true;
  return TRUE;
}

gboolean barrier_dispatch(GSource *, GSourceFunc, gpointer) { return G_SOURCE_REMOVE; }

GSourceFuncs barrier_funcs = {barrier_prepare, barrier_check, barrier_dispatch, nullptr, nullptr, nullptr};

// One round of the default main context, limited to sources of priority
// GDK_PRIORITY_REDRAW or more urgent: the sources ready before polling (pending
// window-system events, due timers, finished reads done on other threads, the frame
// clock) and those whose descriptors polling finds ready (a watched pipe or socket).
// False when none of them is ready.
bool dispatch_one_round() {
  GMainContext *context = g_main_context_default();
  if (!g_main_context_acquire(context)) return false;
  GSource *source = g_source_new(&barrier_funcs, sizeof(Barrier));
  Barrier *barrier = reinterpret_cast<Barrier *>(source);
  barrier->reached = false;
  g_source_set_priority(source, GDK_PRIORITY_REDRAW);
  g_source_attach(source, context);

  gint ready_priority = G_MAXINT;
  g_main_context_prepare(context, &ready_priority);
  std::vector<GPollFD> fds(16);
  gint timeout = 0;
  gint n = 0;
  while ((n = g_main_context_query(context, GDK_PRIORITY_REDRAW, &timeout, fds.data(), gint(fds.size()))) >
         gint(fds.size()))
    fds.resize(size_t(n));
  g_main_context_get_poll_func(context)(fds.data(), guint(n), 0);
  // False only when the set of descriptors changed meanwhile: nothing is dispatched and
  // the next round polls the new set.
  const bool checked = g_main_context_check(context, GDK_PRIORITY_REDRAW, fds.data(), n);
  // A source ready before polling stays collected; one that polling made ready is
  // collected before the barrier is reached.
  const bool urgent_ready = checked && (ready_priority <= GDK_PRIORITY_REDRAW || !barrier->reached);
  g_source_destroy(source);
  g_source_unref(source);
  // With the barrier collected, dispatching only lets go of it (a destroyed source is
  // not dispatched).
  if (checked) g_main_context_dispatch(context);
  g_main_context_release(context);
  return urgent_ready || !checked;
}

}  // namespace

int dispatch_urgent_events(gint64 budget_us) {
  const gint64 until = g_get_monotonic_time() + budget_us;
  int rounds = 0;
  while (g_get_monotonic_time() < until && dispatch_one_round()) ++rounds;
  return rounds;
}
