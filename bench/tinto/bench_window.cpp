// Times every operation run from the workbench window (its menu dispatcher, with the
// progress drawing, status texts and zoom changes) against the same operation run as
// the batch mode runs it (no display), on the generated 4000 x 3000 picture in the
// same process. The window's time is the dispatcher's with the events it leaves, plus
// the frames that draw its result; the batch mode's includes letting go of the picture
// it worked on, as `tinto --op` does. Needs a display (run under xvfb-run).
//   tinto_bench_window [--runs N] [NAME...]    all operations by default
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "arrange_exec.h"
#include "bench_picture.h"
#include "dialogs.h"
#include "filters.h"
#include "geometry_exec.h"
#include "operations.h"
#include "paint_cocktails.h"
#include "sort_exec.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Boxes are answered at once: nobody sits at the virtual screen.
int answer_box(DialogKind, const char *) { return UNSAVED_DISCARD; }

void drain() {
  while (gtk_events_pending()) gtk_main_iteration();
}

// The window's frames (layout and painting) come from its frame clock, which waits
// for its next tick: a loop that only runs pending events ends before them. Their
// own time, from before-paint to after-paint, is summed here; the wait for the tick
// is idle time and is not. A frame's drawing is only sent to the X server, which
// draws it on the screen afterwards (from shared memory, without the program waiting
// on the socket): the user sees the result only then, so each frame counts until the
// server has done it.
gint64 frame_started = 0;
double frames_ms = 0.0;
// Only while settling: during an operation the server draws its progress while the
// operation goes on, and waiting for it there would slow the operation down.
bool counting_frames = false;

// Waits until the X server has carried out everything sent to it.
void wait_for_display() {
  if (GdkDisplay *display = gdk_display_get_default()) gdk_display_sync(display);
}

void on_before_paint(GdkFrameClock *, gpointer) {
  if (counting_frames) frame_started = g_get_monotonic_time();
}

void on_after_paint(GdkFrameClock *, gpointer) {
  if (!frame_started) return;
  wait_for_display();
  frames_ms += (g_get_monotonic_time() - frame_started) / 1000.0;
  frame_started = 0;
}

gboolean set_flag(gpointer flag) {
  *static_cast<bool *>(flag) = true;
  return G_SOURCE_REMOVE;
}

// Runs pending events, then the main loop long enough for every frame they queued
// (a tick is at most a sixtieth of a second away); the time spent in those frames.
double settle() {
  frames_ms = 0.0;
  counting_frames = true;
  drain();
  bool waited = false;
  g_timeout_add(50, set_flag, &waited);
  while (!waited) g_main_context_iteration(nullptr, TRUE);
  counting_frames = false;
  return frames_ms;
}

// The dispatcher a menu entry of this operation calls, or null when it has none
// (character art opens a window of text, which the batch mode does not make).
void (*dispatcher_of(const Operation *op))(GtkMenuItem *, const char *) {
  switch (op->dispatcher) {
    case Dispatcher::Filter: return filter_exec;
    case Dispatcher::Arrange: return arrange_exec;
    case Dispatcher::Process: return process_exec;
    case Dispatcher::Sort: return sort_exec;
    case Dispatcher::Cocktail: return bat_exec;
    default: return nullptr;
  }
}

// Set when the picture an operation replaced has been freed. Object data is cleared
// after the picture's own finalization, so its pixels are gone by then.
std::atomic<bool> replaced_freed{false};
constexpr const char *kFreedKey = "bench-freed";

void mark_freed(gpointer flag) { static_cast<std::atomic<bool> *>(flag)->store(true); }

// Watches the window's picture for being freed (one picture at a time).
GdkPixbuf *watch_current() {
  GdkPixbuf *current = get_pbuf();
  replaced_freed = false;
  if (current) g_object_set_data_full(G_OBJECT(current), kFreedKey, &replaced_freed, mark_freed);
  return current;
}

