// The Find and the Find and Replace windows (see the header).
#include "find_replace.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "background_lexing.h"
#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "replace_all.h"

FindDialog find_dialog;
ReplaceDialog replace_dialog;

namespace {

// Where the last match that Replace acted on began, and the texts it was found with.
// It ends a sequence of Replace presses: a match that comes up there again is not
// replaced a second time. Changing either text, or another tab becoming current,
// starts a new sequence.
struct ReplaceMemory {
  gint position = -1;
  std::string search;
  std::string replacement;
};
ReplaceMemory replace_memory;

GtkScintilla *current_scintilla() {
  Editor *editor = main_window.current_editor;
  if (!editor || !editor->scintilla) return nullptr;
  return GTK_SCINTILLA(editor->scintilla);
}

gboolean active(GtkWidget *toggle) {
  return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
}

gint dialog_flags(const FindDialog &dialog) {
  return find_search_flags(active(dialog.whole_word), active(dialog.ignore_case),
                           active(dialog.regexp));
}

// The first match of `text` in start..end, or -1; an empty text matches nothing.
gint search(GtkScintilla *sci, gint flags, const std::string &text, gint start, gint end,
            gint *match_end) {
  if (text.empty()) return -1;
  return gtk_scintilla_find_text(sci, flags, text.c_str(), start, end, nullptr, match_end);
}

// Where a search of the window begins: the caret, or with "Whole document" the start
// of the text, in which case the caret goes there and the window switches to "From
// cursor" so that the next press goes on from the match.
gint search_start(GtkScintilla *sci, const FindDialog &dialog) {
  if (!active(dialog.whole_document)) return gtk_scintilla_get_current_pos(sci);
  gtk_scintilla_goto_pos(sci, 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.from_cursor), TRUE);
  return 0;
}

void select_range(GtkScintilla *sci, gint start, gint end) {
  gtk_scintilla_goto_pos(sci, start);
  gtk_scintilla_set_selection_start(sci, start);
  gtk_scintilla_set_selection_end(sci, end);
}

// Replaces the selection, which begins at `start`, and selects the inserted text.
void replace_selection(GtkScintilla *sci, const std::string &replacement, gint start) {
  gtk_scintilla_replace_sel(sci, replacement.c_str());
  select_range(sci, start, start + static_cast<gint>(replacement.size()));
}

std::string entry_text(GtkWidget *entry) { return gtk_entry_get_text(GTK_ENTRY(entry)); }

GtkWidget *framed(const gchar *title, GtkWidget *child, gint padding) {
  GtkWidget *frame = gtk_frame_new(title);
  if (padding) {
    gtk_widget_set_margin_start(child, padding);
    gtk_widget_set_margin_end(child, padding);
    gtk_widget_set_margin_top(child, padding);
    gtk_widget_set_margin_bottom(child, padding);
  }
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

GtkWidget *framed_entry(const gchar *title, GtkWidget **entry) {
  *entry = gtk_entry_new();
  return framed(title, *entry, 6);
}

// A frame with a group of two radio buttons, the first one chosen.
GtkWidget *radio_frame(const gchar *title, const gchar *first_label, GtkWidget **first,
                       const gchar *second_label, GtkWidget **second) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  *first = gtk_radio_button_new_with_label(nullptr, first_label);
  *second = gtk_radio_button_new_with_label_from_widget(GTK_RADIO_BUTTON(*first), second_label);
  gtk_box_pack_start(GTK_BOX(box), *first, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), *second, FALSE, FALSE, 0);
  return framed(title, box, 0);
}

