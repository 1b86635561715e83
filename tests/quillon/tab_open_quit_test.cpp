// A Quit that comes while the class browser reads the folder of a file just opened
// (its update handles the window's events): the new tab is already whole, so the
// session written by that Quit holds it and closing the tabs frees it once.
#include <gtest/gtest.h>

#include "quit_test_fixture.h"

namespace {

using namespace editor_test;

TEST_F(QuitTest, QuitWhileTheNewTabsFolderIsReadSavesAndClosesThatTab) {
  write_file(path("a.php"), "<?php\nclass A {}\n");
  write_file(path("b.php"), "<?php\nfunction b() {}\n");
  open(path("a.php"));
  ASSERT_EQ(tab_count(), 1u);

  quit_at_the_next_events();
  ASSERT_EQ(switch_to_file_or_open(path("b.php").c_str(), 0), 1);
  ASSERT_TRUE(settle());

  ASSERT_TRUE(quit);
  EXPECT_EQ(tab_count(), 0u);
  EXPECT_EQ(main_window.current_editor, nullptr);
  EXPECT_EQ(read_file(session_file_path()), full(path("a.php")) + "\n*" + full(path("b.php")) + "\n");
}

}  // namespace
