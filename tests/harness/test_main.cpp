// GoogleTest main for the suite: opens the display when there is one, so GUI tests
// can create real widgets, and leaves display-free tests unaffected.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>

namespace suite_test {
void set_display_ready(bool ready);
}

namespace {

// The status CTest reads as "skipped" (SKIP_RETURN_CODE of every suite test).
constexpr int kSkipped = 77;

// Without a display the toolkit ends the program with an error the moment a test
// makes a widget: say why and leave with the skip status instead.
void skip_on_toolkit_error(const gchar *domain, GLogLevelFlags, const gchar *message, gpointer) {
  std::fprintf(stderr,
               "SKIPPED: this test program needs an X display (%s: %s).\n"
               "Run it under a virtual server: xvfb-run -a ctest --test-dir build -R NAME\n",
               domain, message);
  std::fflush(nullptr);
  _exit(kSkipped);
}

// The same for the toolkit's structured messages, which bypass the handlers above.
GLogWriterOutput skip_on_structured_toolkit_error(GLogLevelFlags level, const GLogField *fields,
                                                  gsize count, gpointer data) {
  if (level & G_LOG_LEVEL_ERROR) {
    const char *domain = "", *message = "";
    for (gsize i = 0; i < count; ++i) {
      if (g_strcmp0(fields[i].key, "GLIB_DOMAIN") == 0) domain = static_cast<const char *>(fields[i].value);
      if (g_strcmp0(fields[i].key, "MESSAGE") == 0) message = static_cast<const char *>(fields[i].value);
    }
    if (g_strcmp0(domain, "Gtk") == 0 || g_strcmp0(domain, "Gdk") == 0)
      skip_on_toolkit_error(domain, level, message, data);
  }
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  std::setlocale(LC_ALL, "");
  if (g_getenv("DISPLAY") && *g_getenv("DISPLAY"))
    suite_test::set_display_ready(gtk_init_check(&argc, &argv));
  else {
    std::fprintf(stderr, "NOTE: no X display; tests that need one are skipped\n");
    for (const char *domain : {"Gtk", "Gdk"})
      g_log_set_handler(domain, static_cast<GLogLevelFlags>(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                        skip_on_toolkit_error, nullptr);
    g_log_set_writer_func(skip_on_structured_toolkit_error, nullptr, nullptr);
  }
  return RUN_ALL_TESTS();
}
