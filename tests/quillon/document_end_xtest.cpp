// Ctrl+End in a large file whose lines wrap: the caret goes to the end and a key
// typed right after lands there while the component is still wrapping the document
// in idle time; the end is then shown coloured with the caret in view, and once the
// document has wrapped the view is the component's own. An input method composing
// text keeps the keys. Keys go to the editing widget as the toolkit delivers them, so
// the test has an X server of its own.
#include <gtest/gtest.h>

#include <string>

#include "key_events.h"
#include "keyboard_macro.h"
#include "wrapped_file_fixture.h"

namespace {

using namespace editor_test;

void key(Editor *editor, guint keyval, guint state = 0) {
  suite_test::send_key(GTK_WIDGET(sci(editor)->scintilla), keyval, state);
}

using DocumentEndTest = WrappedFileTest;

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

// Whether a window other than the main one is shown: the input method's text being
// composed is shown in a window of its own beside the caret.
bool other_window_shown() {
  GList *windows = gtk_window_list_toplevels();
  bool shown = false;
  for (GList *item = windows; item; item = item->next)
    shown = shown || (item->data != main_window.window && gtk_widget_get_visible(GTK_WIDGET(item->data)));
  g_list_free(windows);
  return shown;
}

TEST_F(DocumentEndTest, CtrlEndIsKeptByAnInputMethodComposingText) {
  write_file(path("small.php"), wide_php(50));
  Editor *editor = open_shown(path("small.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *scintilla = sci(editor);
  GtkWidget *inner = GTK_WIDGET(scintilla->scintilla);
  gtk_window_present(GTK_WINDOW(main_window.window));
  gtk_widget_grab_focus(inner);
  ASSERT_TRUE(suite_test::iterate_until([&] { return gtk_widget_has_focus(inner); }));
  gtk_scintilla_goto_pos(scintilla, 10);
  ASSERT_FALSE(other_window_shown());

  // The toolkit's own input method starts composing a character by its code.
  key(editor, GDK_KEY_U, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  ASSERT_TRUE(suite_test::iterate_until([] { return other_window_shown(); }))
      << "no input method composing text";
  key(editor, GDK_KEY_End, GDK_CONTROL_MASK);
  key(editor, GDK_KEY_End, GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  suite_test::drain_events();
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), 10);
  EXPECT_EQ(gtk_scintilla_get_anchor(scintilla), 10);

  // Done composing, the key moves the caret again.
  key(editor, GDK_KEY_Escape);
  ASSERT_TRUE(suite_test::iterate_until([] { return !other_window_shown(); }));
  key(editor, GDK_KEY_End, GDK_CONTROL_MASK);
  EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), gtk_scintilla_get_length(scintilla));
}

// Where the keys are the component's own commands, they do what those commands do:
// without wrapping, and while a macro is recorded (which records the command).
TEST_F(DocumentEndTest, KeysLeftToTheComponentStillMoveAndAreRecorded) {
  constexpr gint kDocumentEnd = 2318, kDocumentEndExtend = 2319;
  const struct {
    const char *name;
    bool wrap;
    bool record;
    guint state;
    gint command;
  } cases[] = {
      {"wrapping off", false, false, GDK_CONTROL_MASK, kDocumentEnd},
      {"wrapping off, extending", false, false, GDK_CONTROL_MASK | GDK_SHIFT_MASK, kDocumentEndExtend},
      {"recording", true, true, GDK_CONTROL_MASK, kDocumentEnd},
      {"recording, extending", true, true, GDK_CONTROL_MASK | GDK_SHIFT_MASK, kDocumentEndExtend},
  };
  write_file(path("small.php"), wide_php(50));
  Editor *editor = open_shown(path("small.php"));
  ASSERT_NE(editor, nullptr);
  GtkScintilla *scintilla = sci(editor);
  const gint length = gtk_scintilla_get_length(scintilla);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    gtk_scintilla_set_wrap_mode(scintilla, c.wrap ? 1 : 0);
    gtk_scintilla_set_sel(scintilla, 10, 20);
    if (c.record) keyboard_macro_startstop(nullptr, nullptr);
    ASSERT_EQ(editor->macro_recording, c.record ? 1 : 0);
    key(editor, GDK_KEY_End, c.state);
    if (c.record) keyboard_macro_startstop(nullptr, nullptr);
    EXPECT_EQ(gtk_scintilla_get_current_pos(scintilla), length);
    EXPECT_EQ(gtk_scintilla_get_anchor(scintilla), (c.state & GDK_SHIFT_MASK) ? 10 : length);
    if (c.record) {
      ASSERT_EQ(g_slist_length(editor->macro_events), 1u);
      EXPECT_EQ(static_cast<MacroEvent *>(editor->macro_events->data)->message, c.command);
    }
  }
  gtk_scintilla_set_wrap_mode(scintilla, 1);
}

}  // namespace
