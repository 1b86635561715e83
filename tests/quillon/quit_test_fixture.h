// For test programs of one Quit each (a Quit cannot be taken back): the session is
// kept, the class browser is shown, and the close button is pressed from an event.
#pragma once

#include <glib/gstdio.h>

#include "classbrowser.h"
#include "editor_test_fixture.h"
#include "main_window_callbacks.h"
#include "session.h"
#include "session_file.h"

namespace editor_test {

class QuitTest : public EditorFolderTest {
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

  // The window's close button is pressed among the first events the window handles
  // from now on (at the priority of input events); `quit` tells whether it was.
  void quit_at_the_next_events() {
    g_idle_add_full(G_PRIORITY_DEFAULT, quit_from_an_event, &quit, nullptr);
  }
  bool quit = false;

 private:
  static gboolean quit_from_an_event(gpointer data) {
    *static_cast<bool *>(data) = true;
    main_window_destroy_event(nullptr, nullptr);
    return G_SOURCE_REMOVE;
  }
};

}  // namespace editor_test
