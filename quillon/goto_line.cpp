// Go to line (see the header).
#include "goto_line.h"

#include <cstdlib>

#include "editor.h"
#include "main_window.h"
#include "tab.h"

gint goto_line_number(const gchar *text) {
  if (!text) return 0;
  long long value = strtoll(text, nullptr, 10);
  if (value > G_MAXINT) return G_MAXINT;
  if (value < G_MININT) return G_MININT;
  return static_cast<gint>(value);
}

void goto_line_in_widget(GtkScintilla *scintilla, gint line) {
  gint length = gtk_scintilla_get_length(scintilla);
  gint last_line = gtk_scintilla_line_from_position(scintilla, length);
  gint position = 0;
  if (line - 1 > last_line)
    position = length;
  else if (line > 1)
    position = gtk_scintilla_position_from_line(scintilla, line - 1);
  gtk_scintilla_goto_pos(scintilla, position);
  gtk_scintilla_scroll_caret(scintilla);
  // A load ending on a requested line moves the caret of a tab that may not be shown.
  Editor *current = main_window.current_editor;
  if (current && current->scintilla == GTK_WIDGET(scintilla)) gtk_scintilla_grab_focus(scintilla);
}

void goto_line_int(gint line) {
  Editor *editor = main_window.current_editor;
  if (!editor || !editor->scintilla) return;
  goto_line_in_widget(GTK_SCINTILLA(editor->scintilla), line);
  // A load started just before (opening or reloading the file) ends by putting the
  // caret back where it was when it began; it must end on this line instead.
  tab_goto_line_after_load(editor, line);
}

void goto_line(const gchar *text) { goto_line_int(goto_line_number(text)); }

void goto_line_activate(GtkEntry *entry, gpointer) {
  if (!main_window.current_editor) return;
  goto_line(gtk_entry_get_text(entry));
}
