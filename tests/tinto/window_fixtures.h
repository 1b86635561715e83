// Helpers for the tests that drive the workbench window in-process.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "app.h"
#include "dialogs.h"
#include "gui_test_util.h"

namespace fixture {

// Builds the main window, shows it and waits until it is mapped on the display.
inline void show_app_window() {
  create_app();
  gtk_widget_show(app);
  suite_test::iterate_until([] { return gtk_widget_get_mapped(app); }, 3000);
}

// A suite of tests on the one main window: Hook answers every message box, the
// window is shown once for the whole suite, and each test needs the display.
// A suite that resets its own state per test calls this SetUp first.
template <DialogHook Hook>
class AppWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    tinto_set_dialog_hook(Hook);
    show_app_window();
    suite_test::drain_events();
  }
  void SetUp() override { SUITE_REQUIRE_DISPLAY(); }
};

}  // namespace fixture
