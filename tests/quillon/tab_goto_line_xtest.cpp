// Go to line: where the caret lands for each kind of number, the go-to-line entry,
// and the line asked for while the tab's file is still loading. It has an X server of
// its own because going to a line hands the keyboard focus to the editing widget.
#include <gtest/gtest.h>

#include <string>

#include "goto_line.h"
#include "wrapped_file_fixture.h"

namespace {

using namespace editor_test;

gint caret(Editor *editor) { return gtk_scintilla_get_current_pos(sci(editor)); }
gint caret_line(Editor *editor) { return gtk_scintilla_line_from_position(sci(editor), caret(editor)); }

// Three lines without a final line feed: they start at 0, 4 and 8; the text ends at 13.
const char *const kText = "one\ntwo\nthree";

struct LineCase {
  const char *entry_text;
  gint position;
};

const LineCase line_cases[] = {
    {"1", 0},
    {"2", 4},
    {"3", 8},
    {"4", 13},             // past the last line: the end of the text
    {"1000", 13},
    {"99999999999999", 13},  // beyond an int
    {"0", 0},
    {"-2", 0},
    {"", 0},                // no number
    {"two", 0},
    {"2nd", 4},             // the number at the start counts
};

class GotoLineTest : public EditorFolderTest {};

TEST_F(GotoLineTest, EntryMovesTheCaretToTheStartOfTheLineAndFocusesTheText) {
  on_new1_activate(nullptr, nullptr);
  Editor *editor = main_window.current_editor;
  ASSERT_NE(editor, nullptr);
  set_text(editor, kText);
  for (const auto &c : line_cases) {
    SCOPED_TRACE(c.entry_text);
    gtk_scintilla_goto_pos(sci(editor), 6);  // somewhere inside line 2
    gtk_entry_set_text(GTK_ENTRY(main_window.goto_entry), c.entry_text);
    gtk_widget_grab_focus(main_window.goto_entry);
    g_signal_emit_by_name(main_window.goto_entry, "activate");
    EXPECT_EQ(caret(editor), c.position);
    EXPECT_FALSE(gtk_widget_is_focus(main_window.goto_entry));
  }
}

TEST_F(GotoLineTest, NumberReadFromTheStartOfTheText) {
  EXPECT_EQ(goto_line_number(nullptr), 0);
  EXPECT_EQ(goto_line_number("17"), 17);
  EXPECT_EQ(goto_line_number("17:3"), 17);
  EXPECT_EQ(goto_line_number("-5"), -5);
  EXPECT_EQ(goto_line_number("x17"), 0);
  EXPECT_EQ(goto_line_number("99999999999999"), G_MAXINT);
  EXPECT_EQ(goto_line_number("-99999999999999"), G_MININT);
}

TEST_F(GotoLineTest, WithoutATabNothingHappens) {
  ASSERT_EQ(main_window.current_editor, nullptr);
  gtk_entry_set_text(GTK_ENTRY(main_window.goto_entry), "3");
  g_signal_emit_by_name(main_window.goto_entry, "activate");
  goto_line_int(3);
}

// A file of `lines` lines, each naming its number.
std::string numbered_lines(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(GotoLineTest, LineAskedForWhileTheFileLoadsIsWhereTheLoadEnds) {
  write_file(path("long.txt"), numbered_lines(300));
  switch_to_file_or_open(path("long.txt").c_str(), 202);
  ASSERT_TRUE(settle());
  Editor *editor = main_window.current_editor;
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(caret_line(editor), 201);
  EXPECT_EQ(caret(editor), gtk_scintilla_position_from_line(sci(editor), 201));

  // Open again: the reload starts from another line and ends on the one asked for.
  gtk_scintilla_goto_pos(sci(editor), 0);
  switch_to_file_or_open(path("long.txt").c_str(), 50);
  ASSERT_TRUE(settle());
  EXPECT_EQ(caret_line(editor), 49);

  // Past the end while loading: the end of the loaded text.
  write_file(path("short.txt"), "a\nb");
  switch_to_file_or_open(path("short.txt").c_str(), 9);
  ASSERT_TRUE(settle());
  EXPECT_EQ(caret(main_window.current_editor), 3);

  // A later reload without a line asked for keeps the caret's line again.
  Editor *shorter = main_window.current_editor;
  gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), 0);
  main_window.current_editor = editor;
  gtk_scintilla_goto_pos(sci(editor), gtk_scintilla_position_from_line(sci(editor), 10) + 2);
  on_reload1_activate(nullptr, nullptr);
  ASSERT_TRUE(settle());
  EXPECT_EQ(caret_line(editor), 10);
  EXPECT_NE(shorter, editor);
}

// Going to a line far into a large file whose lines wrap shows the line while the
// component still lays out the document in idle time, not after laying out every line
// before it.
using GotoWrappedLineTest = WrappedFileTest;

TEST_F(GotoWrappedLineTest, FarLineIsShownBeforeTheWrapOfTheDocumentEnds) {
  write_file(path("big.php"), wide_php(40000));
  Editor *editor = open_shown(path("big.php"));
  ASSERT_NE(editor, nullptr);
  ASSERT_FALSE(all_wrapped(editor)) << "the file is too small to show the order";

  goto_line_int(39000);
  EXPECT_EQ(caret_line(editor), 38999);
  const int before = painted;
  EXPECT_TRUE(suite_test::iterate_until([&] { return painted > before + 1 && caret_in_view(editor); }))
      << "first line " << gtk_scintilla_get_first_visible_line(sci(editor));
  EXPECT_FALSE(all_wrapped(editor));
}

// A line hidden in a folded block is shown with its fold opened.
TEST_F(GotoWrappedLineTest, LineInAFoldedBlockIsShown) {
  std::string text = "<?php\nfunction folded() {\n";
  for (int i = 0; i < 50; ++i) text += "  $x = " + std::to_string(i) + ";\n";
  text += "}\n" + wide_php(200).substr(6);
  write_file(path("folds.php"), text);
  Editor *editor = open_shown(path("folds.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *scintilla = sci(editor);
  gtk_scintilla_colourise(scintilla, 0, -1);
  gtk_scintilla_toggle_fold(scintilla, 1);
  ASSERT_FALSE(gtk_scintilla_get_line_visible(scintilla, 30));

  goto_line_int(31);
  EXPECT_TRUE(suite_test::iterate_until([&] {
    return gtk_scintilla_get_line_visible(scintilla, 30) && caret_in_view(editor);
  }));
  EXPECT_EQ(caret_line(editor), 30);
}

}  // namespace
