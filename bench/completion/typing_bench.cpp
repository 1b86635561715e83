// typing-bench FILE.php: times what the editor does for the user while typing PHP.
//   lists:      the PHP completion list for every two-character prefix of letters,
//               digits and "_" over the loaded function descriptions
//   tips:       one call-tip lookup per described function
//   keystrokes: FILE.php opened in the window, keys typed at its end as the toolkit
//               delivers them (insertion, char_added, update_ui, restyling, drawing),
//               and char_added + update_ui alone at the same place
// Prints one line per measurement: mean and worst time per operation in ms.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../editor_bench_window.h"
#include "completion.h"
#include "completion_lists.h"
#include "editing_behaviours.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "key_events.h"
#include "main_window.h"
#include "preferences.h"
#include "tab.h"

namespace {

struct Stats {
  double total_ms = 0, worst_ms = 0;
  size_t count = 0;
  void add(gint64 start, gint64 end) {
    const double ms = double(end - start) / 1000.0;
    total_ms += ms;
    worst_ms = std::max(worst_ms, ms);
    ++count;
  }
  void print(const char *what) const {
    printf("%-28s %8zu ops  mean %.4f ms  worst %.4f ms\n", what, count,
           count ? total_ms / double(count) : 0.0, worst_ms);
  }
};

void drain() {
  while (gtk_events_pending()) gtk_main_iteration();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s FILE.php\n", argv[0]);
    return 2;
  }
  BenchEditorWindow bench(&argc, &argv, "typingbench-XXXXXX");
  drain();
  printf("function descriptions: %zu lines\n", api_list.size());

  // Lists for every two-character prefix, five rounds.
  const std::string chars = "abcdefghijklmnopqrstuvwxyz0123456789_";
  Stats lists;
  size_t non_empty = 0;
  for (int round = 0; round < 5; ++round)
    for (char a : chars)
      for (char b : chars) {
        const char prefix[2] = {a, b};
        const gint64 start = g_get_monotonic_time();
        auto list = php_completion_list(api_list, std::string_view(prefix, 2));
        lists.add(start, g_get_monotonic_time());
        if (round == 0 && list) ++non_empty;
      }
  lists.print("list per 2-char prefix");
  printf("  (%zu of %zu prefixes offer names)\n", non_empty, chars.size() * chars.size());

  Stats tips;
  for (const std::string &line : api_list) {
    const std::string name(api_split_fields(line).name);
    const gint64 start = g_get_monotonic_time();
    auto tip = api_call_tip(api_list, name);
    tips.add(start, g_get_monotonic_time());
    if (!tip) fprintf(stderr, "no tip for %s\n", name.c_str());
  }
  tips.print("call tip per function");

  switch_to_file_or_open(argv[1], 0);
  Editor *editor = main_window.current_editor;
  while (editor && editor->io_pending) g_main_context_iteration(nullptr, TRUE);
  drain();
  if (!editor || editor->kind != KIND_PHP) {
    fprintf(stderr, "%s did not open as a PHP tab\n", argv[1]);
    return 1;
  }
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  printf("file: %d bytes, %d lines\n", gtk_scintilla_get_length(sci),
         gtk_scintilla_get_line_count(sci));
  gtk_scintilla_document_end(sci);
  gtk_scintilla_grab_focus(sci);
  drain();

  // Typed as the toolkit delivers keys, each one handled completely (the window
  // redrawn) before the next.
  const std::string text = "$total = strlen($name) + count($list); ";
  Stats keys;
  GtkWidget *target = GTK_WIDGET(sci->scintilla);
  for (int k = 0; k < 800; ++k) {
    const char c = text[k % text.size()];
    const gint64 start = g_get_monotonic_time();
    suite_test::send_key(target, gdk_unicode_to_keyval(static_cast<guchar>(c)));
    drain();
    keys.add(start, g_get_monotonic_time());
  }
  keys.print("keystroke, whole handling");

  // The two handlers alone, at the end of the typed text.
  Stats handlers;
  for (int k = 0; k < 5000; ++k) {
    const char c = text[k % text.size()];
    const gint64 start = g_get_monotonic_time();
    char_added(editor->scintilla, c, nullptr);
    update_ui(editor->scintilla, nullptr);
    handlers.add(start, g_get_monotonic_time());
  }
  handlers.print("char_added + update_ui");

  gtk_scintilla_set_save_point(sci);
  gtk_widget_destroy(main_window.window);
  bench.remove_home();
  return 0;
}
