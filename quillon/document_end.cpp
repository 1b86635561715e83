// Ctrl+End and Ctrl+Shift+End in a tab whose lines wrap (see the header).
#include "document_end.h"

#include "caret_follow.h"
#include "editor.h"
#include "tab.h"

namespace {

// The component's stream selection, as its selection-mode query answers it.
constexpr gint kStreamSelection = 0;
// A key of the component's key map: its code in the low 16 bits, its modifiers above.
constexpr gint kComponentKeyEnd = 305;
constexpr gint kComponentModShift = 1;
constexpr gint kComponentModCtrl = 2;
constexpr gint component_key(gint code, gint modifiers) { return code | (modifiers << 16); }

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

// Runs after the component's own key handling, which has offered the key to the
// input method first and, the keys being unmapped, passed it on.
gboolean document_end_key_pressed(GtkWidget *, GdkEventKey *event, gpointer data) {
  GtkScintilla *scintilla = GTK_SCINTILLA(data);
  const int key = document_end_key(event);
  if (key == 0) return FALSE;
  const gboolean extend = key == 2;
  if (!left_to_component(scintilla))
    document_end_move(scintilla, extend);
  else if (extend)
    gtk_scintilla_document_end_extend(scintilla);
  else
    gtk_scintilla_document_end(scintilla);
  return TRUE;
}

}  // namespace

void document_end_take_keys(GtkScintilla *scintilla) {
  // The component's key map no longer sends the two keys to its own commands: an
  // unmapped key goes on to the handlers connected after the component's, but only
  // once the component has offered it to the input method, which keeps the keys
  // while it composes text.
  gtk_scintilla_assign_cmd_key(scintilla, component_key(kComponentKeyEnd, kComponentModCtrl), 0);
  gtk_scintilla_assign_cmd_key(
      scintilla, component_key(kComponentKeyEnd, kComponentModCtrl | kComponentModShift), 0);
  g_signal_connect_after(GTK_WIDGET(scintilla->scintilla), "key-press-event",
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
  caret_follow_paints(scintilla, TRUE);
}
