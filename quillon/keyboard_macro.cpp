// Recording and replaying keyboard macros.
#include "keyboard_macro.h"

#include <cstdio>
#include <cstring>

#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "tab.h"

namespace {

// The component's replace-selection message: typed text arrives as this, with a
// pointer to the text in lparam.
constexpr gint kReplaceSel = 2170;
// The new-line command. The component reports a line break it types as the text
// of the document's line end, one character at a time; replayed as text it would
// not count as typed, and the indentation typing adds after a line break would be
// missing. The recorder keeps the break as this command instead, which types the
// line end (and so the indentation) again.
constexpr gint kNewLine = 2329;
// The form-feed command, which the component reports twice: as itself and then as
// the form feed it types. Replaying both would type two.
constexpr gint kFormFeed = 2330;
// The component's end-of-line modes.
constexpr gint kEolCrLf = 0;
constexpr gint kEolCr = 1;

using Command = void (*)(GtkScintilla *);

struct Replayed {
  gint message;
  Command command;
};

// The commands a macro replays, each without parameters.
const Replayed kReplayed[] = {
    {2177, gtk_scintilla_cut},
    {2178, gtk_scintilla_copy},
    {2179, gtk_scintilla_paste},
    {2180, gtk_scintilla_clear},
    {2300, gtk_scintilla_line_down},
    {2301, gtk_scintilla_line_down_extend},
    {2302, gtk_scintilla_line_up},
    {2303, gtk_scintilla_line_up_extend},
    {2304, gtk_scintilla_char_left},
    {2305, gtk_scintilla_char_left_extend},
    {2306, gtk_scintilla_char_right},
    {2307, gtk_scintilla_char_right_extend},
    {2308, gtk_scintilla_word_left},
    {2309, gtk_scintilla_word_left_extend},
    {2310, gtk_scintilla_word_right},
    {2311, gtk_scintilla_word_right_extend},
    {2312, gtk_scintilla_home},
    {2313, gtk_scintilla_home_extend},
    {2314, gtk_scintilla_line_end},
    {2315, gtk_scintilla_line_end_extend},
    {2316, gtk_scintilla_document_start},
    {2317, gtk_scintilla_document_start_extend},
    {2318, gtk_scintilla_document_end},
    {2319, gtk_scintilla_document_end_extend},
    {2320, gtk_scintilla_page_up},
    {2321, gtk_scintilla_page_up_extend},
    {2322, gtk_scintilla_page_down},
    {2323, gtk_scintilla_page_down_extend},
    {2324, gtk_scintilla_edit_toggle_overtype},
    {2325, gtk_scintilla_cancel},
    {2326, gtk_scintilla_delete_back},
    {2327, gtk_scintilla_tab},
    {2328, gtk_scintilla_back_tab},
    {2329, gtk_scintilla_new_line},
    {2330, gtk_scintilla_form_feed},
    {2331, gtk_scintilla_v_c_home},
    {2332, gtk_scintilla_v_c_home_extend},
    {2333, gtk_scintilla_zoom_in},
    {2334, gtk_scintilla_zoom_out},
    {2335, gtk_scintilla_del_word_left},
    {2336, gtk_scintilla_del_word_right},
    {2337, gtk_scintilla_line_cut},
    {2338, gtk_scintilla_line_delete},
    {2339, gtk_scintilla_line_transpose},
    {2340, gtk_scintilla_lower_case},
    {2341, gtk_scintilla_upper_case},
    {2342, gtk_scintilla_line_scroll_down},
    {2343, gtk_scintilla_line_scroll_up},
    {2344, gtk_scintilla_delete_back_not_line},
    {2345, gtk_scintilla_home_display},
    {2346, gtk_scintilla_home_display_extend},
    {2347, gtk_scintilla_line_end_display},
    {2348, gtk_scintilla_line_end_display_extend},
};

Command replayed_command(gint message) {
  for (const Replayed &entry : kReplayed)
    if (entry.message == message) return entry.command;
  return nullptr;
}

void free_event(gpointer data) {
  MacroEvent *event = static_cast<MacroEvent *>(data);
  if (event->message == kReplaceSel) g_free(reinterpret_cast<gchar *>(event->lparam));
  g_free(event);
}

void replay(GtkScintilla *sci, const MacroEvent *event) {
  if (event->message == kReplaceSel) {
    const gchar *text = reinterpret_cast<const gchar *>(event->lparam);
    gtk_scintilla_replace_sel(sci, text ? text : "");
    return;
  }
  if (Command command = replayed_command(event->message)) {
    command(sci);
    return;
  }
  printf("Unhandle keyboard macro function %d, please report to the Quillon developers\n",
         event->message);
}

// How a reported replace-selection of `text` is kept: as a new-line command
// (kNewLine), not at all (0: the second character of a two-character line end, or
// the form feed its command has typed), or as itself (kReplaceSel).
gint recorded_as(GtkScintilla *sci, const gchar *text, gint previous) {
  if (strcmp(text, "\f") == 0 && previous == kFormFeed) return 0;
  const gint eol_mode = gtk_scintilla_get_e_o_l_mode(sci);
  const char *line_end = eol_mode == kEolCrLf ? "\r\n" : eol_mode == kEolCr ? "\r" : "\n";
  if (text[0] == line_end[0] && text[1] == '\0') return kNewLine;
  if (line_end[1] && text[0] == line_end[1] && text[1] == '\0' && previous == kNewLine) return 0;
  return kReplaceSel;
}

}  // namespace

