// Typing behaviours of the editing tabs. The decisions that need no display (what a
// typed character sets off, the width of a new line's indentation) are in
// typing_triggers; this module reads the widget, asks, and carries the answer out.
#include "editing_behaviours.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "classbrowser.h"
#include "completion.h"
#include "editor.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "preferences.h"
#include "tab.h"
#include "typing_triggers.h"

namespace {

// Fold levels and flags of the editing component.
constexpr gint kFoldHeaderFlag = 0x2000;
constexpr gint kFoldLevelNumberMask = 0x0FFF;
constexpr gint kModifierShift = 1;
constexpr gint kModifierCtrl = 2;
constexpr gint kFoldMargin = 2;

GtkScintilla *current_editing_widget() {
  Editor *editor = main_window.current_editor;
  if (!editor || editor->kind == KIND_HELP || !editor->scintilla) return nullptr;
  return GTK_SCINTILLA(editor->scintilla);
}

// An empty or reversed range gives an empty string. The reported length is used, so a zero byte
// inside the text does not cut it short, and std::max keeps a negative length from becoming a huge
// size_t.
std::string text_range(GtkScintilla *sci, gint start, gint end) {
  if (end <= start) return {};
  gint length = 0;
  g_autofree gchar *text = gtk_scintilla_get_text_range(sci, start, end, &length);
  return std::string(text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
}

void indent_new_line(GtkScintilla *sci, gint line) {
  const gint previous = line - 1;
  const gint previous_indent = gtk_scintilla_get_line_indentation(sci, previous);
  const gint previous_end = gtk_scintilla_get_line_end_position(sci, previous);
  // previous_end lies before the line break, so the character before it is the line's last. On an
  // empty line that is the line break above, not a brace; on an empty first line nothing is read.
  const bool brace = previous_end > 0 && gtk_scintilla_get_char_at(sci, previous_end - 1) == '{';
  const gint width = new_line_indent(previous_indent, brace, preferences.indentationsize);
  gtk_scintilla_set_line_indentation(sci, line, width);
  if (DEBUG_MODE)
    printf("DEBUG: tab:char_added:previous_line=%d, previous_indent=%d\n", previous, width);
  // The caret goes behind the indentation by a selection change, which a keyboard
  // macro does not record: replaying the line break indents again by itself.
  const gint caret = gtk_scintilla_position_from_line(sci, line) +
                     caret_offset_after_indent(width, preferences.use_tabs_instead_spaces,
                                               gtk_scintilla_get_tab_width(sci));
  // The width counts columns but the caret needs characters: 8 columns are 8 spaces or, at a tab
  // width of 4, 2 tabs. That is why the width is not simply added to the line start.
  gtk_scintilla_set_sel(sci, caret, caret);
  gtk_scintilla_choose_caret_x(sci);
  gtk_scintilla_scroll_caret(sci);
}

// The list of the tab's language, now or after the completion delay.
void offer_list(GtkWidget *scintilla, gint kind, gint start, gint end, bool now, gint position) {
  // A kind missing from this table gets no list. The immediate call uses the word's bounds,
  // whereas the timer is given only the caret position.
  static const struct {
    gint kind;
    void (*show)(GtkWidget *, gint, gint);
    DelayedOffer later;
  } by_kind[] = {{KIND_PHP, autocomplete_word, DelayedOffer::PhpList},
                 {KIND_CSS, css_autocomplete_word, DelayedOffer::CssList},
                 {KIND_SQL, sql_autocomplete_word, DelayedOffer::SqlList}};
  for (const auto &entry : by_kind) {
    if (entry.kind != kind) continue;
    if (now)
      entry.show(scintilla, start, end);
    else
      completion_timer_id =
          start_delayed_offer(entry.later, scintilla, position, preferences.auto_complete_delay);
  }
}

// The test for 0 is needed because strchr also finds the string's terminator, so a 0 character
// would count as a brace.
bool is_brace(gint ch) { return ch && std::strchr("[](){}", ch) != nullptr; }

}  // namespace

gint offer_line_state(GtkScintilla *sci, gint line) {
  const gint length = gtk_scintilla_get_length(sci);
  const gint line_start = gtk_scintilla_position_from_line(sci, line);
  if (line + 1 < gtk_scintilla_get_line_count(sci) ||
      gtk_scintilla_get_line_end_position(sci, line) != length || line_start >= length)
    return gtk_scintilla_get_line_state(sci, line);
  // Styled from where the styling stopped: lexing only the last line would start
  // from the state of lines the lexer has not reached yet, and would mark the text
  // before the line as styled without styling it.
  gtk_scintilla_colourise(sci, std::min(gtk_scintilla_get_end_styled(sci), line_start), -1);
  const gint style = gtk_scintilla_get_style_at(sci, length - 1);
  const bool php_code = style == kStylePhpComplexVariable ||
                        (style >= kStylePhpFirst && style <= kStylePhpLast);
  return php_code ? kPhpSectionLineState : gtk_scintilla_get_line_state(sci, line);
}

// Collects the state around the caret into TypingFacts, lets typing_action choose, and carries out
// that one action. The facts are complete before the action changes the text or the popups.
void char_added(GtkWidget *scintilla, gint ch, gpointer) {
  Editor *editor = editor_find_from_scintilla(scintilla);
  if (!editor) return;
  GtkScintilla *sci = GTK_SCINTILLA(scintilla);
  const gint pos = gtk_scintilla_get_current_pos(sci);
  const gint line = gtk_scintilla_line_from_position(sci, pos);
  // Measured from the position before the caret, so the word being typed is found. With `$a->ge`
  // at position 0 and the caret at 6, the word runs from 4 to 6, before_word is "->" and word is
  // "ge".
  const gint word_start = gtk_scintilla_word_start_position(sci, pos - 1, TRUE);
  const gint word_end = gtk_scintilla_word_end_position(sci, pos - 1, TRUE);
  const char before_word[2] = {
      static_cast<char>(word_start >= 2 ? gtk_scintilla_get_char_at(sci, word_start - 2) : 0),
      static_cast<char>(word_start >= 1 ? gtk_scintilla_get_char_at(sci, word_start - 1) : 0)};
  const std::string word = text_range(sci, word_start, word_end);

  TypingFacts facts;
  facts.ch = ch;
  facts.help_tab = editor->kind == KIND_HELP;
  facts.php_tab = editor->kind == KIND_PHP;
  facts.style = gtk_scintilla_get_style_at(sci, pos);
  facts.line_state = offer_line_state(sci, line);
  facts.list_showing = gtk_scintilla_autoc_active(sci);
  facts.calltip_showing = gtk_scintilla_call_tip_active(sci);
  facts.calltip_timer_pending = calltip_timer_set;
  facts.completion_timer_pending = completion_timer_set;
  facts.caret_line = line;
  facts.word_start = word_start;
  // The length is given because the pair may hold zeros, where a view made from a plain pointer
  // would stop. It points into the local array, so facts must not outlive this call.
  facts.before_word = std::string_view(before_word, 2);
  facts.word = word;

  switch (typing_action(facts)) {
    case TypingAction::None: break;
    case TypingAction::Indent: indent_new_line(sci, line); break;
    case TypingAction::CancelCallTip: gtk_scintilla_call_tip_cancel(sci); break;
    case TypingAction::StartCallTipTimer:
      calltip_timer_id =
          start_delayed_offer(DelayedOffer::CallTip, scintilla, pos, preferences.calltip_delay);
      calltip_timer_set = 1;
      break;
    case TypingAction::ShowMemberList:
      autocomplete_member_function(scintilla, word_start, word_end);
      break;
    case TypingAction::StartMemberTimer:
      completion_timer_id = start_delayed_offer(DelayedOffer::MemberList, scintilla, pos,
                                                preferences.auto_complete_delay);
      completion_timer_set = 1;
      break;
    case TypingAction::RebuildList:
      offer_list(scintilla, editor->kind, word_start, word_end, true, pos);
      break;
    case TypingAction::StartCompletionTimer:
      offer_list(scintilla, editor->kind, word_start, word_end, false, pos);
      break;
  }
}

BraceHighlight update_brace_highlight(GtkScintilla *sci) {
  const gint pos = gtk_scintilla_get_current_pos(sci);
  BraceHighlight shown{-1, -1};
  if (pos > 0 && is_brace(gtk_scintilla_get_char_at(sci, pos - 1)))
    shown.brace = pos - 1;
  else if (is_brace(gtk_scintilla_get_char_at(sci, pos + 1)))
    shown.brace = pos + 1;
  // Position -1 clears a highlight left from an earlier caret position.
  if (shown.brace < 0) {
    gtk_scintilla_brace_bad_light(sci, -1);
    return shown;
  }
  shown.match = gtk_scintilla_brace_match(sci, shown.brace, 0);
  if (shown.match < 0) {
    gtk_scintilla_brace_bad_light(sci, shown.brace);
    return shown;
  }
  gtk_scintilla_brace_highlight(sci, shown.brace, shown.match);
  // The guide follows the smaller column: for `if (x) {` closed by a brace at column 0 it is 0,
  // not 7.
  gtk_scintilla_set_highlight_guide(sci, std::min(gtk_scintilla_get_column(sci, shown.brace),
                                                  gtk_scintilla_get_column(sci, shown.match)));
  return shown;
}

void update_ui(GtkWidget *scintilla, gpointer) {
  GtkScintilla *sci = GTK_SCINTILLA(scintilla);
  if (gtk_scintilla_call_tip_active(sci)) gtk_scintilla_call_tip_cancel(sci);
  update_brace_highlight(sci);
}

void margin_clicked(GtkWidget *scintilla, gint modifiers, gint position, gint margin, gpointer) {
  if (!preferences.showfolding || margin != kFoldMargin) return;
  GtkScintilla *sci = GTK_SCINTILLA(scintilla);
  fold_clicked(sci, gtk_scintilla_line_from_position(sci, position), modifiers);
}

void fold_clicked(GtkScintilla *sci, gint line, gint modifiers) {
  const gint level = gtk_scintilla_get_fold_level(sci, line);
  if (!(level & kFoldHeaderFlag)) return;
  // Ctrl alone on an open fold closes it with everything nested in it. Ctrl on a closed fold, or
  // Shift with or without Ctrl, opens it with everything nested; a plain click toggles just this
  // fold.
  const bool contract = (modifiers & kModifierCtrl) && !(modifiers & kModifierShift) &&
                        gtk_scintilla_get_fold_expanded(sci, line);
  if (contract) {
    // The header is set here because fold_expand starts at the line after it. Level 0 hides the
    // lines and marks nested headers closed; the 100 below shows them and marks nested headers
    // open.
    gtk_scintilla_set_fold_expanded(sci, line, 0);
    fold_expand(sci, line, FALSE, TRUE, 0, level);
  } else if (modifiers & (kModifierShift | kModifierCtrl)) {
    gtk_scintilla_set_fold_expanded(sci, line, 1);
    fold_expand(sci, line, TRUE, TRUE, 100, level);
  } else {
    gtk_scintilla_toggle_fold(sci, line);
  }
}

// Walks the fold's lines in one flat pass; levels is not lowered for deeper folds. With force,
// levels alone decides: above 0 shows a line, above 1 also marks it expanded. Without force,
// expand opens what is closed, and with both FALSE nothing changes.
void fold_expand(GtkScintilla *sci, gint line, gboolean expand, gboolean force, gint levels,
                 gint level) {
  const gint last = gtk_scintilla_get_last_child(sci, line, level & kFoldLevelNumberMask);
  for (gint inside = line + 1; inside <= last; ++inside) {
    if (force) {
      if (levels > 0)
        gtk_scintilla_show_lines(sci, inside, inside);
      else
        gtk_scintilla_hide_lines(sci, inside, inside);
    } else if (expand) {
      gtk_scintilla_show_lines(sci, inside, inside);
    }
    // The callers pass a header's level, so every line of the range is treated as
    // a header; on lines that are not headers the component ignores it.
    if (level & kFoldHeaderFlag) {
      if (force)
        gtk_scintilla_set_fold_expanded(sci, inside, levels > 1);
      else if (expand && !gtk_scintilla_get_fold_expanded(sci, inside))
        gtk_scintilla_set_fold_expanded(sci, inside, 1);
    }
  }
}

void move_block(gint amount) {
  GtkScintilla *sci = current_editing_widget();
  if (!sci) return;
  const gint first = gtk_scintilla_line_from_position(sci, gtk_scintilla_get_selection_start(sci));
  const gint end = gtk_scintilla_line_from_position(sci, gtk_scintilla_get_selection_end(sci));
  // Begin and end of the undo group have to stay paired, so no return may come between them.
  gtk_scintilla_begin_undo_action(sci);
  for (gint line = first; line < end; ++line)
    gtk_scintilla_set_line_indentation(sci, line,
                                       gtk_scintilla_get_line_indentation(sci, line) + amount);
  gtk_scintilla_end_undo_action(sci);
}

void block_indent(GtkWidget *, gpointer) { move_block(preferences.indentationsize); }
// With a step of 4, a line indented by 2 asks for -2, which the component raises to 0.
void block_unindent(GtkWidget *, gpointer) { move_block(-preferences.indentationsize); }

namespace {

// Selects the first match of `text` between start and end; false when there is none.
bool select_match(GtkScintilla *sci, const gchar *text, gint start, gint end) {
  gint match_start = 0, match_end = 0;
  // Flag 0 ignores case and accepts parts of words. Without a match the selection stays as it was.
  if (gtk_scintilla_find_text(sci, 0, text, start, end, &match_start, &match_end) < 0) return false;
  gtk_scintilla_set_sel(sci, match_start, match_end);
  return true;
}

}  // namespace

void inc_search_typed(GtkEditable *entry, const gchar *, gint, gint *, gpointer) {
  GtkScintilla *sci = current_editing_widget();
  if (!sci) return;
  // The entry's whole text is searched for, not the inserted piece passed in, so this has to run
  // after the insertion. The search starts at the top wherever the caret is.
  const gchar *text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (!text || !*text) return;
  select_match(sci, text, 0, gtk_scintilla_get_length(sci));
}

void inc_search_activate(GtkEntry *entry, gpointer) {
  GtkScintilla *sci = current_editing_widget();
  if (!sci) return;
  const gchar *text = gtk_entry_get_text(entry);
  if (!text || !*text) return;
  const gint length = gtk_scintilla_get_length(sci);
  // One position after the start of the selected match (after the caret when
  // nothing is selected): after its end, a match right behind it would be skipped.
  const gint from = std::min(gtk_scintilla_get_selection_start(sci) + 1, length);
  // Wraps to the top when nothing follows. With "aa" in "aaa" and 0 to 2 selected, from is 1 and 1
  // to 3 gets selected; the next Enter finds nothing from 2 and returns to 0.
  if (!select_match(sci, text, from, length)) select_match(sci, text, 0, length);
}

gboolean inc_search_key_release_event(GtkWidget *, GdkEventKey *event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  if (GtkScintilla *sci = current_editing_widget()) gtk_scintilla_grab_focus(sci);
  return TRUE;
}
