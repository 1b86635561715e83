// Proves the GUI harness: a real GTK window is mapped on the virtual X server,
// seen through the main-loop helper, and destroyed again.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "gui_test_util.h"

// Checks the harness from two sides. The first test reads only the environment, so it runs without
// a display too, while the other two skip themselves when none was opened. Those two depend on
// iterate_until to turn the main loop, once with conditions that a real window makes true and once
// with a condition that never holds.
TEST(Harness, PrivateHomeAndTmp) {
  const char *home = std::getenv("HOME");
  const char *tmp = std::getenv("TMPDIR");
  ASSERT_NE(home, nullptr);
  ASSERT_NE(tmp, nullptr);
  EXPECT_NE(std::string(home).find("suite-test."), std::string::npos);
  EXPECT_NE(std::string(tmp).find("suite-test."), std::string::npos);
}

TEST(Harness, OpensAndClosesARealWindow) {
  SUITE_REQUIRE_DISPLAY();
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "harness");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 80);
  bool destroyed = false;
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget *, gpointer flag) {
                     *static_cast<bool *>(flag) = true;
                   }),
                   &destroyed);
  gtk_widget_show_all(window);
  // This stops the test on failure, because the lines below need the GdkWindow, which a widget has
  // only once it is realized.
  ASSERT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_mapped(window) != FALSE; }));
  GdkWindow *gdk = gtk_widget_get_window(window);
  ASSERT_NE(gdk, nullptr);
  EXPECT_TRUE(gdk_window_is_visible(gdk));
  gtk_widget_destroy(window);
  EXPECT_TRUE(suite_test::iterate_until([&] { return destroyed; }));
}

TEST(Harness, IterateUntilHonoursTheTimeout) {
  SUITE_REQUIRE_DISPLAY();
  const gint64 start = g_get_monotonic_time();
  EXPECT_FALSE(suite_test::iterate_until([] { return false; }, 100));
  // The clock counts microseconds, so 100 ms is 100000. With only a lower bound, a slow machine
  // cannot fail this line.
  EXPECT_GE(g_get_monotonic_time() - start, 100 * 1000);
}
