// The pause of a long update runs what must not wait (input, timers, finished reads,
// redraws) and leaves idle work for later; it ends when its time is up even if a
// source is ready again and again.
#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include "urgent_events.h"

namespace {

gboolean count_once(gpointer data) {
  ++*static_cast<int *>(data);
  return G_SOURCE_REMOVE;
}

gboolean count_forever(gpointer data) {
  ++*static_cast<int *>(data);
  return G_SOURCE_CONTINUE;
}

void drain() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

TEST(UrgentEvents, RunsSourcesUpToRedrawPriorityAndLeavesIdleWork) {
  drain();
  struct Case {
    gint priority;
    bool runs_in_pause;
  };
  const Case cases[] = {
      {G_PRIORITY_HIGH, true},         {G_PRIORITY_DEFAULT, true},      {G_PRIORITY_HIGH_IDLE, true},
      {GDK_PRIORITY_REDRAW, true},     {GDK_PRIORITY_REDRAW + 1, false}, {G_PRIORITY_DEFAULT_IDLE, false},
      {G_PRIORITY_LOW, false},
  };
  int ran[G_N_ELEMENTS(cases)] = {};
  for (size_t k = 0; k < G_N_ELEMENTS(cases); ++k)
    g_idle_add_full(cases[k].priority, count_once, &ran[k], nullptr);
  // A timer that is due runs as well.
  int timer = 0;
  g_timeout_add(0, count_once, &timer);
  g_usleep(1000);

  dispatch_urgent_events(G_USEC_PER_SEC);
  for (size_t k = 0; k < G_N_ELEMENTS(cases); ++k)
    EXPECT_EQ(ran[k], cases[k].runs_in_pause ? 1 : 0) << "priority " << cases[k].priority;
  EXPECT_EQ(timer, 1);

  // The idle work left is done by the main loop afterwards.
  drain();
  for (size_t k = 0; k < G_N_ELEMENTS(cases); ++k) EXPECT_EQ(ran[k], 1) << "priority " << cases[k].priority;
}

TEST(UrgentEvents, NothingReadyMeansNoRound) {
  drain();
  EXPECT_EQ(dispatch_urgent_events(G_USEC_PER_SEC), 0);
  int idle = 0;
  g_idle_add(count_once, &idle);
  EXPECT_EQ(dispatch_urgent_events(G_USEC_PER_SEC), 0);
  EXPECT_EQ(idle, 0);
  drain();
  EXPECT_EQ(idle, 1);
}

TEST(UrgentEvents, EndsWhenTheBudgetIsSpentThoughASourceStaysReady) {
  drain();
  int calls = 0;
  guint source = g_idle_add_full(G_PRIORITY_DEFAULT, count_forever, &calls, nullptr);
  const int rounds = dispatch_urgent_events(2000);
  g_source_remove(source);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(rounds, calls);
}

}  // namespace
