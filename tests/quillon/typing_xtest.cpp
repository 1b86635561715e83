// Typing in the editor's tabs with the real editing widget: indentation after
// Enter, the completion and call-tip offers and their timers, brace highlighting,
// the fold margin, block indent and the incremental search. Keys go to the editing
// widget as the toolkit delivers them, so the test has an X server of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "completion.h"
#include "editing_behaviours.h"
#include "editor_test_fixture.h"
#include "key_events.h"
#include "keyboard_macro.h"
#include "scintilla_entry.h"

namespace {

using namespace editor_test;

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }
gint caret(Editor *editor) { return gtk_scintilla_get_current_pos(sci(editor)); }

// Presses and releases one key on the editing component's own widget.
void key(Editor *editor, guint keyval, guint state = 0) {
  suite_test::send_key(GTK_WIDGET(sci(editor)->scintilla), keyval, state);
}

void type(Editor *editor, const std::string &text) {
  for (char c : text)
    key(editor, c == '\n' ? GDK_KEY_Return : gdk_unicode_to_keyval(static_cast<guchar>(c)));
}

// Runs the main loop until every offer started so far has had its turn: a timer of
// the same delay started now fires after them.
// The flag is shared with the timer, which may fire after a wait that gave up.
void let_offers_fire() {
  auto fired = std::make_shared<bool>(false);
  g_timeout_add_full(
      G_PRIORITY_DEFAULT,
      static_cast<guint>(std::max(preferences.auto_complete_delay, preferences.calltip_delay)),
      [](gpointer data) {
        **static_cast<std::shared_ptr<bool> *>(data) = true;
        return G_SOURCE_REMOVE;
      },
      new std::shared_ptr<bool>(fired),
      [](gpointer data) { delete static_cast<std::shared_ptr<bool> *>(data); });
  ASSERT_TRUE(suite_test::iterate_until([&] { return *fired; }));
}

std::string list_choice(Editor *editor) {
  constexpr unsigned int kAutocGetCurrentText = 2610;
  gchar buffer[256] = "";
  scintilla_send_message(sci(editor)->scintilla, kAutocGetCurrentText, 0,
                         reinterpret_cast<sptr_t>(buffer));
  return buffer;
}

const std::vector<std::string> kApi = {
    "strlen|int|(string $string)|Length of a string",
    "strncmp|int|(string $a, string $b, int $n)|Compares the first n bytes",
    "STRLOWER|string|(string $s)|Lower case",
};

class TypingTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    saved = preferences;
    preferences.auto_complete_delay = 40;
    preferences.calltip_delay = 40;
    saved_api = api_list;
    api_list = kApi;
  }
  void TearDown() override {
    let_offers_fire();
    preferences = saved;
    api_list = saved_api;
    EditorFolderTest::TearDown();
  }

  // A tab of the given file name holding `text`, styled, with the caret at `caret_at`
  // (the end when negative) and the keyboard focus.
  Editor *tab_with(const std::string &name, const std::string &text, gint caret_at = -1) {
    write_file(path(name), text);
    Editor *editor = open(path(name));
    EXPECT_NE(editor, nullptr);
    gtk_scintilla_colourise(sci(editor), 0, -1);
    gtk_scintilla_goto_pos(sci(editor), caret_at < 0 ? gtk_scintilla_get_length(sci(editor)) : caret_at);
    gtk_scintilla_grab_focus(sci(editor));
    return editor;
  }

  Preferences saved;
  std::vector<std::string> saved_api;
};

// ---------------------------------------------------------------- indentation

