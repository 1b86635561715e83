// The Find and the Find and Replace windows driven in-process on a real editing tab:
// the two search starts, the flags, the prompt sequence, Replace All with its three
// messages and its one undo step, and Replace All against the plain loop that
// searches the text from its start after every replacement.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_test_fixture.h"
#include "find_replace.h"
#include "help_tab_fixture.h"
#include "replace_all.h"

namespace {

using namespace editor_test;

struct Options {
  bool whole_word = false;
  bool ignore_case = true;
  bool regexp = false;
};

class FindReplaceTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    ASSERT_EQ(1, tab_create_new(KIND_PLAIN, nullptr));
    editor = main_window.current_editor;
    ASSERT_NE(editor, nullptr);
  }

  void after_tabs_closed() override {
    find_destroy(nullptr, nullptr);
    replace_destroy(nullptr, nullptr);
    suite_test::drain_events();
  }

  GtkScintilla *sci() const { return GTK_SCINTILLA(editor->scintilla); }

  static void set_active(GtkWidget *toggle, bool on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(toggle), on);
  }
  static bool is_active(GtkWidget *toggle) {
    return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(toggle));
  }

  static void set_options(FindDialog &dialog, const Options &options) {
    set_active(dialog.whole_word, options.whole_word);
    set_active(dialog.ignore_case, options.ignore_case);
    set_active(options.regexp ? dialog.regexp : dialog.string, true);
  }

  void open_find(const std::string &search, const Options &options = {}) {
    on_find1_activate(nullptr, nullptr);
    ASSERT_NE(find_dialog.window, nullptr);
    gtk_entry_set_text(GTK_ENTRY(find_dialog.search_entry), search.c_str());
    set_options(find_dialog, options);
  }

  void open_replace(const std::string &search, const std::string &replacement,
                    const Options &options = {}, bool prompt = false) {
    on_replace1_activate(nullptr, nullptr);
    ASSERT_NE(replace_dialog.window, nullptr);
    gtk_entry_set_text(GTK_ENTRY(replace_dialog.search_entry), search.c_str());
    gtk_entry_set_text(GTK_ENTRY(replace_dialog.replace_entry), replacement.c_str());
    set_options(replace_dialog, options);
    set_active(replace_dialog.prompt, prompt);
  }

  std::pair<gint, gint> selection() const {
    return {gtk_scintilla_get_selection_start(sci()), gtk_scintilla_get_selection_end(sci())};
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> texts;
    for (const auto &request : asked)
      if (request.kind == DialogKind::Info) texts.push_back(request.text);
    return texts;
  }

  Editor *editor = nullptr;
};

// ---------------------------------------------------------------- windows

TEST_F(FindReplaceTest, WindowsStartWithTheirDefaultsAndExistOnce) {
  on_find1_activate(nullptr, nullptr);
  GtkWidget *first = find_dialog.window;
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(first)), "Find");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(first)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(first)), GTK_WINDOW(main_window.window));
  EXPECT_TRUE(is_active(find_dialog.whole_document));
  EXPECT_TRUE(is_active(find_dialog.string));
  EXPECT_FALSE(is_active(find_dialog.whole_word));
  EXPECT_TRUE(is_active(find_dialog.ignore_case));
  on_find1_activate(nullptr, nullptr);
  EXPECT_EQ(find_dialog.window, first);

  on_replace1_activate(nullptr, nullptr);
  ASSERT_NE(replace_dialog.window, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(replace_dialog.window)), "Find and Replace");
  EXPECT_TRUE(is_active(replace_dialog.whole_document));
  EXPECT_TRUE(is_active(replace_dialog.string));
  EXPECT_FALSE(is_active(replace_dialog.whole_word));
  EXPECT_TRUE(is_active(replace_dialog.ignore_case));
  EXPECT_FALSE(is_active(replace_dialog.prompt));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(replace_dialog.replace_all_button)), "Replace _all");
}

