// classbrowser-update-bench DIR...: opens one tab in each DIR in the editor's window and
// times a class-browser update over those folders: the first one (every row is new) and
// then repeated ones (every record is found again). A 10 ms ticker runs meanwhile; the
// longest gap between its ticks shows how long the window went without handling events.
// For the first update it also gives the time until the tree has been drawn with its
// rows, which is when the user sees them: the view's work on a new store and whatever
// the window runs before its next frame come after the update's own end.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../editor_bench_window.h"
#include "classbrowser.h"
#include "editor.h"
#include "main_window.h"
#include "preferences.h"
#include "tab.h"

namespace {

struct Ticker {
  gint64 last = 0;
  gint64 longest_gap = 0;
};

gboolean tick(gpointer data) {
  Ticker *t = static_cast<Ticker *>(data);
  gint64 now = g_get_monotonic_time();
  if (t->last) t->longest_gap = std::max(t->longest_gap, now - t->last);
  t->last = now;
  return G_SOURCE_CONTINUE;
}

// The time from start until the tree view has finished a drawing begun after now, in
// ms; negative when none comes within 10 s.
double drawn_after(gint64 start) {
  bool drawn = false;
  GtkWidget *view = main_window.classbrowser_view;
  gulong handler = g_signal_connect_after(view, "draw", G_CALLBACK(+[](GtkWidget *, cairo_t *, gpointer data) {
                                            *static_cast<bool *>(data) = true;
                                            return FALSE;
                                          }),
                                          &drawn);
  gtk_widget_queue_draw(view);
  const gint64 give_up = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!drawn && g_get_monotonic_time() < give_up) g_main_context_iteration(nullptr, TRUE);
  const gint64 end = g_get_monotonic_time();
  g_signal_handler_disconnect(view, handler);
  return drawn ? double(end - start) / 1000.0 : -1.0;
}

// Runs fn with the ticker going; returns the wall time in ms and the longest gap, and
// when drawn_ms is given, the time until the tree has been drawn after fn.
double timed(void (*fn)(), double *longest_gap_ms, double *drawn_ms = nullptr) {
  Ticker ticker;
  guint source = g_timeout_add(10, tick, &ticker);
  ticker.last = g_get_monotonic_time();
  gint64 start = g_get_monotonic_time();
  fn();
  gint64 end = g_get_monotonic_time();
  tick(&ticker);
  *longest_gap_ms = double(ticker.longest_gap) / 1000.0;
  // The ticker keeps the wait below from blocking for good.
  if (drawn_ms) *drawn_ms = drawn_after(start);
  g_source_remove(source);
  return double(end - start) / 1000.0;
}

std::string first_php_file(const std::string &dir) {
  std::vector<std::string> names;
  if (GDir *d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const gchar *name = g_dir_read_name(d))
      if (g_str_has_suffix(name, ".php")) names.emplace_back(name);
    g_dir_close(d);
  }
  std::sort(names.begin(), names.end());
  return names.empty() ? std::string() : dir + "/" + names.front();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: %s DIR...\n", argv[0]);
    return 2;
  }
  BenchEditorWindow bench(&argc, &argv, "cbbench-XXXXXX");
  while (gtk_events_pending()) gtk_main_iteration();

  // Tabs opened while the browser is hidden, so the first update below builds every row.
  classbrowser_hide();
  for (int k = 1; k < argc; ++k) {
    std::string file = first_php_file(argv[k]);
    if (file.empty()) {
      fprintf(stderr, "no .php file in %s\n", argv[k]);
      return 1;
    }
    switch_to_file_or_open(file.c_str(), 0);
  }
  // The tabs' loads finish first, so that the timings below are the browser's alone.
  auto loading = [] {
    for (GSList *node = editors; node; node = node->next)
      if (static_cast<Editor *>(node->data)->io_pending) return true;
    return false;
  };
  while (loading()) g_main_context_iteration(nullptr, TRUE);
  while (gtk_events_pending()) gtk_main_iteration();

  double gap = 0;
  double drawn = 0;
  double first = timed(classbrowser_show, &gap, &drawn);
  size_t classes = classbrowser_lists().classlist().size();
  size_t functions = classbrowser_lists().functionlist().size();
  printf("update with tabs in %d folders (%zu files, %zu classes, %zu functions):\n", argc - 1,
         classbrowser_lists().filelist().size(), classes, functions);
  printf("  first update %.1f ms (longest time without event handling %.1f ms)\n", first, gap);
  printf("  first update until the tree is drawn %.1f ms\n", drawn);
  std::vector<double> again;
  double worst_gap = 0;
  for (int run = 0; run < 7; ++run) {
    again.push_back(timed(classbrowser_update, &gap));
    worst_gap = std::max(worst_gap, gap);
  }
  std::sort(again.begin(), again.end());
  printf("  repeated update median %.1f ms of %zu (longest time without event handling %.1f ms)\n",
         again[again.size() / 2], again.size(), worst_gap);

  gtk_widget_destroy(main_window.window);
  bench.remove_home();
  return 0;
}