// The "Options" frame; `prompt` adds "Prompt before Replace".
GtkWidget *options_frame(FindDialog &dialog, GtkWidget **prompt) {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(box),
                     radio_frame(_("Search"), _("Whole document"), &dialog.whole_document,
                                 _("From cursor"), &dialog.from_cursor),
                     FALSE, FALSE, 0);
  // "String" is the default of the "Type" group.
  gtk_box_pack_start(GTK_BOX(box),
                     radio_frame(_("Type"), _("RegExp"), &dialog.regexp, _("String"),
                                 &dialog.string),
                     FALSE, FALSE, 0);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.string), TRUE);
  dialog.whole_word = gtk_check_button_new_with_label(_("Whole word"));
  gtk_box_pack_start(GTK_BOX(box), dialog.whole_word, FALSE, FALSE, 0);
  dialog.ignore_case = gtk_check_button_new_with_label(_("Ignore case while searching"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.ignore_case), TRUE);
  gtk_box_pack_start(GTK_BOX(box), dialog.ignore_case, FALSE, FALSE, 0);
  if (prompt) {
    *prompt = gtk_check_button_new_with_label(_("Prompt before Replace"));
    gtk_box_pack_start(GTK_BOX(box), *prompt, FALSE, FALSE, 0);
  }
  return framed(_("Options"), box, 0);
}

// A button with a mnemonic label and, when given, a themed icon (the stock buttons
// of the windows: close, find, find and replace).
GtkWidget *button(const gchar *label, const gchar *icon) {
  GtkWidget *b = gtk_button_new_with_mnemonic(label);
  if (icon) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  return b;
}

// The dialog's last rows: a separator, then the buttons at the end of a row.
void pack_button_row(GtkWidget *box, std::initializer_list<GtkWidget *> buttons) {
  gtk_box_pack_start(GTK_BOX(box), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);
  GtkWidget *row = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(row), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(row), 6);
  for (GtkWidget *b : buttons) gtk_container_add(GTK_CONTAINER(row), b);
  gtk_box_pack_start(GTK_BOX(box), row, FALSE, FALSE, 0);
}

GtkWidget *new_window(const gchar *title) {
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_container_set_border_width(GTK_CONTAINER(window), 6);
  if (main_window.window)
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(main_window.window));
  return window;
}

// Return runs the window's main action, Escape destroys it; both keys are consumed.
gboolean handle_key(GdkEventKey *event, GtkWidget *window, void (*action)(GtkButton *, gpointer)) {
  if (event->keyval == GDK_KEY_Return) {
    action(nullptr, nullptr);
    return TRUE;
  }
  if (event->keyval == GDK_KEY_Escape) {
    gtk_widget_destroy(window);
    return TRUE;
  }
  return FALSE;
}

// Whether `sci` is still the editing widget of an open tab. The question and the
// message boxes run the main loop, during which tabs may close (the main window's
// close button) or another tab may open and become current (a name handed over by a
// later start). The caller holds a reference, so a closed tab's widget cannot be
// mistaken for a new one at the same address.
bool still_open(GtkScintilla *sci) {
  for (GSList *item = editors; item; item = item->next) {
    const Editor *editor = static_cast<const Editor *>(item->data);
    if (editor->scintilla && GTK_SCINTILLA(editor->scintilla) == sci) return true;
  }
  return false;
}

void forget_replace_position(GtkNotebook *, GtkWidget *, guint, gpointer) {
  replace_memory.position = -1;
}

}  // namespace

// ---------------------------------------------------------------- Find

void on_find1_activate(GtkWidget *, gpointer) {
  Editor *editor = main_window.current_editor;
  if (!editor || editor->kind == KIND_HELP) return;
  if (!find_dialog.window) find_create();
  gtk_widget_show_all(find_dialog.window);
  gtk_window_present(GTK_WINDOW(find_dialog.window));
}

void find_create() {
  FindDialog &d = find_dialog;
  d.window = new_window(_("Find"));
  gtk_window_set_resizable(GTK_WINDOW(d.window), FALSE);
  gtk_window_set_position(GTK_WINDOW(d.window), GTK_WIN_POS_MOUSE);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(d.window), box);
  gtk_box_pack_start(GTK_BOX(box), framed_entry(_("RegExp/String to search"), &d.search_entry),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), options_frame(d, nullptr), FALSE, FALSE, 0);
  d.close_button = button(_("_Close"), "window-close");
  d.find_button = button(_("_Find"), "edit-find");
  pack_button_row(box, {d.close_button, d.find_button});

  g_signal_connect(d.find_button, "clicked", G_CALLBACK(find_clicked), nullptr);
  g_signal_connect(d.window, "key_press_event", G_CALLBACK(find_key_press_event), nullptr);
  g_signal_connect(d.close_button, "clicked", G_CALLBACK(find_destroy), nullptr);
  g_signal_connect(d.window, "destroy", G_CALLBACK(find_destroyed), nullptr);
  gtk_widget_grab_focus(d.search_entry);
}