TEST_F(FindReplaceTest, ReturnRunsTheMainActionEscapeDestroysOtherKeysPassOn) {
  set_text(editor, "one two");
  open_find("two");
  GdkEventKey key = {};
  key.type = GDK_KEY_PRESS;
  key.keyval = GDK_KEY_a;
  EXPECT_FALSE(find_key_press_event(find_dialog.window, &key, nullptr));
  key.keyval = GDK_KEY_Return;
  EXPECT_TRUE(find_key_press_event(find_dialog.window, &key, nullptr));
  EXPECT_EQ(selection(), std::make_pair(4, 7));
  key.keyval = GDK_KEY_Escape;
  EXPECT_TRUE(find_key_press_event(find_dialog.window, &key, nullptr));
  EXPECT_EQ(find_dialog.window, nullptr);

  open_replace("one", "1");
  key.keyval = GDK_KEY_Return;
  EXPECT_TRUE(replace_key_press_event(replace_dialog.window, &key, nullptr));
  EXPECT_EQ(text_of(editor), "1 two");
  key.keyval = GDK_KEY_Escape;
  EXPECT_TRUE(replace_key_press_event(replace_dialog.window, &key, nullptr));
  EXPECT_EQ(replace_dialog.window, nullptr);
  // Created again with the defaults.
  on_replace1_activate(nullptr, nullptr);
  EXPECT_TRUE(is_active(replace_dialog.whole_document));
}

TEST_F(FindReplaceTest, FindNeedsAnEditingTab) {
  close_all_tabs();
  on_find1_activate(nullptr, nullptr);
  EXPECT_EQ(find_dialog.window, nullptr);
  on_replace1_activate(nullptr, nullptr);
  EXPECT_EQ(replace_dialog.window, nullptr);
}

// A help tab has no editing widget: Find is not offered there, and the buttons of
// windows opened before do nothing while it is current.
TEST_F(FindReplaceTest, HelpTabIsNeitherSearchedNorChanged) {
  set_text(editor, "a a");
  open_find("a");
  open_replace("a", "b");
  g_setenv("QUILLON_MANUAL_DIR", TEST_SOURCE_DIR "/manual", TRUE);
  Editor *help = help_test::help_tab("strlen");
  g_unsetenv("QUILLON_MANUAL_DIR");
  ASSERT_NE(help, nullptr);
  find_destroy(nullptr, nullptr);
  on_find1_activate(nullptr, nullptr);
  EXPECT_EQ(find_dialog.window, nullptr);
  on_replace1_activate(nullptr, nullptr);
  ASSERT_NE(replace_dialog.window, nullptr);
  replace_clicked(nullptr, nullptr);
  replace_all_clicked(nullptr, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(replace_dialog.window));
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(text_of(editor), "a a");
}

// ---------------------------------------------------------------- Find

TEST_F(FindReplaceTest, FindWholeDocumentThenGoesOnFromTheCursorUntilNotFound) {
  set_text(editor, "foo bar foo baz foo");
  gtk_scintilla_goto_pos(sci(), 10);
  open_find("foo");
  find_clicked(nullptr, nullptr);
  EXPECT_EQ(selection(), std::make_pair(0, 3));  // a match at the very start is selected
  EXPECT_EQ(gtk_scintilla_get_current_pos(sci()), 3);
  EXPECT_TRUE(is_active(find_dialog.from_cursor));
  find_clicked(nullptr, nullptr);
  EXPECT_EQ(selection(), std::make_pair(8, 11));
  find_clicked(nullptr, nullptr);
  EXPECT_EQ(selection(), std::make_pair(16, 19));
  EXPECT_TRUE(messages().empty());
  find_clicked(nullptr, nullptr);  // no wrap-around
  EXPECT_EQ(messages(), std::vector<std::string>{"Text not found."});
  EXPECT_EQ(selection(), std::make_pair(16, 19));
}

TEST_F(FindReplaceTest, FindFlags) {
  struct Case {
    const char *name, *text, *search;
    Options options;
    gint start, end;  // -1: "Text not found."
  } cases[] = {
      {"ignore case finds other case", "xx Foo", "foo", {false, true, false}, 3, 6},
      {"matching case does not", "xx Foo", "foo", {false, false, false}, -1, -1},
      {"matching case finds same case", "Foo foo", "foo", {false, false, false}, 4, 7},
      {"whole word skips a longer word", "foobar foo", "foo", {true, true, false}, 7, 10},
      {"whole word without a word", "foobar", "foo", {true, true, false}, -1, -1},
      {"string takes a dot literally", "axb a.b", "a.b", {false, true, false}, 4, 7},
      {"regexp dot matches any", "axb a.b", "a.b", {false, true, true}, 0, 3},
      {"regexp class and repetition", "ab a12b", "a[0-9]+b", {false, true, true}, 3, 7},
      {"empty search text", "abc", "", {false, true, false}, -1, -1},
      {"text with a line break", "a\nb a\nc", "a\nc", {false, true, false}, 4, 7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    set_text(editor, c.text);
    open_find(c.search, c.options);
    set_active(find_dialog.whole_document, true);
    find_clicked(nullptr, nullptr);
    if (c.start < 0) {
      EXPECT_EQ(messages(), std::vector<std::string>{"Text not found."});
    } else {
      EXPECT_TRUE(messages().empty());
      EXPECT_EQ(selection(), std::make_pair(c.start, c.end));
    }
  }
}

// ---------------------------------------------------------------- Replace

TEST_F(FindReplaceTest, ReplaceOneAtATimeSelectsTheInsertedText) {
  set_text(editor, "a a a");
  open_replace("a", "bb");
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "bb a a");
  EXPECT_EQ(selection(), std::make_pair(0, 2));
  EXPECT_TRUE(is_active(replace_dialog.from_cursor));
  replace_clicked(nullptr, nullptr);
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "bb bb bb");
  EXPECT_TRUE(messages().empty());
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{"Text not found."});
}

