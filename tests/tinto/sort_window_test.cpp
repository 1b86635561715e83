// Sorting demonstrations in the window: a picture that replaces the current one
// while the frames run pending events (a drop on the window) does not pull the
// animated picture away from under the demonstration; the meter ends empty.
#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "gui_test_util.h"
#include "paint_fixtures.h"
#include "sort_exec.h"
#include "window_fixtures.h"

using namespace fixture;

namespace {

std::string save(GdkPixbuf *pb, const char *name) {
  const std::string path = tmp_path(name);
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  return path;
}

// Set when the first picture is released.
bool released = false;
// Whether the replacement ran in the middle of the frames, and whether the first
// picture was still alive right after it and a repaint of the window.
bool replaced_during_frames = false;
bool alive_after_replacement = false;
std::string second_path;

// Runs from the pending events of the last frame: loads the second picture (as a
// drop would) and paints the window, which lets go of every picture the window
// itself held.
gboolean replace_during_frames(gpointer) {
  display_image_file(second_path.c_str());
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 200);
  cairo_t *cr = cairo_create(surface);
  paint_drawing_area(cr, 200, 200);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  replaced_during_frames = true;
  alive_after_replacement = !released;
  return G_SOURCE_REMOVE;
}

// The meter reaching 1.0 is the last frame; its pending events run the replacement.
void on_meter_changed(GObject *bar, GParamSpec *, gpointer) {
  if (!replaced_during_frames && gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)) >= 1.0)
    g_idle_add(replace_during_frames, nullptr);
}

TEST(SortWindow, APictureLoadedDuringTheFramesLeavesTheDemonstrationItsOwn) {
  SUITE_REQUIRE_DISPLAY();
  show_app_window();
  Picture first = noisy(60, 40, 1);
  Picture second = noisy(30, 20, 2);
  const std::string first_path = save(first.get(), "sort-first.png");
  second_path = save(second.get(), "sort-second.png");
  display_image_file(first_path.c_str());
  suite_test::drain_events();
  g_object_weak_ref(G_OBJECT(get_pbuf()), [](gpointer, GObject *) { released = true; }, nullptr);
  const gulong handler = g_signal_connect(progress_bar, "notify::fraction", G_CALLBACK(on_meter_changed), nullptr);
  sort_exec(nullptr, "Heap Sort");
  g_signal_handler_disconnect(progress_bar, handler);
  EXPECT_EQ(std::string(appbar_text()), "Heap Sort: DONE");
  ASSERT_TRUE(replaced_during_frames);
  EXPECT_TRUE(alive_after_replacement);
  // The new picture is shown as it was loaded.
  EXPECT_TRUE(same(get_pbuf(), second.get()));
}

TEST(SortWindow, TheMeterIsEmptyAfterEveryDemonstration) {
  // The frames fill the meter; once the demonstration is done it shows nothing, also
  // when its last frame came just before the end (a small picture sorts at once). A
  // last frame at 1.0 is always shown; the others may all fall between the frames
  // the window shows.
  SUITE_REQUIRE_DISPLAY();
  show_app_window();
  Picture pic = noisy(300, 200, 3);
  display_image_file(save(pic.get(), "sort-meter.png").c_str());
  suite_test::drain_events();
  const struct {
    const char *name;
    bool ends_full;
  } cases[] = {{"Fast Quick Sort", true}, {"Quick Sort", true}, {"Comb Sort", false},
               {"Shell Sort", true},      {"Heap Sort", true},  {"K & R", false}};
  for (const auto &c : cases) {
    double fullest = 0.0;
    const gulong handler = g_signal_connect(progress_bar, "notify::fraction",
                                            G_CALLBACK(+[](GObject *bar, GParamSpec *, gpointer fullest) {
                                              double &f = *static_cast<double *>(fullest);
                                              f = MAX(f, gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)));
                                            }),
                                            &fullest);
    sort_exec(nullptr, c.name);
    g_signal_handler_disconnect(progress_bar, handler);
    if (c.ends_full) {
      EXPECT_DOUBLE_EQ(fullest, 1.0) << c.name << ": the last frame filled the meter";
    }
    EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(progress_bar)), 0.0) << c.name;
    EXPECT_EQ(std::string(appbar_text()), std::string(c.name) + ": DONE");
  }
}

}  // namespace
