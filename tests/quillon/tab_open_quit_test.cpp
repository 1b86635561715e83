// A Quit that comes while the class browser reads the folder of a file just opened
// (its update handles the window's events): the new tab is already whole, so the
// session written by that Quit holds it and closing the tabs frees it once.
// The quit cannot be taken back, so this case has a test program of its own.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include "classbrowser.h"
#include "editor_test_fixture.h"
#include "main_window_callbacks.h"
#include "session.h"
#include "session_file.h"

namespace {

using namespace editor_test;

// Quits the way the window's close button does.
gboolean quit_from_an_event(gpointer data) {
  *static_cast<bool *>(data) = true;
  main_window_destroy_event(nullptr, nullptr);
  return G_SOURCE_REMOVE;
}

class TabOpenQuit : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    force_config_folder();
    g_remove(session_file_path().c_str());
    preferences.save_session = TRUE;
    preferences.php_file_extensions = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS;
    if (gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0) classbrowser_show();
    ASSERT_TRUE(settle());
  }
  void after_tabs_closed() override { g_remove(session_file_path().c_str()); }
};

TEST_F(TabOpenQuit, QuitWhileTheNewTabsFolderIsReadSavesAndClosesThatTab) {
  write_file(path("a.php"), "<?php\nclass A {}\n");
  write_file(path("b.php"), "<?php\nfunction b() {}\n");
  open(path("a.php"));
  ASSERT_EQ(tab_count(), 1u);

  bool quit = false;
  // At the priority of input events (the close button is one), so that the first
  // round of events of the update opening b.php runs it.
  g_idle_add_full(G_PRIORITY_DEFAULT, quit_from_an_event, &quit, nullptr);
  ASSERT_EQ(switch_to_file_or_open(path("b.php").c_str(), 0), 1);
  ASSERT_TRUE(settle());

  ASSERT_TRUE(quit);
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_EQ(main_window.current_editor, nullptr);
  EXPECT_EQ(read_file(session_file_path()), full(path("a.php")) + "\n*" + full(path("b.php")) + "\n");
}

}  // namespace