TEST_F(FindReplaceTest, ReplaceDoesNotActTwiceOnTheSameMatchUntilATextChanges) {
  set_text(editor, "a");
  open_replace("a", "ab");
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "ab");
  // Back before the replacement: its own "a" comes up where the last match was.
  gtk_scintilla_goto_pos(sci(), 0);
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "ab");
  EXPECT_TRUE(messages().empty());
  // A new replacement text begins a new sequence.
  gtk_entry_set_text(GTK_ENTRY(replace_dialog.replace_entry), "c");
  gtk_scintilla_goto_pos(sci(), 0);
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "cb");
}

TEST_F(FindReplaceTest, AnotherCurrentTabBeginsANewReplaceSequence) {
  set_text(editor, "a");
  open_replace("a", "b");
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "b");
  // A second tab whose match begins where the first tab's did.
  ASSERT_EQ(1, tab_create_new(KIND_PLAIN, nullptr));
  Editor *second = main_window.current_editor;
  ASSERT_NE(second, editor);
  set_text(second, "a");
  set_active(replace_dialog.whole_document, true);
  replace_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(second), "b");
}

TEST_F(FindReplaceTest, PromptAnswers) {
  struct Case {
    const char *name;
    std::vector<int> answers;
    const char *text;
  } cases[] = {
      {"No to every match walks through all", {DIALOG_NO, DIALOG_NO, DIALOG_NO}, "a a a"},
      {"Yes and No mixed", {DIALOG_YES, DIALOG_NO, DIALOG_YES}, "b a b"},
      {"Yes to every match", {DIALOG_YES, DIALOG_YES, DIALOG_YES}, "b b b"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    set_text(editor, "a a a");
    open_replace("a", "b", {}, true);
    set_active(replace_dialog.whole_document, true);
    for (int a : c.answers) answer(a);
    replace_clicked(nullptr, nullptr);
    EXPECT_EQ(text_of(editor), c.text);
    EXPECT_EQ(count_asked(DialogKind::Question), 3u);
    for (const auto &request : asked) {
      if (request.kind == DialogKind::Question) {
        EXPECT_EQ(request.text, "Do you want to replace this occurence?");
      }
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"Text not found."});
    EXPECT_TRUE(answers.empty());
  }
}

