// A class browser hidden in the previous run starts hidden, and its width to come
// back to is kept.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>

#include "config_store.h"
#include "gui_test_util.h"
#include "main_window.h"
#include "preferences.h"

namespace {

TEST(WindowHiddenBrowser, StartsHiddenAndKeepsItsWidth) {
  SUITE_REQUIRE_DISPLAY();
  const std::string folder = std::string(g_get_home_dir()) + "/.gnome2";
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/Quillon") << "[main_window]\n"
                                        "classbrowser_size=170\n"
                                        "classbrowser_hidden=1\n";
  preferences_load();
  main_window_create();
  ASSERT_TRUE(suite_test::iterate_until([] { return gtk_widget_get_mapped(main_window.window); }));
  suite_test::drain_events();
  EXPECT_EQ(0, gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)));
  EXPECT_EQ(170, config_get_int("Quillon/main_window/classbrowser_size=100"));
  EXPECT_EQ(1, config_get_int("Quillon/main_window/classbrowser_hidden=0"));
}

}  // namespace
