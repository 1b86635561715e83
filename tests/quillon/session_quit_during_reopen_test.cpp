// A Quit given while the session is reopened: the class-browser update of a long file
// of the session handles the window's events before the main loop runs, and the Quit
// can come from one of them. The quit cannot be taken back, so this case has a test
// program of its own.
#include <gtest/gtest.h>

#include <glib/gstdio.h>

#include <string>

#include "classbrowser.h"
#include "editor_test_fixture.h"
#include "main_window_callbacks.h"
#include "session.h"
#include "session_file.h"

namespace {

using namespace editor_test;

// A 1 ms timer: it fires only while the window handles its events, which the
// class-browser update does between the pieces of the long file. It quits once.
gboolean quit_once(gpointer data) {
  bool *quit = static_cast<bool *>(data);
  if (!*quit && tab_count() > 0) {
    *quit = true;
    on_quit1_activate(nullptr, nullptr);
  }
  return G_SOURCE_CONTINUE;
}

class QuitDuringReopen : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    force_config_folder();
    preferences.save_session = TRUE;
    preferences.php_file_extensions = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS;
    if (gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0) classbrowser_show();
  }
};

// The tabs not reopened yet when the Quit came stay in the session, after those the
// Quit wrote, and the marked one keeps its mark; no tab opens after the Quit.
TEST_F(QuitDuringReopen, TheEntriesNotReachedStayInTheSession) {
  std::string text = "<?php\n";
  for (int i = 0; i < 100000; ++i) text += "function f" + std::to_string(i) + "($a) {}\n";
  write_file(path("big.php"), text);
  write_file(path("b.txt"), "b\n");
  write_file(path("c.txt"), "c\n");
  const std::string session = full(path("big.php")) + "\n" + full(path("b.txt")) + "\n*" + full(path("c.txt")) + "\n";
  write_file(session_file_path(), session);

  bool quit = false;
  ASSERT_EQ(gtk_main_level(), 0u);
  guint timer = g_timeout_add(1, quit_once, &quit);
  session_reopen();
  g_source_remove(timer);

  ASSERT_TRUE(quit);
  EXPECT_TRUE(main_window_quitting());
  EXPECT_EQ(tab_count(), 0u);
  ASSERT_TRUE(file_exists(session_file_path()));
  EXPECT_EQ(read_file(session_file_path()), session);
}

}  // namespace