// The question runs the main loop, in which a name handed over by a later start can
// open another tab and make it current: the answer belongs to the match that was
// asked about, so the sequence ends without touching the other tab.
TEST_F(FindReplaceTest, APromptAnsweredAfterAnotherTabBecameCurrentEndsTheSequence) {
  set_text(editor, "a a a");
  open_replace("a", "b", {}, true);
  Editor *other = nullptr;
  dialogs_set_hook([&](const DialogRequest &request) {
    asked.push_back(request);
    if (request.kind == DialogKind::Question && !other) {
      EXPECT_EQ(1, tab_create_new(KIND_PLAIN, nullptr));
      other = main_window.current_editor;
      set_text(other, "a");
      gtk_scintilla_goto_pos(GTK_SCINTILLA(other->scintilla), 0);
      return DialogAnswer{DIALOG_YES, {}};
    }
    return DialogAnswer{};
  });
  replace_clicked(nullptr, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(other, editor);
  EXPECT_EQ(text_of(other), "a");
  EXPECT_EQ(text_of(editor), "a a a");
  EXPECT_EQ(count_asked(DialogKind::Question), 1u);
  EXPECT_TRUE(messages().empty());
}

// ---------------------------------------------------------------- Replace All

TEST_F(FindReplaceTest, ReplaceAllCountsAndMessages) {
  struct Case {
    const char *name, *text, *search, *replacement;
    Options options;
    const char *result, *message;
  } cases[] = {
      {"three", "a a a", "a", "b", {}, "b b b", "3 occurences of a found, all replaced."},
      {"replacement begins with the search text", "x", "x", "xy", {}, "xy",
       "1 occurence of x found, replaced."},
      // Every search covers the length before the first replacement only, so the
      // growing text pushes the second "a" out of reach after three replacements.
      {"replacement holds the search text further on", "a a", "a", "ba", {}, "bbba a",
       "3 occurences of a found, all replaced."},
      {"nothing to replace", "q", "z", "y", {}, "q", "z not found, no replacements made."},
      {"empty search text", "q", "", "y", {}, "q", " not found, no replacements made."},
      {"whole word", "cat concat cat", "cat", "dog", {true, true, false}, "dog concat dog",
       "2 occurences of cat found, all replaced."},
      {"matching case", "Cat cat", "cat", "dog", {false, false, false}, "Cat dog",
       "1 occurence of cat found, replaced."},
      {"regular expression", "a1 b22 c333", "[0-9]+", "#", {false, true, true}, "a# b# c#",
       "3 occurences of [0-9]+ found, all replaced."},
      {"shorter replacement", "abc abc", "abc", "x", {}, "x x",
       "2 occurences of abc found, all replaced."},
      // Deleting moves the next match up to where the last replacement began, which
      // ends the run as a match at that place does.
      {"deleting adjacent matches", "abcabcabc", "abc", "", {}, "abcabc",
       "1 occurence of abc found, replaced."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    set_text(editor, c.text);
    const gint caret = static_cast<gint>(strlen(c.text)) / 2;
    gtk_scintilla_goto_pos(sci(), caret);
    open_replace(c.search, c.replacement, c.options);
    replace_all_clicked(nullptr, nullptr);
    EXPECT_EQ(text_of(editor), c.result);
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
    // The caret goes back where it was (within the new text).
    EXPECT_EQ(gtk_scintilla_get_current_pos(sci()),
              std::min(caret, gtk_scintilla_get_length(sci())));
    // Hidden, not destroyed: its settings stay.
    ASSERT_NE(replace_dialog.window, nullptr);
    EXPECT_FALSE(gtk_widget_get_visible(replace_dialog.window));
  }
}

TEST_F(FindReplaceTest, ReplaceAllTwiceInARowStartsAfresh) {
  set_text(editor, "a a");
  open_replace("a", "ab");
  replace_all_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "ab a");
  // The first match is again where the previous run made its last replacement.
  on_replace1_activate(nullptr, nullptr);
  replace_all_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "abb a");
  EXPECT_EQ(messages(), (std::vector<std::string>{"1 occurence of a found, replaced.",
                                                  "1 occurence of a found, replaced."}));
}

TEST_F(FindReplaceTest, OneUndoTakesBackAWholeReplaceAll) {
  set_text(editor, "before");
  gtk_scintilla_empty_undo_buffer(sci());
  gtk_scintilla_append_text(sci(), 12, " one one one");
  open_replace("one", "two");
  replace_all_clicked(nullptr, nullptr);
  EXPECT_EQ(text_of(editor), "before two two two");
  gtk_scintilla_undo(sci());
  EXPECT_EQ(text_of(editor), "before one one one");
  gtk_scintilla_redo(sci());
  EXPECT_EQ(text_of(editor), "before two two two");
}

// The count message runs the main loop too; closing the main window meanwhile closes
// every tab, and the caret of the closed tab is not moved back afterwards.
TEST_F(FindReplaceTest, ReplaceAllSurvivesItsTabClosingDuringTheMessage) {
  set_text(editor, "a a a");
  open_replace("a", "b");
  dialogs_set_hook([&](const DialogRequest &request) {
    asked.push_back(request);
    if (request.kind == DialogKind::Info) close_all_tabs();
    return DialogAnswer{};
  });
  replace_all_clicked(nullptr, nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{"3 occurences of a found, all replaced."});
  EXPECT_EQ(main_window.current_editor, nullptr);
}

// ---------------------------------------------------------------- against the plain loop

