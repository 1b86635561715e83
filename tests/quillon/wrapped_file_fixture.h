// Tabs of a large file whose lines wrap, for tests of moves far into the text while
// the editing component still lays out the document's lines in idle time.
#ifndef QUILLON_TESTS_WRAPPED_FILE_FIXTURE_H
#define QUILLON_TESTS_WRAPPED_FILE_FIXTURE_H

#include <string>

#include "editor_test_fixture.h"

namespace editor_test {

// Lines of PHP far wider than the tab, so that each one wraps into two display lines
// at least: until every line is wrapped, the display line of the last line is less
// than twice its number.
inline std::string wide_php(int functions) {
  std::string text = "<?php\n";
  for (int i = 0; i < functions; ++i) {
    const std::string n = std::to_string(i);
    text += "function f" + n + "($alpha, $beta) { return $alpha * " + n +
            " + $beta; } // the function number " + n + " of many, all of them alike\n";
  }
  return text;
}

inline GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

inline gint last_line(Editor *editor) { return gtk_scintilla_get_line_count(sci(editor)) - 1; }

inline bool all_wrapped(Editor *editor) {
  return gtk_scintilla_visible_from_doc_line(sci(editor), last_line(editor)) >= 2 * last_line(editor);
}

// Whether the caret's line is wholly among the lines the view shows.
inline bool caret_in_view(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  const gint caret = gtk_scintilla_get_current_pos(scintilla);
  const gint height = gtk_scintilla_text_height(scintilla, 0);
  const gint y = gtk_scintilla_point_y_from_position(scintilla, caret);
  return y >= 0 && y / height < gtk_scintilla_lines_on_screen(scintilla);
}

class WrappedFileTest : public EditorFolderTest {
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

}  // namespace editor_test

#endif