TEST_F(TypingTest, EnterAfterABraceIndentsOneStepMore) {
  struct Case {
    const char *name;
    bool use_tabs;
    gint tab_width;
    const char *file;
    const char *new_line;  // the new line's indentation as written
    gint caret_column;     // caret position after the line start
  } cases[] = {{"spaces", false, 4, "a_s.php", "        ", 8},
               {"tabs of width 4", true, 4, "a_t.php", "\t\t", 2},
               // Indentation that is no whole number of tabs: a tab and spaces, or
               // spaces alone; the caret still goes behind all of it.
               {"tabs of width 16", true, 16, "a_16.php", "        ", 8},
               {"tabs of width 6", true, 6, "a_6.php", "\t  ", 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    preferences.indentationsize = 4;
    preferences.use_tabs_instead_spaces = c.use_tabs;
    Editor *editor = tab_with(c.file, "<?php\n    if ($x) {");
    gtk_scintilla_set_use_tabs(sci(editor), c.use_tabs);
    gtk_scintilla_set_tab_width(sci(editor), c.tab_width);
    type(editor, "\n");
    EXPECT_EQ(text_of(editor), std::string("<?php\n    if ($x) {\n") + c.new_line);
    EXPECT_EQ(caret(editor), gtk_scintilla_position_from_line(sci(editor), 2) + c.caret_column);
    // Without a brace the indentation stays.
    type(editor, "x;\n");
    EXPECT_EQ(gtk_scintilla_get_line_indentation(sci(editor), 3), 8);
  }
}

// The caret move behind the new indentation is no command a keyboard macro records:
// the recording holds the line break alone, as the new-line command that indents
// again when it is replayed.
TEST_F(TypingTest, IndentationAddsNothingToAMacroRecording) {
  Editor *editor = tab_with("macro.php", "<?php\n    if ($x) {");
  keyboard_macro_startstop(nullptr, nullptr);
  type(editor, "\n");
  keyboard_macro_startstop(nullptr, nullptr);
  ASSERT_EQ(g_slist_length(editor->macro_events), 1u);
  const auto *event = static_cast<const MacroEvent *>(editor->macro_events->data);
  EXPECT_EQ(event->message, 2329);  // new line
}

// Enter pressed on the first line breaks the line and touches no indentation: the
// first line's own indentation, moved down, stays, and "{" there adds none.
TEST_F(TypingTest, EnterOnTheFirstLineChangesNothing) {
  preferences.indentationsize = 4;
  preferences.use_tabs_instead_spaces = false;
  struct Case {
    const char *file;
    gint caret_at;
    const char *text;  // after Enter
  } cases[] = {{"first_start.php", 0, "\n    x {\n"}, {"first_end.php", 7, "    x {\n\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    Editor *editor = tab_with(c.file, "    x {\n", c.caret_at);
    gtk_scintilla_set_use_tabs(sci(editor), 0);
    type(editor, "\n");
    EXPECT_EQ(text_of(editor), c.text);
    EXPECT_EQ(caret(editor), c.caret_at + 1);
  }
}

// ---------------------------------------------------------------- offers

TEST_F(TypingTest, WhatTypingOffers) {
  struct Case {
    const char *name;
    const char *file;
    const char *text;  // before the caret
    const char *after; // after the caret
    const char *typed;
    bool calltip_pending;  // right after typing
    bool member_pending;
    bool list_timer;       // a list timer was started (its id changed)
    bool list_shows;       // after the delays
    bool tip_shows;
  } cases[] = {
      {"third letter in PHP", "w1.php", "<?php\n$n = str", "\n?>", "l", false, false, true, true, false},
      {"two letters", "w2.php", "<?php\n$n = s", "\n?>", "t", false, false, false, false, false},
      {"'(' in PHP code", "w3.php", "<?php\n$n = strlen", "\n?>", "(", true, false, false, false, true},
      // No name before "(" (as in "if ("): no function to describe.
      {"'(' after a space", "w11.php", "<?php\nif ", "\n?>", "(", true, false, false, false, false},
      {"in a PHP string", "w4.php", "<?php\n$n = 'strl", "';\n?>", "e", false, false, false, false, false},
      {"'(' in a PHP string", "w5.php", "<?php\n$n = 'strlen", "';\n?>", "(", false, false, false, false, false},
      {"in a PHP comment", "w6.php", "<?php\n/* strl", " */\n?>", "e", false, false, false, false, false},
      {"'(' in the HTML part", "w7.php", "<p>strlen", "</p>\n", "(", false, false, true, false, false},
      {"after '->'", "w8.php", "<?php\n$o->", "\n?>", "f", false, true, false, false, false},
      {"after '->' a browser function", "w10.php", "<?php\nfunction fob() {}\n$o->f", "\n?>", "o",
       false, true, false, true, false},
      {"php after '<?'", "w9.php", "<?ph", "\n", "p", false, false, false, false, false},
      {"CSS", "c.css", "p { bor", " }\n", "d", false, false, true, true, false},
      {"SQL", "s.sql", "se", "\n", "l", false, false, true, true, false},
      {"plain text", "t.txt", "str", "\n", "l", false, false, false, false, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = c.text;
    Editor *editor = tab_with(c.file, before + c.after, static_cast<gint>(before.size()));
    const guint list_timer_before = completion_timer_id;
    type(editor, c.typed);
    EXPECT_EQ(calltip_timer_set != 0, c.calltip_pending);
    EXPECT_EQ(completion_timer_set != 0, c.member_pending);
    EXPECT_EQ(completion_timer_id != list_timer_before && !c.member_pending, c.list_timer);
    let_offers_fire();
    EXPECT_EQ(calltip_timer_set, 0);
    EXPECT_EQ(completion_timer_set, 0);
    EXPECT_EQ(gtk_scintilla_autoc_active(sci(editor)) != 0, c.list_shows);
    EXPECT_EQ(gtk_scintilla_call_tip_active(sci(editor)) != 0, c.tip_shows);
    gtk_scintilla_autoc_cancel(sci(editor));
    gtk_scintilla_call_tip_cancel(sci(editor));
  }
}

TEST_F(TypingTest, CompletionListAfterTheDelayAndNotAfterTheCaretMoved) {
  Editor *editor = tab_with("list.php", "<?php\n$n = \n?>", 11);
  type(editor, "strl");
  EXPECT_FALSE(gtk_scintilla_autoc_active(sci(editor)));
  let_offers_fire();
  ASSERT_TRUE(gtk_scintilla_autoc_active(sci(editor)));
  EXPECT_EQ(list_choice(editor), "strlen");
  // The list showing: the next letter rebuilds it at once.
  type(editor, "o");
  EXPECT_TRUE(gtk_scintilla_autoc_active(sci(editor)));
  EXPECT_EQ(list_choice(editor), "STRLOWER");
  gtk_scintilla_autoc_cancel(sci(editor));

  // Moving the caret before the delay: nothing is offered.
  type(editor, "\nstrn");
  gtk_scintilla_goto_pos(sci(editor), 0);
  let_offers_fire();
  EXPECT_FALSE(gtk_scintilla_autoc_active(sci(editor)));
}

TEST_F(TypingTest, CallTipAfterOpeningParenthesisGoneAfterClosingOne) {
  Editor *editor = tab_with("tip.php", "<?php\n$n = strlen\n?>", 17);
  type(editor, "(");
  const guint first_timer = calltip_timer_id;
  type(editor, "(");  // still pending: no second timer
  EXPECT_EQ(calltip_timer_id, first_timer);
  let_offers_fire();
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(editor)));  // the caret moved on
  gtk_scintilla_delete_back(sci(editor));
  gtk_scintilla_delete_back(sci(editor));
  type(editor, "(");
  let_offers_fire();
  ASSERT_TRUE(gtk_scintilla_call_tip_active(sci(editor)));
  EXPECT_STREQ(get_api_line(editor->scintilla, 11, 17), "int strlen (string $string)\nLength of a string");
  type(editor, "$s)");
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(editor)));
}