void find_clicked(GtkButton *, gpointer) {
  GtkScintilla *sci = current_scintilla();
  if (!sci || !find_dialog.window) return;
  const gint length = gtk_scintilla_get_length(sci);
  const std::string text = entry_text(find_dialog.search_entry);
  const gint flags = dialog_flags(find_dialog);
  const gint from = search_start(sci, find_dialog);
  // No wrap-around: the search ends at the end of the text.
  gint end = 0;
  const gint start = search(sci, flags, text, from, length, &end);
  if (start < 0) {
    dialogs_show_info(_("Find"), _("Text not found."));
    return;
  }
  // The caret ends at the match end, where the next search from the cursor begins.
  select_range(sci, start, end);
}

gboolean find_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer) {
  return handle_key(event, widget, find_clicked);
}

void find_destroy(GtkButton *, gpointer) {
  if (find_dialog.window) gtk_widget_destroy(find_dialog.window);
}

void find_destroyed(GtkWidget *, gpointer) { find_dialog = FindDialog(); }

// ---------------------------------------------------------------- Find and Replace

void on_replace1_activate(GtkWidget *, gpointer) {
  if (!main_window.current_editor) return;
  if (!replace_dialog.window) replace_create();
  gtk_widget_show_all(replace_dialog.window);
  gtk_window_present(GTK_WINDOW(replace_dialog.window));
}

void replace_create() {
  ReplaceDialog &d = replace_dialog;
  d.window = new_window(_("Find and Replace"));
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_add(GTK_CONTAINER(d.window), box);
  gtk_box_pack_start(GTK_BOX(box), framed_entry(_("RegExp/String to search"), &d.search_entry),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), framed_entry(_("String to Replace"), &d.replace_entry), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), options_frame(d, &d.prompt), FALSE, FALSE, 0);
  d.close_button = button(_("_Close"), "window-close");
  d.find_button = button(_("Find and _Replace"), "edit-find-replace");
  d.replace_all_button = button(_("Replace _all"), nullptr);
  pack_button_row(box, {d.close_button, d.find_button, d.replace_all_button});

  g_signal_connect(d.find_button, "clicked", G_CALLBACK(replace_clicked), nullptr);
  g_signal_connect(d.replace_all_button, "clicked", G_CALLBACK(replace_all_clicked), nullptr);
  g_signal_connect(d.window, "key_press_event", G_CALLBACK(replace_key_press_event), nullptr);
  g_signal_connect(d.close_button, "clicked", G_CALLBACK(replace_destroy), nullptr);
  g_signal_connect(d.window, "destroy", G_CALLBACK(replace_destroyed), nullptr);
  gtk_widget_grab_focus(d.search_entry);

  // The remembered position belongs to one tab's text.
  static gboolean notebook_watched = FALSE;
  if (!notebook_watched && main_window.notebook) {
    g_signal_connect(main_window.notebook, "switch-page", G_CALLBACK(forget_replace_position),
                     nullptr);
    notebook_watched = TRUE;
  }
}

