// Ctrl+End in a large file whose lines wrap: the caret goes to the end and a key
// typed right after lands there while the component is still wrapping the document
// in idle time; the end is then shown coloured with the caret in view, and once the
// document has wrapped the view is the component's own. Keys go to the editing
// widget as the toolkit delivers them, so the test has an X server of its own.
#include <gtest/gtest.h>

#include <string>

#include "editor_test_fixture.h"
#include "key_events.h"

namespace {

using namespace editor_test;

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

void key(Editor *editor, guint keyval, guint state = 0) {
  suite_test::send_key(GTK_WIDGET(sci(editor)->scintilla), keyval, state);
}

// Lines of PHP far wider than the tab, so that each one wraps into two display lines
// at least: until every line is wrapped, the display line of the last line is less
// than twice its number.
std::string wide_php(int functions) {
  std::string text = "<?php\n";
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    text += "function f" + n + "($alpha, $beta) { return $alpha * " + n +
            " + $beta; } // the function number " + n + " of many, all of them alike\n";
  }
  return text;
}

gint last_line(Editor *editor) { return gtk_scintilla_get_line_count(sci(editor)) - 1; }

bool all_wrapped(Editor *editor) {
  return gtk_scintilla_visible_from_doc_line(sci(editor), last_line(editor)) >= 2 * last_line(editor);
}

// Whether the caret's line is wholly among the lines the view shows.
bool caret_in_view(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  const gint caret = gtk_scintilla_get_current_pos(scintilla);
  const gint height = gtk_scintilla_text_height(scintilla, 0);
  const gint y = gtk_scintilla_point_y_from_position(scintilla, caret);
  return y >= 0 && y / height < gtk_scintilla_lines_on_screen(scintilla);
}

class DocumentEndTest : public EditorFolderTest {
 protected:
  // Opens the file and waits until its tab has been drawn with the text.
  Editor *open_shown(const std::string &name) {
    Editor *editor = open(name);
    if (!editor) return nullptr;
    painted = 0;
    g_signal_connect(editor->scintilla, "painted", G_CALLBACK(+[](GtkScintilla *, gpointer data) {
                       ++*static_cast<int *>(data);
                     }), &painted);
    EXPECT_TRUE(suite_test::iterate_until([&] { return painted > 0; }));
    return editor;
  }

  int painted = 0;
};

TEST_F(DocumentEndTest, KeyAfterCtrlEndLandsBeforeTheWrapOfTheDocumentEnds) {
  ASSERT_EQ(preferences.linewrapping, 1) << "wrapping is the default";
  write_file(path("big.php"), wide_php(40000));
  Editor *editor = open_shown(path("big.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *scintilla = sci(editor);
  ASSERT_FALSE(all_wrapped(editor)) << "the file is too small to show the order";

  key(editor, GDK_KEY_End, GDK_CONTROL_MASK);
  key(editor, GDK_KEY_y);
  // Both keys were answered while most of the document still waits for its wrap.
  EXPECT_FALSE(all_wrapped(editor));
  const gint length = gtk_scintilla_get_length(scintilla);
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), length);
  EXPECT_EQ(gtk_scintilla_get_char_at(scintilla, length - 1), 'y');
  EXPECT_NE(title().find("(amended)"), std::string::npos) << title();
  gtk_scintilla_set_save_point(scintilla);

  // The end is drawn with the caret in view (the lines shown are wrapped as they are
  // painted, which pushes the last line down), coloured as the top is.
  const int before = painted;
  EXPECT_TRUE(suite_test::iterate_until([&] { return painted > before + 1 && caret_in_view(editor); }))
      << "first line " << gtk_scintilla_get_first_visible_line(scintilla);
  const gint top_keyword = gtk_scintilla_position_from_line(scintilla, 1);
  const gint end_keyword = gtk_scintilla_position_from_line(scintilla, last_line(editor) - 1);
  EXPECT_EQ(gtk_scintilla_get_style_at(scintilla, end_keyword), gtk_scintilla_get_style_at(scintilla, top_keyword));
  EXPECT_NE(gtk_scintilla_get_style_at(scintilla, end_keyword), 0);

  // The rest of the document wraps in idle time; the caret stays in view.
  ASSERT_TRUE(suite_test::iterate_until([&] { return all_wrapped(editor); }, 60000));
  suite_test::drain_events();
  EXPECT_TRUE(caret_in_view(editor));

  // Wrapped through, the key leaves the view where the component's own command does.
  key(editor, GDK_KEY_Home, GDK_CONTROL_MASK);
  key(editor, GDK_KEY_End, GDK_CONTROL_MASK);
  suite_test::drain_events();
  const gint ours = gtk_scintilla_get_first_visible_line(scintilla);
  gtk_scintilla_document_start(scintilla);
  gtk_scintilla_document_end(scintilla);
  suite_test::drain_events();
  EXPECT_EQ(gtk_scintilla_get_first_visible_line(scintilla), ours);
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), length);
}

TEST_F(DocumentEndTest, CtrlShiftEndSelectsFromTheAnchorToTheEndAsTheComponentDoes) {
  write_file(path("small.php"), wide_php(50));
  Editor *editor = open_shown(path("small.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *scintilla = sci(editor);
  const gint length = gtk_scintilla_get_length(scintilla);
  // Up after the move goes to the column of the end, not to the one the caret had.
  gtk_scintilla_set_sel(scintilla, 10, 20);
  gtk_scintilla_choose_caret_x(scintilla);
  gtk_scintilla_document_end_extend(scintilla);
  EXPECT_EQ(gtk_scintilla_get_anchor(scintilla), 10);
  gtk_scintilla_line_up(scintilla);
  const gint expected_after_up = gtk_scintilla_get_current_pos(scintilla);

  gtk_scintilla_set_sel(scintilla, 10, 20);
  gtk_scintilla_choose_caret_x(scintilla);
  key(editor, GDK_KEY_End, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  EXPECT_EQ(gtk_scintilla_get_anchor(scintilla), 10);
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), length);
  key(editor, GDK_KEY_Up);
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), expected_after_up);
  EXPECT_NE(expected_after_up, length);
}

}  // namespace