// The lexer stores a line's state only at its line end, so the last line of a file
// that does not end in one carries none of its own: typing there is still typing
// in PHP code, as on any other line.
TEST_F(TypingTest, LastLineWithoutLineEndCountsAsPhpCode) {
  Editor *editor = tab_with("end.php", "<?php\n$n = strlen");
  type(editor, "(");
  let_offers_fire();
  ASSERT_TRUE(gtk_scintilla_call_tip_active(sci(editor)));
  gtk_scintilla_call_tip_cancel(sci(editor));

  Editor *html = tab_with("end.html.php", "<p>\n<?php ?>\nstrlen");
  type(html, "(");
  let_offers_fire();
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(html)));  // HTML after the section

}

TEST_F(TypingTest, ShortcutsShowTheListAndTheTipAtOnce) {
  // Inside a closed section, and on the last line of a file without a line end.
  for (const char *text : {"<?php\n$n = strn\n?>", "<?php\n$n = strn"}) {
    SCOPED_TRACE(text);
    Editor *editor = tab_with(std::string("keys") + std::to_string(std::strlen(text)) + ".php", text, 15);
    GdkEventKey event{};
    event.type = GDK_KEY_PRESS;
    event.keyval = GDK_KEY_space;
    event.state = GDK_CONTROL_MASK;
    EXPECT_TRUE(main_window_key_press_event(main_window.window, &event, nullptr));
    ASSERT_TRUE(gtk_scintilla_autoc_active(sci(editor)));
    EXPECT_EQ(list_choice(editor), "strncmp");
    gtk_scintilla_autoc_cancel(sci(editor));
    event.state = GDK_CONTROL_MASK | GDK_SHIFT_MASK;
    EXPECT_TRUE(main_window_key_press_event(main_window.window, &event, nullptr));
    EXPECT_TRUE(gtk_scintilla_call_tip_active(sci(editor)));
    gtk_scintilla_call_tip_cancel(sci(editor));
  }
}

