// GoogleTest main for the suite: opens the display when there is one, so GUI tests
// can create real widgets, and leaves display-free tests unaffected.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>

namespace suite_test {
void set_display_ready(bool ready);
}

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "");
  if (g_getenv("DISPLAY") && *g_getenv("DISPLAY"))
    suite_test::set_display_ready(gtk_init_check(&argc, &argv));
  return RUN_ALL_TESTS();
}