// The loop Replace All is defined by: after every replacement, search 0..L again,
// L being the length before the first one; stop without a match or when it begins
// where the previous replacement began. Returns the count (capped, for loops that
// would not end).
gint from_zero_replace_all(GtkScintilla *sci, gint flags, const std::string &search,
                           const std::string &replacement) {
  if (search.empty()) return 0;
  const gint length = gtk_scintilla_get_length(sci);
  gint count = 0, last = -1, end = 0;
  gint match = gtk_scintilla_find_text(sci, flags, search.c_str(), 0, length, nullptr, &end);
  while (match >= 0 && match != last && count < 100000) {
    last = match;
    ++count;
    gtk_scintilla_set_selection_start(sci, match);
    gtk_scintilla_set_selection_end(sci, end);
    gtk_scintilla_replace_sel(sci, replacement.c_str());
    match = gtk_scintilla_find_text(sci, flags, search.c_str(), 0, length, nullptr, &end);
  }
  return count;
}

std::string widget_text(GtkScintilla *sci) {
  gint got = 0;
  g_autofree gchar *text = gtk_scintilla_get_text_range(sci, 0, gtk_scintilla_get_length(sci), &got);
  return std::string(text, static_cast<size_t>(got));
}

gint count_in_message(const std::string &message) {
  if (message.find("not found, no replacements made.") != std::string::npos) return 0;
  return atoi(message.c_str());
}

TEST_F(FindReplaceTest, ReplaceAllMatchesTheFromZeroLoopOnRandomTexts) {
  std::mt19937 random(20261225);
  // Letters that make words and non-words, line breaks of both kinds, and letters
  // whose other case is another number of bytes ("K" is also the Kelvin sign).
  const std::vector<std::string> pieces = {"a", "b", "A", "B", " ", "\n", "\r\n", "_", "é",
                                           "É", "K", "\xe2\x84\xaa", "ab", "ba"};
  const std::vector<std::string> regexps = {"a",    "a+",   "b*",    "^a",      "a$",     "[ab]b",
                                            "\\<a", "a\\>", "ab*",   "\\<[ab]+\\>", "a.b", "^$",
                                            "[^ ]+", "b$",  "^[ab]*"};
  // Other rounds draw from two letters and a space only, where replacements often
  // make new matches reaching back before them, or from letters whose case-folded
  // forms are shorter or longer than they are.
  const std::vector<std::string> few = {"a", "b", "a", "b", " "};
  const std::vector<std::string> folding = {"k", "K", "\xe2\x84\xaa", "a", "\xc3\xa9", "\xc3\x89"};
  const std::vector<std::string> *alphabet = &pieces;
  auto piece_string = [&](int max_pieces) {
    std::string s;
    const int n = static_cast<int>(random() % static_cast<unsigned>(max_pieces + 1));
    for (int i = 0; i < n; ++i) s += (*alphabet)[random() % alphabet->size()];
    return s;
  };
  open_replace("", "");
  GtkScintilla *plain = GTK_SCINTILLA(gtk_scintilla_new());
  g_object_ref_sink(plain);
  gtk_scintilla_set_code_page(plain, 65001);  // as every tab's widget
  for (int round = 0; round < 1200; ++round) {
    alphabet = round % 3 == 0 ? &pieces : round % 3 == 1 ? &few : &folding;
    const std::string text = piece_string(round % 3 == 0 ? 40 : 16);
    Options options;
    options.regexp = random() % 4 == 0;
    options.whole_word = random() % 3 == 0;
    options.ignore_case = random() % 2 == 0;
    std::string search = options.regexp ? regexps[random() % regexps.size()] : piece_string(4);
    if (search.empty()) search = "a";
    const std::string replacement = random() % 3 == 0 ? search + piece_string(2)
                                                      : piece_string(3) + (random() % 2 ? search : "");
    SCOPED_TRACE("round " + std::to_string(round) + " text [" + text + "] search [" + search +
                 "] replacement [" + replacement + "]");
    gtk_scintilla_set_text(plain, text.c_str());
    const gint expected_count = from_zero_replace_all(
        plain, find_search_flags(options.whole_word, options.ignore_case, options.regexp), search,
        replacement);
    const std::string expected = widget_text(plain);

    asked.clear();
    set_text(editor, text);
    gtk_entry_set_text(GTK_ENTRY(replace_dialog.search_entry), search.c_str());
    gtk_entry_set_text(GTK_ENTRY(replace_dialog.replace_entry), replacement.c_str());
    set_options(replace_dialog, options);
    replace_all_clicked(nullptr, nullptr);
    ASSERT_EQ(text_of(editor), expected);
    ASSERT_EQ(messages().size(), 1u);
    ASSERT_EQ(count_in_message(messages()[0]), expected_count);
  }
  g_object_unref(plain);
}

}  // namespace
