// Keyboard macros in the editor's tabs: recording what the editing component
// reports, replaying it as one undo step, and the cases where nothing happens.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "editing_behaviours.h"
#include "editor_test_fixture.h"
#include "keyboard_macro.h"

namespace {

using namespace editor_test;

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

struct State {
  std::string text;
  gint anchor, caret, zoom;
  bool overtype;
  bool operator==(const State &o) const {
    return text == o.text && anchor == o.anchor && caret == o.caret && zoom == o.zoom &&
           overtype == o.overtype;
  }
};

std::ostream &operator<<(std::ostream &out, const State &s) {
  return out << "{\"" << s.text << "\" anchor " << s.anchor << " caret " << s.caret << " zoom "
             << s.zoom << " overtype " << s.overtype << "}";
}

State state_of(Editor *editor) {
  return {text_of(editor), gtk_scintilla_get_anchor(sci(editor)),
          gtk_scintilla_get_current_pos(sci(editor)), gtk_scintilla_get_zoom(sci(editor)),
          gtk_scintilla_get_overtype(sci(editor)) != 0};
}

class KeyboardMacroTest : public EditorFolderTest {
 protected:
  Editor *new_tab(const std::string &text) {
    on_new1_activate(nullptr, nullptr);
    Editor *editor = main_window.current_editor;
    set_text(editor, text);
    gtk_scintilla_empty_undo_buffer(sci(editor));
    return editor;
  }

  static void put(Editor *editor, const std::string &text, gint anchor, gint caret) {
    set_text(editor, text);
    gtk_scintilla_set_zoom(sci(editor), 0);
    gtk_scintilla_set_overtype(sci(editor), 0);
    gtk_scintilla_set_sel(sci(editor), anchor, caret);
  }

  // Presses one key (by its key value) in the component.
  static void press(Editor *editor, guint keyval) {
    GtkWidget *inner = gtk_bin_get_child(GTK_BIN(editor->scintilla));
    gtk_widget_grab_focus(inner);
    GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(inner)));
    event->key.keyval = keyval;
    const gunichar c = gdk_keyval_to_unicode(keyval);
    gchar buffer[8] = {0};
    if (c >= 0x20 && c < 0x7f) buffer[0] = static_cast<gchar>(c);
    event->key.string = g_strdup(buffer);
    event->key.length = static_cast<gint>(strlen(buffer));
    GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    gtk_widget_event(inner, event);
    gdk_event_free(event);
  }

  // Types text into the component as a key press each, the way the user does.
  static void type(Editor *editor, const std::string &text) {
    GtkWidget *inner = gtk_bin_get_child(GTK_BIN(editor->scintilla));
    gtk_widget_grab_focus(inner);
    for (char c : text) {
      GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
      event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(inner)));
      event->key.keyval = gdk_unicode_to_keyval(static_cast<guchar>(c));
      event->key.string = g_strndup(&c, 1);
      event->key.length = 1;
      GdkSeat *seat = gdk_display_get_default_seat(gdk_display_get_default());
      gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
      gtk_widget_event(inner, event);
      gdk_event_free(event);
    }
  }
};

TEST_F(KeyboardMacroTest, TypedTextReplayedOverASelectionReplacesIt) {
  Editor *editor = new_tab("");
  keyboard_macro_startstop(nullptr, nullptr);
  EXPECT_EQ(1, editor->macro_recording);
  type(editor, "hi!");
  keyboard_macro_startstop(nullptr, nullptr);
  EXPECT_EQ(0, editor->macro_recording);
  ASSERT_EQ("hi!", text_of(editor));

  put(editor, "one TWO three", 4, 7);
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_EQ("one hi! three", text_of(editor));

  // One Undo takes the whole playback back.
  gtk_scintilla_undo(sci(editor));
  EXPECT_EQ("one TWO three", text_of(editor));
}