// The window frees a replaced picture on another thread: it is waited for outside
// the timings, so that it does not run on into the next one.
void wait_until_freed(GdkPixbuf *before) {
  if (!before) return;
  if (get_pbuf() == before) {
    g_object_set_data(G_OBJECT(before), kFreedKey, nullptr);  // kept: nothing to wait for
    return;
  }
  const gint64 give_up = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (!replaced_freed && g_get_monotonic_time() < give_up) g_usleep(100);
  if (!replaced_freed) std::fprintf(stderr, "tinto_bench_window: the replaced picture was not freed\n");
}

}  // namespace

int main(int argc, char **argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "tinto_bench_window: no display (run under xvfb-run)\n");
    return 1;
  }
  int runs = 1;
  std::vector<const Operation *> ops;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    const Operation *op = operation_find(argv[i]);
    if (!op) {
      std::fprintf(stderr, "tinto_bench_window: unknown operation: %s\n", argv[i]);
      return 2;
    }
    ops.push_back(op);
  }
  if (ops.empty()) ops = operation_list();

  tinto_set_dialog_hook(answer_box);
  create_app();
  gtk_widget_show(app);
  drain();
  GdkPixbuf *original = generate();
  gchar *path = g_build_filename(g_get_tmp_dir(), "tinto-bench-window.png", nullptr);
  gdk_pixbuf_save(original, path, "png", nullptr, nullptr);
  display_image_file(path);
  GdkFrameClock *clock = gtk_widget_get_frame_clock(app);
  g_signal_connect(clock, "before-paint", G_CALLBACK(on_before_paint), nullptr);
  g_signal_connect(clock, "after-paint", G_CALLBACK(on_after_paint), nullptr);
  settle();

  std::printf("%-28s %10s %10s %7s   (%d x %d, median of %d)\n", "operation", "window ms", "batch ms", "ratio",
              kWidth, kHeight, runs);
  double worst = 0.0;
  std::string worst_name;
  for (const Operation *op : ops) {
    auto dispatch = dispatcher_of(op);
    if (!dispatch) continue;
    std::vector<double> window_times, batch_times;
    for (int r = 0; r < runs; r++) {
      // The window: a fresh copy installed as the picture, then the menu's dispatcher.
      GdkPixbuf *before = watch_current();
      GdkPixbuf *copy = gdk_pixbuf_copy(original);
      update_pbuf(copy);
      g_object_unref(copy);
      settle();
      wait_until_freed(before);
      before = watch_current();
      auto start = Clock::now();
      dispatch(nullptr, op->name);
      drain();
      // What the dispatcher and its events drew is on the screen only once the X
      // server has done it.
      wait_for_display();
      const double dispatched = ms_since(start);
      // The frames that show the result are part of the operation.
      window_times.push_back(dispatched + settle());
      wait_until_freed(before);

      // The batch mode: the operation alone, without a display, and then the picture
      // it worked on let go of, as `tinto --op` lets go of it after each operation
      // (freeing it when the operation made a new picture).
      GdkPixbuf *work = gdk_pixbuf_copy(original);
      OperationContext ctx;
      start = Clock::now();
      GdkPixbuf *result = operation_run(op, work, nullptr, &ctx);
      g_object_unref(work);
      batch_times.push_back(ms_since(start));
      if (result) g_object_unref(result);
    }
    const double w = median(window_times), b = median(batch_times);
    const double ratio = b > 0.0 ? w / b : 0.0;
    // Operations under 50 ms are dominated by the fixed cost of showing the result.
    if (b >= 50.0 && ratio > worst) {
      worst = ratio;
      worst_name = op->name;
    }
    std::printf("%-28s %10.1f %10.1f %7.2f\n", op->name, w, b, ratio);
    std::fflush(stdout);
  }
  std::printf("(ratio = window / batch; worst among operations of 50 ms or more: %.2f, %s)\n", worst,
              worst_name.c_str());
  g_unlink(path);
  g_free(path);
  g_object_unref(original);
  return 0;
}