TEST_F(TypingTest, OfferForATabClosedOrLeftMeanwhileDoesNothing) {
  // Both tabs are open before the first key: opening a file runs the main loop, and
  // on a slow machine the tip timer would fire while the first tab is still current.
  Editor *other = tab_with("other.php", "<?php\n$n = \n?>", 11);
  Editor *left = tab_with("left.php", "<?php\n$n = strlen\n?>", 17);
  ASSERT_EQ(main_window.current_editor, left);
  type(left, "(");
  set_active_tab(gtk_notebook_page_num(GTK_NOTEBOOK(main_window.notebook), other->scintilla));
  gtk_scintilla_grab_focus(sci(other));
  ASSERT_EQ(main_window.current_editor, other);
  let_offers_fire();
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(left)));
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(other)));

  // The other tab closes while its list and tip timers are pending.
  type(other, "strlen(");
  EXPECT_EQ(calltip_timer_set, 1);
  close_page(other);
  let_offers_fire();
  EXPECT_EQ(calltip_timer_set, 0);
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(left)));
}

// ---------------------------------------------------------------- braces

TEST_F(TypingTest, BraceNextToTheCaret) {
  struct Case {
    const char *text;
    gint caret;
    gint brace, match;  // -1: none / bad brace
  } cases[] = {
      {"f(x)", 1, -1, -1},  // directly before "(": not highlighted
      {"f(x)", 4, 3, 1},    // after ")"
      {"f(x)", 2, 1, 3},    // after "("
      {"ab(c)", 2, -1, -1}, // the brace right after the caret is not looked at
      {"a(b", 0, 1, -1},    // the second character after the caret, unmatched, at 1
      {"{[]}", 0, 1, 2},
      {"", 0, -1, -1},
  };
  Editor *editor = tab_with("b.php", "");
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.caret));
    set_text(editor, c.text);
    gtk_scintilla_goto_pos(sci(editor), c.caret);
    const BraceHighlight shown = update_brace_highlight(sci(editor));
    EXPECT_EQ(shown.brace, c.brace);
    EXPECT_EQ(shown.match, c.match);
  }
  // Every update closes a call tip.
  gtk_scintilla_call_tip_show(sci(editor), 0, "tip");
  update_ui(editor->scintilla, nullptr);
  EXPECT_FALSE(gtk_scintilla_call_tip_active(sci(editor)));
}

// ---------------------------------------------------------------- folding

const char *const kFolds =
    "<?php\n"
    "function a() {\n"   // 1: header
    "  if ($x) {\n"      // 2: header inside
    "    y();\n"
    "  }\n"
    "}\n"
    "?>\n";

bool visible(Editor *editor, gint line) { return gtk_scintilla_get_line_visible(sci(editor), line); }