TEST_F(KeyboardMacroTest, KeysPressedWhileRecordingReplayOnce) {
  // Keys the component maps to commands, pressed as the user does: each must come
  // back once on replay, not once as the command and again as the text it typed.
  const struct {
    const char *name;
    std::vector<guint> keys;
    const char *typed;
  } cases[] = {
      {"Return", {GDK_KEY_x, GDK_KEY_Return, GDK_KEY_y}, "x\ny"},
      {"Tab", {GDK_KEY_Tab, GDK_KEY_z}, "\tz"},
      {"BackSpace", {GDK_KEY_a, GDK_KEY_b, GDK_KEY_BackSpace}, "a"},
      {"Left", {GDK_KEY_a, GDK_KEY_Left, GDK_KEY_b}, "ba"},
  };
  for (const auto &c : cases) {
    Editor *editor = new_tab("");
    g_signal_handlers_block_by_func(editor->scintilla, reinterpret_cast<gpointer>(char_added),
                                    nullptr);
    keyboard_macro_startstop(nullptr, nullptr);
    for (guint key : c.keys) press(editor, key);
    keyboard_macro_startstop(nullptr, nullptr);
    const std::string typed = text_of(editor);
    ASSERT_EQ(c.typed, typed) << c.name;
    put(editor, "", 0, 0);
    keyboard_macro_playback(nullptr, nullptr);
    EXPECT_EQ(typed, text_of(editor)) << c.name;
    g_signal_handlers_unblock_by_func(editor->scintilla, reinterpret_cast<gpointer>(char_added),
                                      nullptr);
    gtk_scintilla_set_save_point(sci(editor));
    close_all_tabs();
  }
}

TEST_F(KeyboardMacroTest, EveryReplayedCommandDoesWhatItDidWhenRecorded) {
  using Command = void (*)(GtkScintilla *);
  const struct {
    const char *name;
    gint message;
    Command command;
  } commands[] = {
#define C(f, n) {#f, n, gtk_scintilla_##f}
      C(cut, 2177), C(copy, 2178), C(clear, 2180), C(line_down, 2300),
      C(line_down_extend, 2301), C(line_up, 2302), C(line_up_extend, 2303), C(char_left, 2304),
      C(char_left_extend, 2305), C(char_right, 2306), C(char_right_extend, 2307),
      C(word_left, 2308), C(word_left_extend, 2309), C(word_right, 2310),
      C(word_right_extend, 2311), C(home, 2312), C(home_extend, 2313), C(line_end, 2314),
      C(line_end_extend, 2315), C(document_start, 2316), C(document_start_extend, 2317),
      C(document_end, 2318), C(document_end_extend, 2319), C(page_up, 2320),
      C(page_up_extend, 2321), C(page_down, 2322), C(page_down_extend, 2323),
      C(edit_toggle_overtype, 2324), C(cancel, 2325), C(delete_back, 2326), C(tab, 2327),
      C(back_tab, 2328), C(new_line, 2329), C(form_feed, 2330), C(v_c_home, 2331),
      C(v_c_home_extend, 2332), C(zoom_in, 2333), C(zoom_out, 2334), C(del_word_left, 2335),
      C(del_word_right, 2336), C(line_cut, 2337), C(line_delete, 2338),
      C(line_transpose, 2339), C(lower_case, 2340), C(upper_case, 2341),
      C(line_scroll_down, 2342), C(line_scroll_up, 2343), C(delete_back_not_line, 2344),
      C(home_display, 2345), C(home_display_extend, 2346), C(line_end_display, 2347),
      C(line_end_display_extend, 2348),
#undef C
  };
  const std::string text = "first Line here\n    Second LINE of text\nthird line\n";
  // The caret in "Second", a few letters selected.
  const gint anchor = 25, caret = 22;
  Editor *editor = new_tab("");
  for (const auto &c : commands) {
    put(editor, text, anchor, caret);
    keyboard_macro_startstop(nullptr, nullptr);
    // The commands alone, without the typing behaviours (the indentation after a
    // line break, in both runs alike; see ReplayedLineBreakIndentsOnce).
    g_signal_handlers_block_by_func(editor->scintilla, reinterpret_cast<gpointer>(char_added),
                                    nullptr);
    c.command(sci(editor));
    c.command(sci(editor));
    // The component does not report every command (zooming, for one): those are
    // handed to the recorder as it would report them.
    if (!editor->macro_events)
      for (int i = 0; i < 2; i++) macro_record(editor->scintilla, c.message, 0, 0, nullptr);
    keyboard_macro_startstop(nullptr, nullptr);
    suite_test::drain_events();
    const State direct = state_of(editor);
    ASSERT_EQ(2u, g_slist_length(editor->macro_events)) << c.name;

    put(editor, text, anchor, caret);
    keyboard_macro_playback(nullptr, nullptr);
    suite_test::drain_events();
    g_signal_handlers_unblock_by_func(editor->scintilla, reinterpret_cast<gpointer>(char_added),
                                      nullptr);
    EXPECT_EQ(direct, state_of(editor)) << c.name;
  }

  // Paste replays too: what was cut comes back at the caret.
  put(editor, "abc", 0, 3);
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_copy(sci(editor));
  gtk_scintilla_line_end(sci(editor));
  gtk_scintilla_paste(sci(editor));
  keyboard_macro_startstop(nullptr, nullptr);
  suite_test::iterate_until([&] { return text_of(editor) == "abcabc"; });
  ASSERT_EQ("abcabc", text_of(editor));
  put(editor, "xy", 0, 2);
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_TRUE(suite_test::iterate_until([&] { return text_of(editor) == "xyxy"; }))
      << text_of(editor);
}