void keyboard_macro_empty_old(Editor *editor) {
  g_slist_free_full(editor->macro_events, free_event);
  editor->macro_events = nullptr;
}

void keyboard_macro_startstop(GtkWidget *, gpointer) {
  Editor *editor = main_window.current_editor;
  if (!editor || !editor->scintilla) return;
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  if (editor->macro_recording) {
    gtk_scintilla_stop_record(sci);
    editor->macro_recording = 0;
    editor->macro_events = g_slist_reverse(editor->macro_events);
    return;
  }
  if (editor->macro_events) keyboard_macro_empty_old(editor);
  gtk_scintilla_start_record(sci);
  editor->macro_recording = 1;
}

void macro_record(GtkWidget *scintilla, gint message, gulong wparam, glong lparam, gpointer) {
  Editor *editor = editor_find_from_scintilla(scintilla);
  if (!editor || !editor->macro_recording) return;
  const gchar *text = message == kReplaceSel ? reinterpret_cast<const gchar *>(lparam) : nullptr;
  if (text) {
    const gint previous = editor->macro_events
                              ? static_cast<const MacroEvent *>(editor->macro_events->data)->message
                              : 0;
    message = recorded_as(GTK_SCINTILLA(scintilla), text, previous);
    if (message == 0) return;
    if (message == kNewLine) {
      text = nullptr;
      wparam = 0;
      lparam = 0;
    }
  }
  MacroEvent *event = g_new0(MacroEvent, 1);
  event->message = message;
  event->wparam = wparam;
  event->lparam = message == kReplaceSel ? reinterpret_cast<glong>(g_strdup(text ? text : ""))
                                         : lparam;
  // Prepending keeps a long recording linear; stopping puts the list in order.
  editor->macro_events = g_slist_prepend(editor->macro_events, event);
}

void keyboard_macro_playback(GtkWidget *, gpointer) {
  Editor *editor = main_window.current_editor;
  if (!editor || !editor->scintilla) return;
  // Replaying while recording would record the replayed commands into the list
  // being replayed.
  if (editor->macro_recording) return;
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  gtk_scintilla_begin_undo_action(sci);
  for (GSList *item = editor->macro_events; item; item = item->next)
    replay(sci, static_cast<const MacroEvent *>(item->data));
  gtk_scintilla_end_undo_action(sci);
}