void click_fold_margin(Editor *editor, gint line, gint modifiers) {
  g_signal_emit_by_name(editor->scintilla, "margin_click", modifiers,
                        gtk_scintilla_position_from_line(sci(editor), line), 2);
}

TEST_F(TypingTest, FoldMarginClicks) {
  Editor *editor = tab_with("fold.php", kFolds);
  GtkScintilla *s = sci(editor);
  ASSERT_TRUE(gtk_scintilla_get_fold_level(s, 1) & 0x2000);
  ASSERT_TRUE(gtk_scintilla_get_fold_level(s, 2) & 0x2000);

  // Ctrl on an expanded header: everything inside hidden and contracted.
  click_fold_margin(editor, 1, 2);
  EXPECT_FALSE(gtk_scintilla_get_fold_expanded(s, 1));
  EXPECT_FALSE(gtk_scintilla_get_fold_expanded(s, 2));
  for (gint line = 2; line <= 5; ++line) EXPECT_FALSE(visible(editor, line)) << line;
  EXPECT_TRUE(visible(editor, 6));

  // Ctrl on a contracted header and Shift on any: everything inside shown and
  // expanded.
  for (gint modifiers : {2, 1}) {
    SCOPED_TRACE(modifiers);
    if (modifiers == 1) click_fold_margin(editor, 1, 2);  // contracted again
    click_fold_margin(editor, 1, modifiers);
    EXPECT_TRUE(gtk_scintilla_get_fold_expanded(s, 1));
    EXPECT_TRUE(gtk_scintilla_get_fold_expanded(s, 2));
    for (gint line = 2; line <= 5; ++line) EXPECT_TRUE(visible(editor, line)) << line;
  }

  // With folding switched off in the settings a click does nothing.
  preferences.showfolding = 0;
  click_fold_margin(editor, 1, 0);
  EXPECT_TRUE(gtk_scintilla_get_fold_expanded(s, 1));
  EXPECT_TRUE(visible(editor, 2));
  preferences.showfolding = 1;

  // A click on a line that is no header, or in another margin, does nothing.
  click_fold_margin(editor, 3, 0);
  g_signal_emit_by_name(editor->scintilla, "margin_click", 0, gtk_scintilla_position_from_line(s, 1), 1);
  EXPECT_TRUE(gtk_scintilla_get_fold_expanded(s, 1));

  // Made PHP again (as after the settings change): one click still toggles once.
  set_editor_to_php(editor);
  set_editor_to_php(editor);
  click_fold_margin(editor, 2, 0);
  EXPECT_FALSE(gtk_scintilla_get_fold_expanded(s, 2));
  EXPECT_FALSE(visible(editor, 3));
  click_fold_margin(editor, 2, 0);
  EXPECT_TRUE(visible(editor, 3));
}

TEST_F(TypingTest, HeaderThatStopsBeingOneShowsItsFoldedLines) {
  Editor *editor = tab_with("unfold.php", kFolds);
  GtkScintilla *s = sci(editor);
  click_fold_margin(editor, 2, 0);
  ASSERT_FALSE(visible(editor, 3));
  // Removing the "{" of line 2 ends its fold; its lines must not stay hidden.
  const gint brace = gtk_scintilla_get_line_end_position(s, 2) - 1;
  ASSERT_EQ(gtk_scintilla_get_char_at(s, brace), '{');
  gtk_scintilla_set_target_start(s, brace);
  gtk_scintilla_set_target_end(s, brace + 1);
  gtk_scintilla_replace_target(s, 0, "");
  gtk_scintilla_colourise(s, 0, -1);
  EXPECT_FALSE(gtk_scintilla_get_fold_level(s, 2) & 0x2000);
  EXPECT_TRUE(visible(editor, 3));
}

// ---------------------------------------------------------------- block indent

