// The editor's side of the save kill test: opens the file named by its first
// argument in a tab, as the command line does, puts `size` bytes of new text in
// it, says "ready" on standard output, saves and says "saved" once the write has
// finished. The test kills it with SIGKILL at a random moment in between.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "preferences.h"
#include "tab.h"

int main(int argc, char **argv) {
  if (argc != 3 || !gtk_init_check(&argc, &argv)) return 2;
  const size_t size = std::strtoull(argv[2], nullptr, 10);
  preferences_load();
  // The save is under test, not the laying out of wrapped lines.
  preferences.linewrapping = 0;
  main_window_create();
  switch_to_file_or_open(argv[1], 0);
  Editor *editor = main_window.current_editor;
  while (editor->io_pending) g_main_context_iteration(nullptr, TRUE);
  std::string text;
  text.reserve(size + 64);
  for (unsigned line = 0; text.size() < size; ++line) text += "new line " + std::to_string(line) + "\n";
  gtk_scintilla_set_text(GTK_SCINTILLA(editor->scintilla), text.c_str());
  printf("ready\n");
  fflush(stdout);
  on_save1_activate(nullptr, nullptr);
  tab_wait_for_writes();
  printf("saved %d\n", editor->saved);
  fflush(stdout);
  return 0;
}
