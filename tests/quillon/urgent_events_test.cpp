// The pause of a long update runs what must not wait (input, timers, finished reads,
// redraws) and leaves idle work for later; it ends when its time is up even if a
// source is ready again and again.
#include <fcntl.h>
#include <gdk/gdk.h>
#include <glib-unix.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// A pipe watched by a source in the default context: every dispatch is counted and
// reads what is there (the read end does not block, so that a dispatch with nothing
// to read shows as a count, not as a hang).
struct WatchedPipe {
  int fds[2] = {-1, -1};
  int calls = 0;
  guint source = 0;

  explicit WatchedPipe(gint priority) {
    EXPECT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    source = g_unix_fd_add_full(priority, fds[0], G_IO_IN, on_readable, this, nullptr);
  }
  ~WatchedPipe() {
    g_source_remove(source);
    close(fds[0]);
    close(fds[1]);
  }
  void write_byte() { EXPECT_EQ(write(fds[1], "x", 1), 1); }

  static gboolean on_readable(gint fd, GIOCondition, gpointer data) {
    ++static_cast<WatchedPipe *>(data)->calls;
    char buffer[64];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
    return G_SOURCE_CONTINUE;
  }
};

// What arrives on a watched descriptor (a request from a second instance of the
// program) is handled in the pause also while idle work waits; a watch at idle
// priority is not, even when its descriptor was ready the last time it was polled.
TEST(UrgentEvents, WatchedDescriptorsArePolledAndIdleOnesLeft) {
  drain();
  WatchedPipe urgent(G_PRIORITY_DEFAULT);
  int idle = 0;
  guint idle_source = g_idle_add(count_forever, &idle);
  urgent.write_byte();
  dispatch_urgent_events(G_USEC_PER_SEC);
  EXPECT_EQ(urgent.calls, 1);
  EXPECT_EQ(idle, 0);
  g_source_remove(idle_source);

  WatchedPipe late(G_PRIORITY_DEFAULT_IDLE);
  late.write_byte();
  drain();  // read and emptied; its last poll said readable
  ASSERT_EQ(late.calls, 1);
  EXPECT_EQ(dispatch_urgent_events(G_USEC_PER_SEC), 0);
  EXPECT_EQ(late.calls, 1);
  late.write_byte();
  EXPECT_EQ(dispatch_urgent_events(G_USEC_PER_SEC), 0);
  EXPECT_EQ(late.calls, 1);
  drain();
  EXPECT_EQ(late.calls, 2);
}

}  // namespace
