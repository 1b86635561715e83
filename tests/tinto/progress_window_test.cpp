// Progress in the window: reports are shown sparsely, only the part of the window on
// the screen is redrawn for them, and one stop request ends a whole operation.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app.h"
#include "dialogs.h"
#include "filters.h"
#include "gui_test_util.h"
#include "key_events.h"
#include "paint_cocktails.h"
#include "paint_fixtures.h"
#include "window_fixtures.h"

using namespace fixture;

namespace {

int answer_box(DialogKind, const char *) { return UNSAVED_DISCARD; }

class Progress : public AppWindowTest<answer_box> {};

void load_picture(GdkPixbuf *pb, const char *name) {
  const std::string path = tmp_path(name);
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  display_image_file(path.c_str());
  suite_test::iterate_until([] {
    return gtk_widget_get_allocated_height(drawing_area) >= get_image_info()->height;
  }, 3000);
  suite_test::drain_events();
}

int meter_changes = 0;
void count_meter(GObject *, GParamSpec *, gpointer) { meter_changes++; }

TEST_F(Progress, ReportsAreShownAtMostTwentyTimesASecondButTheLastAlways) {
  Picture pb = flat(40, 30, {10, 20, 30});
  load_picture(pb.get(), "progress-rate.png");
  OperationContext *ctx = gui_operation_context();
  const gulong handler = g_signal_connect(progress_bar, "notify::fraction", G_CALLBACK(count_meter), nullptr);
  meter_changes = 0;
  const gint64 start = g_get_monotonic_time();
  const int reports = 2000;
  for (int i = 1; i < reports; i++) operation_progress(ctx, get_pbuf(), 0.25 + 0.5 * i / reports);
  const double seconds = (g_get_monotonic_time() - start) / 1e6;
  // One report may be shown at once, then one per twentieth of a second at most.
  EXPECT_LE(meter_changes, 2 + static_cast<int>(seconds * 20)) << reports << " reports in " << seconds << " s";
  EXPECT_GE(meter_changes, 1);
  operation_progress(ctx, get_pbuf(), 1.0);
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(progress_bar)), 1.0) << "the last report is shown";
  g_signal_handler_disconnect(progress_bar, handler);
}

TEST_F(Progress, AProgressDrawingRedrawsOnlyThePartOfTheWindowOnTheScreen) {
  // Larger than the virtual screen: the window at 100% reaches beyond it.
  Picture big = flat(2400, 1800, {200, 100, 50});
  load_picture(big.get(), "progress-big.png");
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  GdkWindow *root = gdk_screen_get_root_window(gdk_window_get_screen(win));
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  ASSERT_GT(gtk_widget_get_allocated_width(drawing_area), sw);
  ASSERT_GT(gtk_widget_get_allocated_height(drawing_area), sh);
  suite_test::drain_events();

  Picture work = flat(2400, 1800, {1, 2, 3});
  redraw_image(work.get());
  // What is waiting to be painted, in the drawing area's coordinates.
  GdkWindow *toplevel = gtk_widget_get_window(app);
  cairo_region_t *pending = gdk_window_get_update_area(toplevel);
  ASSERT_NE(pending, nullptr) << "the drawing is queued";
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(pending, &extents);
  cairo_region_destroy(pending);
  int ox = 0, oy = 0;
  gdk_window_get_origin(toplevel, &ox, &oy);
  EXPECT_GE(extents.x + ox, 0);
  EXPECT_GE(extents.y + oy, 0);
  EXPECT_LE(extents.x + ox + extents.width, sw) << "nothing beyond the screen's right edge";
  EXPECT_LE(extents.y + oy + extents.height, sh) << "nothing below the screen";
  EXPECT_GT(extents.width * extents.height, 0);
  tinto_view_shown();
  suite_test::drain_events();
}

// Presses Escape at the first meter change of the cocktail and counts the filter
// cycles that start after it.
bool escape_pressed = false;
int cycles_after_escape = 0;
void escape_once(GObject *, GParamSpec *, gpointer) {
  if (!escape_pressed && get_image_info()->busy) {
    escape_pressed = true;
    filter_break_execution();
  }
}
void count_cycles(GtkStatusbar *, guint, gchar *text, gpointer) {
  if (escape_pressed && g_str_has_suffix(text, ": EXECUTING...")) cycles_after_escape++;
}

