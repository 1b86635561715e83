// Ctrl+End and Ctrl+Shift+End in a tab whose lines wrap (see the header).
#include "document_end.h"

#include "editor.h"
#include "tab.h"

namespace {

// The component's stream selection, as its selection-mode query answers it.
constexpr gint kStreamSelection = 0;
// Paints after a move during which the caret is brought back into view: the lines
// shown are laid out as they are painted, which can push the caret out of the view
// that was placed before; each scroll shows lines laid out by the next paint.
constexpr gint kFollowPaints = 8;

// How many more paints may bring the caret back into view (none when unset).
const char *const kPaintsLeftKey = "quillon-document-end-paints-left";

// Whether the caret's line is wholly within the lines the view shows.
bool caret_in_view(GtkScintilla *scintilla) {
  const gint caret = gtk_scintilla_get_current_pos(scintilla);
  const gint height = gtk_scintilla_text_height(scintilla, gtk_scintilla_line_from_position(scintilla, caret));
  const gint y = gtk_scintilla_point_y_from_position(scintilla, caret);
  return height > 0 && y >= 0 && y / height < gtk_scintilla_lines_on_screen(scintilla);
}

void stop_following(GtkScintilla *scintilla);

void caret_painted(GtkScintilla *scintilla, gpointer) {
  const gint paints_left = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(scintilla), kPaintsLeftKey));
  // Typing at the end keeps the caret on the last line; a caret moved off it (a key,
  // a click) leaves the view to the user again.
  const gint last_line = gtk_scintilla_get_line_count(scintilla) - 1;
  const gint caret_line = gtk_scintilla_line_from_position(scintilla, gtk_scintilla_get_current_pos(scintilla));
  if (paints_left <= 0 || caret_line != last_line || caret_in_view(scintilla)) {
    stop_following(scintilla);
    return;
  }
  g_object_set_data(G_OBJECT(scintilla), kPaintsLeftKey, GINT_TO_POINTER(paints_left - 1));
  gtk_scintilla_scroll_caret(scintilla);
}

void stop_following(GtkScintilla *scintilla) {
  g_signal_handlers_disconnect_by_func(scintilla, reinterpret_cast<gpointer>(caret_painted), nullptr);
  g_object_set_data(G_OBJECT(scintilla), kPaintsLeftKey, nullptr);
}

void follow_caret(GtkScintilla *scintilla) {
  stop_following(scintilla);
  g_object_set_data(G_OBJECT(scintilla), kPaintsLeftKey, GINT_TO_POINTER(kFollowPaints));
  g_signal_connect(scintilla, "painted", G_CALLBACK(caret_painted), nullptr);
}

// Which document-end command a key press is: 0 for none, 1 for Ctrl+End, 2 for
// Ctrl+Shift+End (with no other modifier held).
int document_end_key(const GdkEventKey *event) {
  if (event->keyval != GDK_KEY_End && event->keyval != GDK_KEY_KP_End) return 0;
  const guint held = event->state & gtk_accelerator_get_default_mod_mask();
  if (held == GDK_CONTROL_MASK) return 1;
  if (held == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) return 2;
  return 0;
}

// Whether the component's own command must handle the key: without wrapping it
// costs nothing; a rectangular selection and an open completion list it treats in
// its own ways; and while a macro is recorded the command is recorded as itself.
bool left_to_component(GtkScintilla *scintilla) {
  if (gtk_scintilla_get_wrap_mode(scintilla) == 0) return true;
  if (gtk_scintilla_get_selection_mode(scintilla) != kStreamSelection ||
      gtk_scintilla_selection_is_rectangle(scintilla) || gtk_scintilla_autoc_active(scintilla))
    return true;
  Editor *editor = editor_find_from_scintilla(GTK_WIDGET(scintilla));
  return editor && editor->macro_recording;
}

gboolean document_end_key_pressed(GtkWidget *, GdkEventKey *event, gpointer data) {
  GtkScintilla *scintilla = GTK_SCINTILLA(data);
  const int key = document_end_key(event);
  if (key == 0 || left_to_component(scintilla)) return FALSE;
  document_end_move(scintilla, key == 2);
  return TRUE;
}

}  // namespace

void document_end_take_keys(GtkScintilla *scintilla) {
  g_signal_connect(GTK_WIDGET(scintilla->scintilla), "key-press-event",
                   G_CALLBACK(document_end_key_pressed), scintilla);
}

void document_end_move(GtkScintilla *scintilla, gboolean extend) {
  // The component's command closes a call tip the same way.
  if (gtk_scintilla_call_tip_active(scintilla)) gtk_scintilla_call_tip_cancel(scintilla);
  const gint end = gtk_scintilla_get_length(scintilla);
  // Both scroll the caret into view by the heights known so far, without first
  // laying out the lines before it.
  if (extend)
    gtk_scintilla_set_sel(scintilla, gtk_scintilla_get_anchor(scintilla), end);
  else
    gtk_scintilla_goto_pos(scintilla, end);
  // Up and Down then keep the column of the end, as after the component's command.
  gtk_scintilla_choose_caret_x(scintilla);
  follow_caret(scintilla);
}