void replace_clicked(GtkButton *, gpointer) {
  // With "Prompt before Replace" every answer leads to the next match, until there is
  // none ("Text not found.") or the one acted on first comes up again.
  for (;;) {
    GtkScintilla *sci = current_scintilla();
    if (!sci || !replace_dialog.window) return;
    const gint length = gtk_scintilla_get_length(sci);
    const std::string text = entry_text(replace_dialog.search_entry);
    const std::string replacement = entry_text(replace_dialog.replace_entry);
    if (text != replace_memory.search || replacement != replace_memory.replacement) {
      replace_memory.position = -1;
      replace_memory.search = text;
      replace_memory.replacement = replacement;
    }
    const gint flags = dialog_flags(replace_dialog);
    const gint from = search_start(sci, replace_dialog);
    gint end = 0;
    const gint start = search(sci, flags, text, from, length, &end);
    if (start < 0) {
      dialogs_show_info(_("Find and Replace"), _("Text not found."));
      return;
    }
    if (start == replace_memory.position) return;
    replace_memory.position = start;
    select_range(sci, start, end);
    if (!active(replace_dialog.prompt)) {
      replace_selection(sci, replacement, start);
      return;
    }
    g_object_ref(sci);
    const int answer = dialogs_ask_yes_no("", _("Do you want to replace this occurence?"));
    // The answer is about this tab's match: with another tab current by now, the
    // sequence ends.
    const bool same_tab = still_open(sci) && current_scintilla() == sci;
    g_object_unref(sci);
    if (!same_tab) return;
    replace_prompt_reply(answer);
  }
}

void replace_prompt_reply(int answer) {
  GtkScintilla *sci = current_scintilla();
  if (answer != DIALOG_YES || !sci || !replace_dialog.window) return;
  replace_selection(sci, entry_text(replace_dialog.replace_entry),
                    gtk_scintilla_get_selection_start(sci));
}

void replace_all_clicked(GtkButton *, gpointer) {
  GtkScintilla *sci = current_scintilla();
  if (!sci || !replace_dialog.window) return;
  gtk_widget_hide(replace_dialog.window);
  const gint length = gtk_scintilla_get_length(sci);
  const std::string text = entry_text(replace_dialog.search_entry);
  const std::string replacement = entry_text(replace_dialog.replace_entry);
  const gint flags = dialog_flags(replace_dialog);
  const gint caret = gtk_scintilla_get_current_pos(sci);
  gtk_scintilla_goto_pos(sci, 0);

  const ReplaceAllRestart rule = replace_all_restart_rule(flags, text);
  ReplaceAllDocument document;
  document.find = [&](gint start, gint end, gint *match_end) {
    return search(sci, flags, text, start, end, match_end);
  };
  // Through the target rather than the selection: the same text change without a
  // caret scroll per replacement.
  document.replace = [&](gint start, gint end) {
    gtk_scintilla_set_target_start(sci, start);
    gtk_scintilla_set_target_end(sci, end);
    gtk_scintilla_replace_target(sci, static_cast<gint>(replacement.size()), replacement.c_str());
  };
  document.restart = [&](gint position) {
    if (rule.from_line_start)
      return gtk_scintilla_position_from_line(sci, gtk_scintilla_line_from_position(sci, position));
    return std::max(0, position - rule.bytes_back);
  };
  // One undo step for the whole run. The single insertions and deletions are not
  // reported while it runs (reporting them cost more than the replacing itself); the
  // component keeps the folds up to date by itself.
  const gint mask = gtk_scintilla_get_mod_event_mask(sci);
  // Colouring done ahead for the text before would not hear of these edits.
  background_lexing_stop(sci);
  gtk_scintilla_set_mod_event_mask(sci, 0);
  gtk_scintilla_begin_undo_action(sci);
  const gint count = replace_all_run(document, length);
  gtk_scintilla_end_undo_action(sci);
  gtk_scintilla_set_mod_event_mask(sci, mask);

  gchar *message;
  if (count == 0)
    message = g_strdup_printf(_("%s not found, no replacements made."), text.c_str());
  else if (count == 1)
    message = g_strdup_printf(_("1 occurence of %s found, replaced."), text.c_str());
  else
    message = g_strdup_printf(_("%d occurences of %s found, all replaced."), count, text.c_str());
  g_object_ref(sci);
  dialogs_show_info(_("Find and Replace"), message);
  g_free(message);
  if (still_open(sci)) gtk_scintilla_goto_pos(sci, caret);
  g_object_unref(sci);
}

gboolean replace_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer) {
  return handle_key(event, widget, replace_clicked);
}

void replace_destroy(GtkButton *, gpointer) {
  if (replace_dialog.window) gtk_widget_destroy(replace_dialog.window);
}

void replace_destroyed(GtkWidget *, gpointer) { replace_dialog = ReplaceDialog(); }