TEST_F(Progress, OneEscapeStopsAWholeCocktail) {
  // Flora starts with Sketch, whose noise reduction looks at the stop request, and
  // has six more filters after it.
  Picture pb = noisy(402, 300);
  load_picture(pb.get(), "progress-cocktail.png");
  const gulong meter = g_signal_connect(progress_bar, "notify::fraction", G_CALLBACK(escape_once), nullptr);
  const gulong pushed = g_signal_connect(appbar, "text-pushed", G_CALLBACK(count_cycles), nullptr);
  escape_pressed = false;
  cycles_after_escape = 0;
  bat_exec(nullptr, "Flora");
  g_signal_handler_disconnect(progress_bar, meter);
  g_signal_handler_disconnect(appbar, pushed);
  ASSERT_TRUE(escape_pressed);
  EXPECT_EQ(cycles_after_escape, 0) << "no filter of the cocktail starts after the stop";
  EXPECT_EQ(break_execution, 0) << "the request is used up";
  EXPECT_STREQ(appbar_text(), "Flora: DONE");
  EXPECT_EQ(get_image_info()->busy, 0);
}

// Each filter of the cocktail is made to take 30 ms (its status "...: DONE" comes at
// its end); Escape is pressed as the second one ends.
std::vector<std::string> steps_done;
std::vector<double> meter_shown;
gint64 step_began = 0;
void slow_step(GtkStatusbar *, guint, gchar *text, gpointer) {
  if (!g_str_has_suffix(text, ": DONE") || g_str_has_prefix(text, "Becky")) return;
  while (g_get_monotonic_time() < step_began + 30000) g_usleep(1000);
  step_began = g_get_monotonic_time();
  steps_done.push_back(text);
  if (steps_done.size() == 2) suite_test::queue_key(app, GDK_KEY_Escape);  // read when the main loop turns
}
void note_meter(GObject *bar, GParamSpec *, gpointer) {
  meter_shown.push_back(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)));
}

// A cocktail is one operation: its steps are progress reports, shown at most 20 times
// a second from a twentieth of a second after it began, however short each step is;
// whether a step is shown is known only once it has ended. A stop pressed during a
// step is read when the step is shown, and no filter starts after it.
TEST_F(Progress, ACocktailShowsItsStepsAsProgressAndStopsAtTheStepAStopCameIn) {
  Picture pb = noisy(120, 90);
  load_picture(pb.get(), "progress-cocktail-steps.png");
  // The pause after any report shown before is over.
  ASSERT_TRUE(suite_test::iterate_until([] { return tinto_progress_due(0.5); }, 3000));
  break_execution = 0;
  steps_done.clear();
  meter_shown.clear();
  const gulong pushed = g_signal_connect(appbar, "text-pushed", G_CALLBACK(slow_step), nullptr);
  const gulong meter = g_signal_connect(progress_bar, "notify::fraction", G_CALLBACK(note_meter), nullptr);
  step_began = g_get_monotonic_time();
  bat_exec(nullptr, "Becky");  // Impulse 0.5, Monotonic 0.7, Autumn Leaves 0.9, Pow-Contrast-On 1.0
  g_signal_handler_disconnect(appbar, pushed);
  g_signal_handler_disconnect(progress_bar, meter);
  // The second step ends 60 ms into the cocktail: its report is due.
  const bool second_shown = std::find(meter_shown.begin(), meter_shown.end(), 0.7) != meter_shown.end();
  EXPECT_TRUE(second_shown) << "the meter shows the second step";
  EXPECT_EQ(steps_done, (std::vector<std::string>{"Impulse: DONE", "Monotonic: DONE"}))
      << "the cocktail stops after the step the stop came in";
  EXPECT_EQ(break_execution, 0) << "the request is used up";
  EXPECT_STREQ(appbar_text(), "Becky: DONE");
}

}  // namespace
