// Go to line (see the header).
#include "goto_line.h"

#include <algorithm>
#include <cstdlib>

#include "caret_follow.h"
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

namespace {

// A tab just opened or made current has no size yet when the caret is put on its
// line, and the wrapped heights of the lines above are known only once it has one.
// For a moment after the move every new size of the widget (the first real one,
// and those that follow as the window settles) brings the caret's line back into
// view.
constexpr gint64 kFollowSizeMicroseconds = 2 * G_USEC_PER_SEC;
const char *const kFollowUntilKey = "quillon-scroll-caret-until";

// Brings the caret's line into view as the component's line-visible command does
// (a line outside the view goes to its middle), but from the line heights known so
// far: that command first lays out every line before the caret's when their lines
// wrap, which in a large file takes seconds. The lines shown are laid out as they are
// painted, so the caret is followed over the next paints.
void show_caret_line_from_known_heights(GtkScintilla *scintilla, gint line) {
  const gint display_line = gtk_scintilla_visible_from_doc_line(scintilla, line);
  const gint top = gtk_scintilla_get_first_visible_line(scintilla);
  const gint shown = gtk_scintilla_lines_on_screen(scintilla);
  if (display_line < top || display_line > top + shown - 1)
    gtk_scintilla_line_scroll(scintilla, 0, std::max(display_line - shown / 2 + 1, 0) - top);
  gtk_scintilla_scroll_caret(scintilla);
  caret_follow_paints(scintilla, FALSE);
}

gboolean scroll_caret_idle(gpointer data) {
  GtkScintilla *scintilla = GTK_SCINTILLA(data);
  const gint line = gtk_scintilla_line_from_position(scintilla, gtk_scintilla_get_current_pos(scintilla));
  // A line hidden in a fold is shown by the component's command, which opens the fold.
  if (gtk_scintilla_get_wrap_mode(scintilla) != 0 && gtk_scintilla_get_line_visible(scintilla, line)) {
    show_caret_line_from_known_heights(scintilla, line);
    return G_SOURCE_REMOVE;
  }
  gtk_scintilla_ensure_visible_enforce_policy(scintilla, line);
  gtk_scintilla_scroll_caret(scintilla);
  return G_SOURCE_REMOVE;
}

void scroll_caret_later(GtkWidget *widget) {
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, scroll_caret_idle, g_object_ref(widget), g_object_unref);
}

void scroll_caret_when_sized(GtkWidget *widget, GdkRectangle *allocation, gpointer) {
  const gint64 *until = static_cast<const gint64 *>(g_object_get_data(G_OBJECT(widget), kFollowUntilKey));
  if (!until || g_get_monotonic_time() > *until) {
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(scroll_caret_when_sized), nullptr);
    return;
  }
  if (allocation->height > 1) scroll_caret_later(widget);
}

void follow_size_for_a_moment(GtkScintilla *scintilla) {
  GtkWidget *widget = GTK_WIDGET(scintilla);
  gint64 *until = g_new(gint64, 1);
  *until = g_get_monotonic_time() + kFollowSizeMicroseconds;
  g_object_set_data_full(G_OBJECT(widget), kFollowUntilKey, until, g_free);
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(scroll_caret_when_sized), nullptr);
  g_signal_connect_after(widget, "size-allocate", G_CALLBACK(scroll_caret_when_sized), nullptr);
  if (gtk_widget_get_allocated_height(widget) > 1) scroll_caret_later(widget);
}

}  // namespace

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
  follow_size_for_a_moment(scintilla);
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