// With the typing behaviours on, as the user has them: the indentation a line
// break gets is typed again by the replayed line break, not lost, and a line end
// of two characters comes back as one, in every end-of-line mode.
TEST_F(KeyboardMacroTest, ReplayedLineBreakIndentsOnce) {
  const struct {
    const char *name;
    gint eol_mode;
  } modes[] = {{"LF", 2}, {"CRLF", 0}, {"CR", 1}};
  for (const auto &m : modes) {
    Editor *editor = new_tab("");
    gtk_scintilla_set_e_o_l_mode(sci(editor), m.eol_mode);
    put(editor, "x\n    a", 7, 7);
    keyboard_macro_startstop(nullptr, nullptr);
    press(editor, GDK_KEY_Return);
    press(editor, GDK_KEY_b);
    keyboard_macro_startstop(nullptr, nullptr);
    suite_test::drain_events();
    const std::string typed = text_of(editor);
    ASSERT_NE(std::string::npos, typed.find_first_of("\r\n")) << m.name;
    // The line break was indented like the line above (on a line after the first,
    // where typing indents).
    ASSERT_TRUE(g_str_has_suffix(typed.c_str(), "\tb") || g_str_has_suffix(typed.c_str(), "    b"))
        << m.name << ": " << typed;
    EXPECT_EQ(2u, g_slist_length(editor->macro_events)) << m.name;

    put(editor, "x\n    a", 7, 7);
    keyboard_macro_playback(nullptr, nullptr);
    suite_test::drain_events();
    EXPECT_EQ(typed, text_of(editor)) << m.name;
    gtk_scintilla_set_save_point(sci(editor));
    close_all_tabs();
  }
}

// The component pastes when the clipboard answers, on the main loop: a replayed
// paste must still land before the commands recorded after it and belong to the
// playback's one undo step.
TEST_F(KeyboardMacroTest, ReplayedPasteKeepsItsPlaceAndItsUndoStep) {
  Editor *editor = new_tab("");
  put(editor, "ab", 0, 2);
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_copy(sci(editor));
  gtk_scintilla_line_end(sci(editor));
  gtk_scintilla_paste(sci(editor));
  ASSERT_TRUE(suite_test::iterate_until([&] { return text_of(editor) == "abab"; }));
  gtk_scintilla_replace_sel(sci(editor), "Z");
  keyboard_macro_startstop(nullptr, nullptr);
  ASSERT_EQ("ababZ", text_of(editor));

  put(editor, "xy", 0, 2);
  gtk_scintilla_empty_undo_buffer(sci(editor));
  keyboard_macro_playback(nullptr, nullptr);
  suite_test::iterate_until([&] { return text_of(editor) == "xyxyZ"; });
  suite_test::drain_events();
  EXPECT_EQ("xyxyZ", text_of(editor));
  gtk_scintilla_undo(sci(editor));
  EXPECT_EQ("xy", text_of(editor));
}