TEST_F(TypingTest, BlockIndentChangesTheLinesBeforeTheSelectionEndsLine) {
  preferences.indentationsize = 4;
  const char *const text = "l1\nl2\nl3\nl4\nl5\nl6\n";
  Editor *editor = tab_with("block.php", text);
  GtkScintilla *s = sci(editor);
  gtk_scintilla_set_use_tabs(s, 0);
  gtk_scintilla_set_sel(s, gtk_scintilla_position_from_line(s, 2), gtk_scintilla_get_line_end_position(s, 4));
  block_indent(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "l1\nl2\n    l3\n    l4\nl5\nl6\n");
  gtk_scintilla_undo(s);  // one step
  EXPECT_EQ(text_of(editor), text);

  // Unindenting below column 0 stops at 0; a selection inside one line changes nothing.
  set_text(editor, "  a\n      b\nc\n");
  gtk_scintilla_set_sel(s, 0, gtk_scintilla_position_from_line(s, 2));
  block_unindent(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "a\n  b\nc\n");
  gtk_scintilla_set_sel(s, 2, 5);  // inside "  b"
  block_indent(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "a\n  b\nc\n");
}

// ---------------------------------------------------------------- incremental search

// Empties the search entry and inserts `text` into it, as typing there does.
GtkEntry *search_for(const char *text) {
  GtkEntry *entry = GTK_ENTRY(main_window.search_entry);
  gtk_entry_set_text(entry, "");
  gint at = 0;
  gtk_editable_insert_text(GTK_EDITABLE(entry), text, -1, &at);
  return entry;
}

TEST_F(TypingTest, IncrementalSearchIgnoresCaseAndWrapsOnEnter) {
  Editor *editor = tab_with("find.txt", "xx ABC yy abc zz", 0);
  GtkScintilla *s = sci(editor);
  GtkEntry *entry = search_for("abc");
  EXPECT_EQ(gtk_scintilla_get_selection_start(s), 3);
  EXPECT_EQ(gtk_scintilla_get_selection_end(s), 6);
  struct Step {
    gint start, end;
  } steps[] = {{10, 13}, {3, 6}, {10, 13}};
  for (const auto &step : steps) {
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gtk_scintilla_get_selection_start(s), step.start);
    EXPECT_EQ(gtk_scintilla_get_selection_end(s), step.end);
  }
  // Deleting from the entry searches nothing; a text that is not there moves nothing.
  gtk_editable_delete_text(GTK_EDITABLE(entry), 2, 3);
  EXPECT_EQ(gtk_scintilla_get_selection_start(s), 10);
  gint at = 2;
  gtk_editable_insert_text(GTK_EDITABLE(entry), "q", 1, &at);
  EXPECT_EQ(gtk_scintilla_get_selection_start(s), 10);
  EXPECT_EQ(gtk_scintilla_get_selection_end(s), 13);

  // Escape hands the focus back to the text and is consumed; other keys are not.
  gtk_widget_grab_focus(main_window.search_entry);
  GdkEventKey event{};
  event.type = GDK_KEY_RELEASE;
  event.keyval = GDK_KEY_a;
  EXPECT_FALSE(inc_search_key_release_event(main_window.search_entry, &event, nullptr));
  EXPECT_TRUE(gtk_widget_is_focus(main_window.search_entry));
  event.keyval = GDK_KEY_Escape;
  EXPECT_TRUE(inc_search_key_release_event(main_window.search_entry, &event, nullptr));
  EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(s->scintilla)));
}

// Enter goes on from the match that is selected, so a match that directly follows
// it is the next one, not skipped.
TEST_F(TypingTest, IncrementalSearchEnterFindsAMatchRightAfterTheSelectedOne) {
  Editor *editor = tab_with("adjacent.txt", "abcABCabc", 0);
  GtkScintilla *s = sci(editor);
  GtkEntry *entry = search_for("abc");
  ASSERT_EQ(gtk_scintilla_get_selection_start(s), 0);
  for (gint start : {3, 6, 0}) {
    g_signal_emit_by_name(entry, "activate");
    EXPECT_EQ(gtk_scintilla_get_selection_start(s), start);
    EXPECT_EQ(gtk_scintilla_get_selection_end(s), start + 3);
  }
  // Without a selection the search starts one position after the caret.
  gtk_scintilla_goto_pos(s, 3);
  g_signal_emit_by_name(entry, "activate");
  EXPECT_EQ(gtk_scintilla_get_selection_start(s), 6);
}

}  // namespace
