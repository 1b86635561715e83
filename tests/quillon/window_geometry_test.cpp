// The window's size, position and class-browser width come back from the
// configuration file at start, and every new allocation goes back into it.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>
#include <string>

#include "config_store.h"
#include "gui_test_util.h"
#include "main_window.h"
#include "preferences.h"

namespace {

std::string config_file() { return std::string(g_get_home_dir()) + "/.gnome2/Quillon"; }

// Reads the disk afresh at each call, independent of what the configuration store holds in memory.
// A file that cannot be opened gives an empty string, so a caller that polls simply finds nothing
// yet.
std::string read_config_file() {
  std::ifstream in(config_file());
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The geometry a previous run left behind, written before the window exists.
class StoredGeometryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!suite_test::have_display()) return;
    // The directory has to exist first, since an ofstream creates the file but not its parents.
    g_mkdir_with_parents((std::string(g_get_home_dir()) + "/.gnome2").c_str(), 0700);
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the preferences are loaded. Loading must in turn come before the window is created
    // from them.
    std::ofstream(config_file()) << "[main_window]\n"
                                    "x=30\n"
                                    "y=40\n"
                                    "width=640\n"
                                    "height=480\n"
                                    "classbrowser_size=150\n";
    preferences_load();
    main_window_create();
    suite_test::iterate_until([] { return gtk_widget_get_mapped(main_window.window); });
    suite_test::drain_events();
  }
};

// The variable exists to run the registration before main starts the tests. GoogleTest takes
// ownership of the environment and deletes it.
const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new StoredGeometryEnvironment);

// Has to run before the other tests, which resize the same window and move its pane away from 150.
TEST(WindowGeometry, RestoredAtStart) {
  SUITE_REQUIRE_DISPLAY();
  gint width = 0, height = 0;
  gtk_window_get_default_size(GTK_WINDOW(main_window.window), &width, &height);
  EXPECT_EQ(640, width);
  EXPECT_EQ(480, height);
  // The position is polled because the X server reports it asynchronously; the default size and
  // pane position are stored in the widgets and can be read at once.
  EXPECT_TRUE(suite_test::iterate_until([] {
    gint x = -1, y = -1;
    gtk_window_get_position(GTK_WINDOW(main_window.window), &x, &y);
    return x == 30 && y == 40;
  }));
  EXPECT_EQ(150, gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)));
}

TEST(WindowGeometry, EveryAllocationIsRecorded) {
  SUITE_REQUIRE_DISPLAY();
  gtk_window_resize(GTK_WINDOW(main_window.window), 900, 700);
  ASSERT_TRUE(suite_test::iterate_until([] {
    return config_get_int("Quillon/main_window/width=400") == 900 &&
           config_get_int("Quillon/main_window/height=400") == 700;
  })) << config_get_int("Quillon/main_window/width=400") << "x"
      << config_get_int("Quillon/main_window/height=400");
  // The toolkit's allocation of a toplevel, not its place on the screen.
  GtkAllocation allocation;
  gtk_widget_get_allocation(main_window.window, &allocation);
  EXPECT_EQ(allocation.x, config_get_int("Quillon/main_window/x=20"));
  EXPECT_EQ(allocation.y, config_get_int("Quillon/main_window/y=20"));

  // The class-browser width is stored and flushed to disk at once.
  gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 180);
  // Requests a new allocation of the window, the event that leads to storing the pane's width.
  gtk_widget_queue_resize(main_window.window);
  ASSERT_TRUE(suite_test::iterate_until([] {
    return read_config_file().find("classbrowser_size=180") != std::string::npos;
  })) << read_config_file();

  // The size reaches the disk with the next flush.
  ASSERT_TRUE(config_sync());
  const std::string text = read_config_file();
  EXPECT_NE(std::string::npos, text.find("width=900")) << text;
  EXPECT_NE(std::string::npos, text.find("height=700")) << text;
}

TEST(WindowGeometry, HiddenBrowserWidthIsNotStored) {
  SUITE_REQUIRE_DISPLAY();
  gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 210);
  gtk_widget_queue_resize(main_window.window);
  ASSERT_TRUE(suite_test::iterate_until(
      [] { return config_get_int("Quillon/main_window/classbrowser_size=100") == 210; }));
  // A known width of 210 is stored by now. Resizing to 880 forces a further allocation with the
  // pane at 0, and waiting for that width proves the allocation was recorded; without the wait,
  // the last check could pass before anything had happened.
  gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 0);
  gtk_window_resize(GTK_WINDOW(main_window.window), 880, 690);
  ASSERT_TRUE(suite_test::iterate_until(
      [] { return config_get_int("Quillon/main_window/width=400") == 880; }));
  EXPECT_EQ(210, config_get_int("Quillon/main_window/classbrowser_size=100"));
}

}  // namespace