TEST_F(KeyboardMacroTest, AnEmptyRecordingDiscardsTheOldMacro) {
  Editor *editor = new_tab("");
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_replace_sel(sci(editor), "old");
  keyboard_macro_startstop(nullptr, nullptr);
  ASSERT_EQ(1u, g_slist_length(editor->macro_events));

  keyboard_macro_startstop(nullptr, nullptr);
  keyboard_macro_startstop(nullptr, nullptr);
  EXPECT_EQ(nullptr, editor->macro_events);
  put(editor, "same", 4, 4);
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_EQ("same", text_of(editor));
}

TEST_F(KeyboardMacroTest, PlaybackWithoutRecordingOrWhileRecordingDoesNothing) {
  Editor *editor = new_tab("text");
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_EQ("text", text_of(editor));

  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_replace_sel(sci(editor), "+");
  keyboard_macro_playback(nullptr, nullptr);  // refused: the tab is still recording
  EXPECT_EQ("+text", text_of(editor));
  EXPECT_EQ(1u, g_slist_length(editor->macro_events));
  keyboard_macro_startstop(nullptr, nullptr);
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_EQ("++text", text_of(editor));
}

TEST_F(KeyboardMacroTest, EachTabKeepsItsOwnMacro) {
  Editor *first = new_tab("");
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_replace_sel(sci(first), "1");
  Editor *second = new_tab("");
  // The first tab still records; the second is idle and has nothing to replay.
  gtk_scintilla_replace_sel(sci(second), "2");
  EXPECT_EQ(1u, g_slist_length(first->macro_events));
  EXPECT_EQ(nullptr, second->macro_events);
  keyboard_macro_playback(nullptr, nullptr);
  EXPECT_EQ("2", text_of(second));
}

TEST_F(KeyboardMacroTest, ClosingARecordingTabEndsTheRecording) {
  Editor *editor = new_tab("");
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_replace_sel(sci(editor), "typed");
  gtk_scintilla_set_save_point(sci(editor));
  on_close1_activate(nullptr, nullptr);
  suite_test::drain_events();
  EXPECT_EQ(0u, tab_count());
  // Nothing to act on now.
  keyboard_macro_startstop(nullptr, nullptr);
  keyboard_macro_playback(nullptr, nullptr);
}

TEST_F(KeyboardMacroTest, UnknownCommandsAreReportedAndSkipped) {
  Editor *editor = new_tab("");
  keyboard_macro_startstop(nullptr, nullptr);
  gtk_scintilla_replace_sel(sci(editor), "a");
  macro_record(editor->scintilla, 2469, 0, 0, nullptr);  // a command the table does not replay
  gtk_scintilla_replace_sel(sci(editor), "b");
  keyboard_macro_startstop(nullptr, nullptr);

  put(editor, "", 0, 0);
  fflush(stdout);
  g_autofree gchar *out_name = g_build_filename(g_get_tmp_dir(), "macro-out-XXXXXX", nullptr);
  const int out = g_mkstemp(out_name);
  const int saved = dup(STDOUT_FILENO);
  dup2(out, STDOUT_FILENO);
  keyboard_macro_playback(nullptr, nullptr);
  fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(out);
  EXPECT_EQ("ab", text_of(editor));
  EXPECT_EQ("Unhandle keyboard macro function 2469, please report to the Quillon developers\n",
            read_file(out_name));
}

}  // namespace
