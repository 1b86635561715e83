// Expanding a template name with the real editing widget: which word is taken, the
// indentation after each line break, where the caret lands, one undo step, Ctrl+J.
#include <gtest/gtest.h>

#include "editor_test_fixture.h"
#include "templates.h"

namespace {

using editor_test::text_of;

// Expands template names in a real editor tab and checks the resulting text, caret, selection and
// undo history. The set-up fills the template store and opens a plain tab, which becomes the
// current editor that the expansion works on. A test then places text and caret with type(),
// triggers the expansion directly or by key press, and reads the widget back. Positions count from
// the start of the document.
class TemplateExpansion : public editor_test::EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    for (const TemplateDefault &entry : template_defaults)
      template_replace(entry.name, (std::string(entry.text) + "\n").c_str());
    // The stored text holds a backslash and an "n", which expansion turns into a line break; only
    // the final break is a real one. The caret thus ends at 3 + 1 + 3 + 1 = 8.
    template_replace("nomark", "abc\\ndef\n");
    template_replace("twomarks", "a|b|c\n");
    template_replace("first", "|abc\n");
    template_replace("my-tpl", "hyphen\n");
    ASSERT_EQ(tab_create_new(KIND_PLAIN, nullptr), 1);
    editor = main_window.current_editor;
    ASSERT_NE(editor, nullptr);
    sci = GTK_SCINTILLA(editor->scintilla);
  }

  void type(const std::string &text, gint caret) {
    editor_test::set_text(editor, text);
    // Emptied after the text is set, so that anything undoable later comes from the expansion
    // alone.
    gtk_scintilla_empty_undo_buffer(sci);
    gtk_scintilla_goto_pos(sci, caret);
  }

  gint caret() const { return gtk_scintilla_get_current_pos(sci); }

  Editor *editor = nullptr;
  GtkScintilla *sci = nullptr;
};

// For "\tif" the word's tab is repeated after the inner breaks but not after the template's last
// one. The caret lands at 5: one for the tab, four for "if (". Marks are removed from the text, so
// "a|b|c" becomes "abc" with the caret at 2.
TEST_F(TemplateExpansion, WordCaretAndIndentation) {
  const struct {
    const char *what;
    std::string text;
    gint caret;
    std::string expanded;
    gint expanded_caret;
  } cases[] = {
      {"caret inside the word takes the whole word", "while", 3, "while ()\n{\n\t\n}\n", 7},
      {"caret right after the word", "x while", 7, "x while ()\n{\n\t\n}\n", 9},
      {"no mark leaves the caret after the text and its line break", "nomark", 6,
       "abc\ndef\n", 8},
      {"the second of two marks wins", "twomarks", 8, "abc\n", 2},
      {"a mark at the start of the document", "first", 5, "abc\n", 0},
      {"line breaks take the indentation of the word's line", "\tif", 3,
       "\tif () {\n\t\t\n\t}\n", 5},
      {"text after the word stays after the expansion", "nomark;", 6, "abc\ndef\n;", 8},
      {"a word at the end of a line that is not the last", "\t\tif\n\t}\n", 4,
       "\t\tif () {\n\t\t\t\n\t\t}\n\n\t}\n", 6},
  };
  for (const auto &c : cases) {
    type(c.text, c.caret);
    template_find_and_insert();
    EXPECT_EQ(text_of(editor), c.expanded) << c.what;
    EXPECT_EQ(caret(), c.expanded_caret) << c.what;
    EXPECT_EQ(gtk_scintilla_get_selection_start(sci), gtk_scintilla_get_selection_end(sci))
        << c.what;
  }
}

// The four spaces before the word are copied as they are, while the template's own tab stays a
// tab.
TEST_F(TemplateExpansion, IndentationWithSpaces) {
  gtk_scintilla_set_use_tabs(sci, 0);
  type("    if", 6);
  template_find_and_insert();
  EXPECT_EQ(text_of(editor), "    if () {\n    \t\n    }\n");
}

TEST_F(TemplateExpansion, WordsThatAreNoTemplateChangeNothing) {
  const struct {
    const char *what;
    std::string text;
    gint caret;
  } cases[] = {
      {"a hyphenated name is never a whole word", "my-tpl", 6},
      {"an unknown word", "unknown", 7},
      {"names are case-sensitive", "While", 5},
      {"nothing before the caret", "", 0},
  };
  for (const auto &c : cases) {
    type(c.text, c.caret);
    template_find_and_insert();
    EXPECT_EQ(text_of(editor), c.text) << c.what;
    EXPECT_EQ(caret(), c.caret) << c.what;
    // Catches a word that was removed and put back, which the text comparison alone would miss.
    EXPECT_FALSE(gtk_scintilla_can_undo(sci)) << c.what;
  }
}

TEST_F(TemplateExpansion, OneUndoRestoresTheName) {
  type("\tswitch", 7);
  template_find_and_insert();
  // Without an actual expansion the check after the undo would pass for nothing.
  ASSERT_NE(text_of(editor), "\tswitch");
  gtk_scintilla_undo(sci);
  EXPECT_EQ(text_of(editor), "\tswitch");
  EXPECT_FALSE(gtk_scintilla_can_undo(sci));
}

TEST_F(TemplateExpansion, CtrlJExpands) {
  type("for", 3);
  GdkEventKey event = {};
  event.type = GDK_KEY_PRESS;
  event.keyval = GDK_KEY_j;
  event.state = GDK_CONTROL_MASK;
  // The handler is called directly with only the type, key and modifier filled in. TRUE tells GTK
  // that the key is used up, so it does not travel on to other handlers.
  EXPECT_TRUE(main_window_key_press_event(main_window.window, &event, nullptr));
  EXPECT_EQ(text_of(editor), "for (; ; )\n{\n\t\n}\n");
  EXPECT_EQ(caret(), 5);
}

}  // namespace
