// Showing the class browser again: the width it comes back with. It is a program of its
// own because the width remembered by a hide lasts for the whole run, and the first case
// needs a run in which no hide has happened yet.
#include <gtest/gtest.h>

#include "classbrowser.h"
#include "config_store.h"
#include "gui_test_util.h"
#include "main_window.h"
#include "preferences.h"

namespace {

gint pane_position() { return gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)); }

TEST(ClassBrowserShow, ComesBackWithTheStoredWidthFirstThenWithTheWidthTheHideRemembered) {
  SUITE_REQUIRE_DISPLAY();
  preferences_load();
  main_window_create();
  suite_test::drain_events();

  // Dragged shut without Hide: nothing is remembered, so the stored width is used.
  config_set_int("Quillon/main_window/classbrowser_size", 150);
  gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), 0);
  classbrowser_show();
  EXPECT_EQ(pane_position(), 150);
  config_drop_all();  // what was synced is on disk
  EXPECT_EQ(config_get_int("Quillon/main_window/classbrowser_hidden=1"), 0);

  // Hide remembers the stored width of that moment; a later change of the stored value
  // does not move what Show gives back.
  config_set_int("Quillon/main_window/classbrowser_size", 120);
  classbrowser_hide();
  EXPECT_EQ(pane_position(), 0);
  config_set_int("Quillon/main_window/classbrowser_size", 170);
  classbrowser_show();
  EXPECT_EQ(pane_position(), 120);
}

}  // namespace
