// A Quit that comes while the session of the last run is being reopened (the window
// handles its events while the class browser reads the reopened files): the session
// written by that Quit holds every tab of the old one, and no tab opens after it.
#include <gtest/gtest.h>

#include <string>

#include "quit_test_fixture.h"

namespace {

using namespace editor_test;

TEST_F(QuitTest, QuitWhileReopeningKeepsTheWholeSession) {
  std::string text = "<?php\n";
  for (int i = 0; i < 2000; ++i) text += "function f" + std::to_string(i) + "($a) {}\n";
  write_file(path("a.php"), text);
  write_file(path("b.php"), "<?php\nclass B {}\n");
  const std::string session = "*" + full(path("a.php")) + "\n" + full(path("b.php")) + "\n";
  write_file(session_file_path(), session);

  quit_at_the_next_events();
  session_reopen();
  ASSERT_TRUE(settle());

  ASSERT_TRUE(quit);
  ASSERT_TRUE(main_window_quitting());
  EXPECT_EQ(tab_count(), 0u);  // nothing opens after the quit closed the tabs
  ASSERT_TRUE(file_exists(session_file_path()));
  EXPECT_EQ(read_file(session_file_path()), session);
}

}  // namespace
