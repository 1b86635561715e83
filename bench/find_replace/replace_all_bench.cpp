// replace-all-bench FILE WORD REPLACEMENT [RUNS [from-zero]]: loads FILE into a tab of
// the editor's window and times, on the same text, one pass of the editing component's
// search over the whole text (every match of WORD found in turn) and Replace All of WORD
// by REPLACEMENT through the Find and Replace window; prints the medians and the count.
// With "from-zero" it also times the loop that searches the text from its start again
// after every replacement (which Replace All gives the result of), for small files.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../editor_bench_window.h"
#include "dialogs.h"
#include "editor.h"
#include "find_replace.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "preferences.h"
#include "tab.h"

namespace {

double now_ms() { return double(g_get_monotonic_time()) / 1000.0; }

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every match of `word` in the whole text, found in turn; returns their number.
// Kept out of line so that an instruction count (callgrind) can name it.
__attribute__((noinline)) int one_search_pass(GtkScintilla *sci, const std::string &word) {
  const gint length = gtk_scintilla_get_length(sci);
  int found = 0;
  gint end = 0;
  for (gint at = gtk_scintilla_find_text(sci, 0, word.c_str(), 0, length, nullptr, &end); at >= 0;
       at = gtk_scintilla_find_text(sci, 0, word.c_str(), end, length, nullptr, &end))
    ++found;
  return found;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s FILE WORD REPLACEMENT [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string word = argv[2], replacement = argv[3];
  const int runs = argc > 4 ? std::max(1, atoi(argv[4])) : 5;
  g_autofree gchar *text = nullptr;
  gsize text_length = 0;
  if (!g_file_get_contents(argv[1], &text, &text_length, nullptr)) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  BenchEditorWindow bench(&argc, &argv, "rabench-XXXXXX");
  tab_create_new(KIND_PLAIN, nullptr);
  GtkScintilla *sci = GTK_SCINTILLA(main_window.current_editor->scintilla);
  std::string message;
  dialogs_set_hook([&](const DialogRequest &request) {
    message = request.text;
    return DialogAnswer{};
  });
  on_replace1_activate(nullptr, nullptr);
  gtk_entry_set_text(GTK_ENTRY(replace_dialog.search_entry), word.c_str());
  gtk_entry_set_text(GTK_ENTRY(replace_dialog.replace_entry), replacement.c_str());
  while (gtk_events_pending()) gtk_main_iteration();

  const bool from_zero = argc > 5 && std::string(argv[5]) == "from-zero";
  std::vector<double> pass, replace_all, zero;
  int found = 0;
  for (int run = 0; run < runs; ++run) {
    gtk_scintilla_set_text(sci, text);
    gtk_scintilla_empty_undo_buffer(sci);
    const gint length = gtk_scintilla_get_length(sci);
    // The window's default options: ignore case, plain text.
    double start = now_ms();
    found = one_search_pass(sci, word);
    pass.push_back(now_ms() - start);

    start = now_ms();
    replace_all_clicked(nullptr, nullptr);
    replace_all.push_back(now_ms() - start);
    if (!from_zero) continue;

    gtk_scintilla_set_text(sci, text);
    gtk_scintilla_empty_undo_buffer(sci);
    start = now_ms();
    gint last = -1, end = 0;
    for (gint at = gtk_scintilla_find_text(sci, 0, word.c_str(), 0, length, nullptr, &end);
         at >= 0 && at != last;
         at = gtk_scintilla_find_text(sci, 0, word.c_str(), 0, length, nullptr, &end)) {
      last = at;
      gtk_scintilla_set_selection_start(sci, at);
      gtk_scintilla_set_selection_end(sci, end);
      gtk_scintilla_replace_sel(sci, replacement.c_str());
    }
    zero.push_back(now_ms() - start);
  }
  printf("text %zu bytes, %d matches of %s; \"%s\"\n", static_cast<size_t>(text_length), found,
         word.c_str(), message.c_str());
  printf("one search pass median %.1f ms, Replace All median %.1f ms (%d runs)\n", median(pass),
         median(replace_all), runs);
  if (from_zero) printf("search-from-start loop median %.1f ms\n", median(zero));

  dialogs_set_hook({});
  bench.remove_home();
  return 0;
}
