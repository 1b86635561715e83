// The workbench window under a compositing manager, which keeps the whole window in
// a picture of its own, beyond the screen's edges too, and shows it again from there
// when the window moves: nothing asks the window to draw those parts then. The test
// has an X server of its own, where it starts the compositing manager.
#include <gtest/gtest.h>
#include <gdk/gdk.h>
#include <signal.h>
#include <sys/wait.h>

#include <string>

#include "app.h"
#include "dialogs.h"
#include "filters.h"
#include "paint_fixtures.h"
#include "window_fixtures.h"

namespace {

int answer_box(DialogKind, const char *) { return UNSAVED_CANCEL; }

ImageInfo *mii() { return get_image_info(); }

GPid compositor = 0;

class Composited : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!suite_test::have_display()) return;
    const gchar *argv[] = {"xcompmgr", nullptr};
    GError *error = nullptr;
    if (!g_spawn_async(nullptr, const_cast<gchar **>(argv), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                       nullptr, nullptr, &compositor, &error)) {
      ADD_FAILURE() << "xcompmgr (scripts/install-deps installs it): " << error->message;
      g_error_free(error);
      compositor = 0;
      return;
    }
    // Before the window is made: it chooses how to paint from whether the screen is
    // composited.
    suite_test::iterate_until([] { return gdk_screen_is_composited(gdk_screen_get_default()); }, 5000);
    tinto_set_dialog_hook(answer_box);
    fixture::show_app_window();
    suite_test::drain_events();
  }
  static void TearDownTestSuite() {
    if (!compositor) return;
    kill(compositor, SIGTERM);
    waitpid(compositor, nullptr, 0);
    g_spawn_close_pid(compositor);
    compositor = 0;
  }
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    if (!compositor) GTEST_SKIP() << "no compositing manager";
    ASSERT_TRUE(gdk_screen_is_composited(gdk_screen_get_default())) << "the compositing manager runs";
  }
};

// Screen pixels of the drawing area's picture that do not show pbuf's pixels, among
// those in the part of the screen given (x0, y0)-(x1, y1).
int wrong_on_screen(int x0, int y0, int x1, int y1) {
  int ax = 0, ay = 0;
  gdk_window_get_origin(gtk_widget_get_window(drawing_area), &ax, &ay);
  GdkPixbuf *screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x0, y0, x1 - x0, y1 - y0);
  if (!screen) return -1;
  const int pw = gdk_pixbuf_get_width(mii()->pbuf), ph = gdk_pixbuf_get_height(mii()->pbuf);
  int wrong = 0;
  for (int y = y0; y < y1; y += 3)
    for (int x = x0; x < x1; x += 3) {
      const int px = x - ax - mii()->offset_x, py = y - ay - mii()->offset_y;
      if (px < 0 || py < 0 || px >= pw || py >= ph) continue;
      if (fixture::rgb(screen, y - y0, x - x0) != fixture::rgb(mii()->pbuf, py, px)) wrong++;
    }
  g_object_unref(screen);
  return wrong;
}

TEST_F(Composited, APictureBeyondTheScreenShowsWhereTheMovedWindowBringsItOntoTheScreen) {
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  const int pw = sw + 400, ph = sh + 300;
  fixture::Picture pic = fixture::make(pw, ph, [](int r, int c) {
    return fixture::Rgb{(c * 7 + r) % 256, (c ^ r) & 255, (c * r) % 251};
  });
  const std::string path = fixture::tmp_path("beyond-the-screen.png");
  ASSERT_TRUE(gdk_pixbuf_save(pic.get(), path.c_str(), "png", nullptr, nullptr));
  gtk_window_move(GTK_WINDOW(app), 0, 0);
  display_image_file(path.c_str());
  ASSERT_TRUE(suite_test::iterate_until([] {
    return gtk_widget_get_allocated_width(drawing_area) == mii()->width &&
           gtk_widget_get_allocated_height(drawing_area) == mii()->height;
  }, 5000)) << "the window takes the picture's size";
  // An operation's result is drawn too, also beyond the screen.
  filter_exec(nullptr, "Reverse");
  suite_test::drain_events();

  // Moved up and left: the picture's lower right part comes onto the screen.
  gtk_window_move(GTK_WINDOW(app), -400, -300);
  int ax = 0, ay = 0;
  ASSERT_TRUE(suite_test::iterate_until([&] {
    gdk_window_get_origin(gtk_widget_get_window(drawing_area), &ax, &ay);
    return ax < -300 && ay < -200;
  }, 5000)) << "the window moves";
  // The compositing manager shows the window's kept picture again when it gets to it.
  int wrong = -1;
  suite_test::iterate_until([&] { return (wrong = wrong_on_screen(sw - 400, sh - 300, sw, sh)) == 0; }, 5000);
  EXPECT_EQ(wrong, 0) << "pixels of the part that was beyond the screen";
  gtk_window_move(GTK_WINDOW(app), 0, 0);
}

}  // namespace
