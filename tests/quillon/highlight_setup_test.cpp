// The highlighting set-ups on a real editing widget: which element each style number
// shows in each language, the brace styles, folding, indentation with tabs, and how
// sample documents come out coloured.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "editor.h"
#include "gtkscintilla.h"
#include "gui_test_util.h"
#include "highlighting.h"
#include "keywords.h"
#include "preferences.h"

namespace {

// Attributes of one style as the component reports them back.
struct StyleAttributes {
  // Both functions that fill this record do so by position, so a change in the order of the fields
  // must be made in their return lists too.
  std::string font;
  gint fore, back, size;
  bool bold, italic;
};

// The component is asked afresh at each call, so a record taken before a set-up ran does not
// follow what the set-up changed.
StyleAttributes read_style(GtkScintilla *sci, gint style) {
  // The component copies the font name into this buffer, so a name must fit in 256 bytes with its
  // end mark. Zeroing keeps the string ended even where a copy writes only the characters.
  char font[256] = {0};
  gtk_scintilla_style_get_font(sci, style, font);
  // The != 0 is needed: inside braces C++ refuses to narrow a gint to bool.
  return {font,
          gtk_scintilla_style_get_fore(sci, style),
          gtk_scintilla_style_get_back(sci, style),
          gtk_scintilla_style_get_size(sci, style),
          gtk_scintilla_style_get_bold(sci, style) != 0,
          gtk_scintilla_style_get_italic(sci, style) != 0};
}

// The attributes an element holds in a settings record, looked up by section name.
StyleAttributes element_attributes(const Preferences &p, const std::string &section) {
  // The table holds pointers to members, so p.*e.fore reads the field of `p` that belongs to the
  // row `e`. With "php_word" as the section, fore comes from p.php_word_fore.
  for (const PreferencesStyleElement &e : preferences_style_elements) {
    if (section == e.section) {
      return {p.*e.font, p.*e.fore, p.*e.back, p.*e.size, p.*e.bold != 0, p.*e.italic != 0};
    }
  }
  // ASSERT_* cannot be used in a function that returns a value. The failure is recorded, the empty
  // attributes go back, and the caller carries on.
  ADD_FAILURE() << "no element " << section;
  return {};
}

// EXPECT rather than ASSERT, so one run reports each attribute that differs; `what` tells which
// language and style it was.
void expect_style_is(GtkScintilla *sci, gint style, const StyleAttributes &want,
                     const std::string &what) {
  const StyleAttributes got = read_style(sci, style);
  EXPECT_EQ(got.font, want.font) << what;
  EXPECT_EQ(got.fore, want.fore) << what;
  EXPECT_EQ(got.back, want.back) << what;
  EXPECT_EQ(got.size, want.size) << what;
  EXPECT_EQ(got.bold, want.bold) << what;
  EXPECT_EQ(got.italic, want.italic) << what;
}

// Settings in which every element differs from every other in each attribute the
// component keeps exactly, so that a style given the wrong element shows.
Preferences distinct_settings() {
  // The braces zero the plain fields that are not set below, so no set-up reads an indeterminate
  // value.
  Preferences p{};
  p.indentationsize = 3;
  p.tabsize = 3;
  p.showindentationguides = 1;
  p.edgemode = 1;
  p.edgecolumn = 72;
  p.edgecolour = 4242;
  // Set against what the single-lexer set-ups do: they are expected to turn tabs on although this
  // setting says spaces.
  p.use_tabs_instead_spaces = FALSE;
  gint n = 0;
  // Row 1 gets "!Font1", 101, 102, size 6, bold only; row 2 gets "!Font2", 201, 202, size 7,
  // italic only. Foregrounds end in 01 and backgrounds in 02, so swapping the two shows as well.
  for (const PreferencesStyleElement &e : preferences_style_elements) {
    ++n;
    p.*e.font = "!Font" + std::to_string(n);
    p.*e.fore = 100 * n + 1;
    p.*e.back = 100 * n + 2;
    p.*e.size = 5 + n;
    // Bold and italic have just four combinations, which repeat from row 5 on. They cannot tell
    // two rows apart by themselves; font, colours and size do that.
    p.*e.bold = n % 2;
    p.*e.italic = (n / 2) % 2;
  }
  return p;
}

// A language set-up as the tabs run it, with the live settings.
struct Language {
  const char *name;
  std::function<void(Editor *)> set_up;
  // Also serves the tests as the language's identity: 4 picks out PHP, 38 CSS and 7 SQL where
  // these are treated differently.
  gint lexer;
  std::vector<std::pair<gint, const char *>> styles;  // style number, element section
};

const std::vector<Language> &languages() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // and nothing depends on the order in which globals are initialised.
  static const std::vector<Language> table = {
      {"PHP",
       tab_php_set_lexer,
       4,
       {{118, "php_default_style"},     {1, "html_tag"},
        {2, "html_tag_unknown"},        {3, "html_attribute"},
        {4, "html_attribute_unknown"},  {5, "html_number"},
        {6, "html_double_string"},      {7, "html_single_string"},
        {9, "html_comment"},            {10, "html_entity"},
        {14, "html_script"},            {18, "html_question"},
        {19, "html_value"},             {42, "javascript_comment"},
        {43, "javascript_comment_line"}, {44, "javascript_comment_doc"},
        {46, "javascript_word"},        {47, "javascript_keyword"},
        {48, "javascript_doublestring"}, {49, "javascript_singlestring"},
        {50, "javascript_symbols"},     {119, "php_hstring"},
        {120, "php_simplestring"},      {121, "php_word"},
        {122, "php_number"},            {123, "php_variable"},
        {124, "php_comment"},           {125, "php_comment_line"}}},
      {"CSS",
       tab_css_set_lexer,
       38,
       {{32, "default_style"}, {0, "default_style"}, {1, "css_tag"}, {2, "css_class"},
        {3, "css_pseudoclass"}, {4, "css_unknown_pseudoclass"}, {5, "css_operator"},
        {6, "css_identifier"}, {7, "css_unknown_identifier"}, {8, "css_value"},
        {9, "css_comment"}, {10, "css_id"}, {11, "css_important"}, {12, "css_directive"}}},
      {"SQL",
       tab_sql_set_lexer,
       7,
       {{32, "default_style"}, {0, "default_style"}, {1, "sql_comment"}, {2, "sql_comment"},
        {4, "sql_number"}, {5, "sql_word"}, {6, "sql_string"}, {10, "sql_operator"},
        {11, "sql_identifier"}}},
      {"C/C++",
       tab_cxx_set_lexer,
       3,
       {{32, "default_style"}, {0, "php_default_style"}, {1, "php_comment"},
        {2, "php_comment_line"}, {4, "php_number"}, {5, "php_word"}, {6, "php_hstring"},
        {7, "php_simplestring"}, {11, "php_default_style"}}},
      {"Perl",
       tab_perl_set_lexer,
       6,
       {{32, "default_style"}, {0, "php_default_style"}, {2, "php_comment_line"},
        {4, "php_number"}, {5, "php_word"}, {6, "php_hstring"}, {11, "php_variable"},
        {20, "php_simplestring"}, {26, "php_hstring"}, {27, "php_hstring"},
        {28, "php_hstring"}, {29, "php_hstring"}, {30, "php_hstring"}}},
      {"Python",
       tab_python_set_lexer,
       2,
       {{32, "default_style"}, {0, "php_default_style"}, {1, "php_comment_line"},
        {2, "php_number"}, {3, "php_simplestring"}, {4, "php_simplestring"},
        {5, "php_word"}, {6, "php_hstring"}, {7, "php_hstring"},
        {11, "php_default_style"}}},
  };
  return table;
}

// One editing tab with its widget in a window, and the live settings it reads.
class HighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    // The set-ups read the global settings and the tests overwrite them, so a copy is kept to stop
    // one test's values from reaching the next.
    saved_settings = preferences;
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    editor.scintilla = gtk_scintilla_new();
    // The window takes over the new widget's floating reference and owns it from here on; `editor`
    // merely points to it.
    gtk_container_add(GTK_CONTAINER(window), editor.scintilla);
    gtk_widget_show_all(window);
  }
  void TearDown() override {
    // googletest calls TearDown even when SetUp ended early, and then there may be no window yet.
    // Destroying the window takes the editing widget with it, so editor.scintilla must not be used
    // afterwards.
    if (window != nullptr) gtk_widget_destroy(window);
    preferences = saved_settings;
  }
  GtkScintilla *sci() { return GTK_SCINTILLA(editor.scintilla); }

  // Gives the style of the first character of the first match of `needle`. `text` must be exactly
  // what the widget holds, since the byte offset found in it is used as the document position. The
  // callers read right after a set-up, without running the main loop, so the set-up must have
  // styled the text by the time it returns.
  gint style_of(const std::string &text, const std::string &needle) {
    const size_t at = text.find(needle);
    EXPECT_NE(at, std::string::npos) << needle;
    return gtk_scintilla_get_style_at(sci(), static_cast<gint>(at));
  }
  bool has_fold_point() {
    const gint lines = gtk_scintilla_get_line_count(sci());
    for (gint line = 0; line < lines; ++line) {
      // The fold level packs the nesting depth and flags into one number; 0x2000 is the bit that
      // marks a line as the head of a fold. Comparing the whole number would fail, as the depth
      // bits are set too.
      if (gtk_scintilla_get_fold_level(sci(), line) & 0x2000) return true;
    }
    return false;
  }

  Preferences saved_settings;
  GtkWidget *window = nullptr;
  Editor editor{};
};

// The set-ups run one after another on the same widget, so each must also replace what the
// previous language left in the styles listed for it.
TEST_F(HighlightTest, EveryStyleNumberShowsItsElement) {
  preferences = distinct_settings();
  for (const Language &language : languages()) {
    language.set_up(&editor);
    EXPECT_EQ(gtk_scintilla_get_lexer(sci()), language.lexer) << language.name;
    for (const auto &[style, section] : language.styles) {
      expect_style_is(sci(), style, element_attributes(preferences, section),
                      std::string(language.name) + " style " + std::to_string(style));
    }
  }
}

TEST_F(HighlightTest, BracesAreBoldBlueOrRedInThePhpDefaultFontEverywhere) {
  preferences = distinct_settings();
  StyleAttributes matched = element_attributes(preferences, "php_default_style");
  // Just weight and foreground are replaced; font, background, size and italic must still be those
  // of the PHP default element, also in languages that show that element nowhere else.
  matched.bold = true;
  // Blue sits in the highest byte of a colour: 255 * 65536 = 16711680. Red sits in the lowest, so
  // plain 255 below is red.
  matched.fore = 16711680;
  StyleAttributes unmatched = matched;
  unmatched.fore = 255;
  for (const Language &language : languages()) {
    language.set_up(&editor);
    // The component reserves style 34 for a matched brace and 35 for one without a partner,
    // whatever the lexer.
    expect_style_is(sci(), 34, matched, std::string(language.name) + " matched brace");
    expect_style_is(sci(), 35, unmatched, std::string(language.name) + " unmatched brace");
  }
}

TEST_F(HighlightTest, SingleLexerLanguagesSetCaretGuidesEdgeAndTabs) {
  preferences = distinct_settings();
  for (const Language &language : languages()) {
    if (language.lexer == 4) continue;  // the PHP set-up leaves these to the tab
    language.set_up(&editor);
    SCOPED_TRACE(language.name);
    EXPECT_EQ(gtk_scintilla_get_tab_width(sci()), 3);
    EXPECT_EQ(gtk_scintilla_get_indent(sci()), 3);
    // The settings ask for spaces here, so a 1 shows that the set-up turns tabs on by itself.
    EXPECT_EQ(gtk_scintilla_get_use_tabs(sci()), 1);
    EXPECT_EQ(gtk_scintilla_get_tab_indents(sci()), 1);
    EXPECT_EQ(gtk_scintilla_get_backspace_unindents(sci()), 1);
    // Caret width, period and colour are fixed by the set-ups; distinct_settings() gives no values
    // for them. The edge column, colour and mode below are the settings' 72, 4242 and 1.
    EXPECT_EQ(gtk_scintilla_get_caret_width(sci()), 2);
    EXPECT_EQ(gtk_scintilla_get_caret_period(sci()), 250);
    EXPECT_EQ(gtk_scintilla_get_caret_fore(sci()), 0);
    EXPECT_EQ(gtk_scintilla_get_indentation_guides(sci()), 1);
    EXPECT_EQ(gtk_scintilla_get_edge_column(sci()), 72);
    EXPECT_EQ(gtk_scintilla_get_edge_colour(sci()), 4242);
    EXPECT_EQ(gtk_scintilla_get_edge_mode(sci()), 1);
    EXPECT_EQ(gtk_scintilla_autoc_get_choose_single(sci()), 1);
  }
}

// The PHP set-up leaves what the tab's general set-up made of the settings.
TEST_F(HighlightTest, ThePhpSetUpKeepsTheTabsIndentationCaretEdgeAndDefaultStyle) {
  preferences = distinct_settings();
  // Each value differs from what the other languages' set-ups would leave: 8 and 6 against 3, tabs
  // off against on, caret 1 and 530 against 2 and 250, edge 100 against 72. Any such step added to
  // the PHP set-up would show.
  gtk_scintilla_set_tab_width(sci(), 8);
  gtk_scintilla_set_indent(sci(), 6);
  gtk_scintilla_set_use_tabs(sci(), 0);
  gtk_scintilla_set_caret_width(sci(), 1);
  gtk_scintilla_set_caret_period(sci(), 530);
  gtk_scintilla_set_indentation_guides(sci(), 0);
  gtk_scintilla_set_edge_column(sci(), 100);
  // Style 32 is the default style. The foregrounds of distinct_settings() end in 01, so 777 cannot
  // have come from an element.
  gtk_scintilla_style_set_fore(sci(), 32, 777);
  tab_php_set_lexer(&editor);
  EXPECT_EQ(gtk_scintilla_get_tab_width(sci()), 8);
  EXPECT_EQ(gtk_scintilla_get_indent(sci()), 6);
  EXPECT_EQ(gtk_scintilla_get_use_tabs(sci()), 0);
  EXPECT_EQ(gtk_scintilla_get_caret_width(sci()), 1);
  EXPECT_EQ(gtk_scintilla_get_caret_period(sci()), 530);
  EXPECT_EQ(gtk_scintilla_get_indentation_guides(sci()), 0);
  EXPECT_EQ(gtk_scintilla_get_edge_column(sci()), 100);
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci(), 32), 777);
}

TEST_F(HighlightTest, TheTabKeyInsertsATabExceptInPhpWhereTheSettingDecides) {
  preferences.use_tabs_instead_spaces = FALSE;
  preferences.indentationsize = 4;
  preferences.tabsize = 4;
  for (const Language &language : languages()) {
    // Leaves out CSS and SQL, so PHP, C/C++, Perl and Python are tried.
    if (language.lexer == 38 || language.lexer == 7) continue;
    // The tab's general set-up applies the setting before the language set-up runs.
    gtk_scintilla_set_use_tabs(sci(), preferences.use_tabs_instead_spaces);
    // The PHP set-up keeps this width, and it is why one tab key press from column 0 gives exactly
    // four spaces.
    gtk_scintilla_set_indent(sci(), 4);
    // Removes what the previous language's round typed; otherwise the text compared below would
    // hold both insertions.
    gtk_scintilla_set_text(sci(), "");
    language.set_up(&editor);
    gtk_scintilla_tab(sci());
    gint length = 0;
    // The returned text belongs to the caller and is freed at the end of each round.
    g_autofree gchar *text = gtk_scintilla_get_text_range(sci(), 0, gtk_scintilla_get_length(sci()),
                                                          &length);
    EXPECT_STREQ(text, language.lexer == 4 ? "    " : "\t") << language.name;
  }
}

TEST_F(HighlightTest, FoldPointsExistExceptInCssAndSql) {
  const struct {
    const char *name;
    std::function<void(Editor *)> set_up;
    const char *text;
    bool folds;
  } cases[] = {
      {"PHP", tab_php_set_lexer, "<?php\nfunction f() {\n  return 1;\n}\n?>\n", true},
      {"C/C++", tab_cxx_set_lexer, "int f() {\n  return 1;\n}\n", true},
      {"Perl", tab_perl_set_lexer, "sub f {\n  return 1;\n}\n", true},
      {"Python", tab_python_set_lexer, "def f():\n    return 1\n\nx = 2\n", true},
      {"CSS", tab_css_set_lexer, "body {\n  color: red;\n}\n", false},
      {"SQL", tab_sql_set_lexer, "BEGIN\n  SELECT 1;\nEND;\n", false},
  };
  for (const auto &c : cases) {
    // The text goes in before the set-up, because the fold levels are read straight after it and
    // must have been worked out for this text. The CSS and SQL samples hold a block too, so it is
    // not for want of one that they show no fold point.
    gtk_scintilla_set_text(sci(), c.text);
    c.set_up(&editor);
    EXPECT_EQ(has_fold_point(), c.folds) << c.name;
  }
}

// Another language on the same text starts from clean styling: the fold points of
// the previous lexer do not linger in a language without folding.
TEST_F(HighlightTest, AnotherLanguageDropsTheOldFoldPoints) {
  gtk_scintilla_set_text(sci(), "<?php\nfunction f() {\n  return 1;\n}\n?>\n");
  tab_php_set_lexer(&editor);
  // Stops here if PHP gave no fold point, since the check after the CSS set-up would then pass
  // without proving anything.
  ASSERT_TRUE(has_fold_point());
  tab_css_set_lexer(&editor);
  EXPECT_FALSE(has_fold_point());
}

TEST_F(HighlightTest, APhpPageIsColouredWithTheDefaultSettings) {
  preferences = Preferences{};
  // Fills the elements from the table's own defaults, while the expected colours below are written
  // out as numbers. A changed default therefore fails here instead of being followed silently.
  for (const PreferencesStyleElement &e : preferences_style_elements) {
    preferences.*e.font = PREFERENCES_DEFAULT_FONT;
    preferences.*e.fore = e.default_fore;
    preferences.*e.back = e.default_back;
    preferences.*e.size = PREFERENCES_DEFAULT_SIZE;
    preferences.*e.bold = e.default_bold;
    preferences.*e.italic = e.default_italic;
  }
  // style_of() takes the first match, so each needle below must first occur at the place it is
  // meant to test. Keep that in mind when adding lines to the page.
  const std::string page =
      "<html>\n"
      "<body>\n"
      "<script type=\"text/javascript\">\n"
      "var count = 0;\n"
      "</script>\n"
      "<?php\n"
      "// greet the visitor\n"
      "$name = \"World\";\n"
      "echo strlen($name);\n"
      "$done = TRUE;\n"
      "/* done */\n"
      "?>\n"
      "</body>\n"
      "</html>\n";
  gtk_scintilla_set_text(sci(), page.c_str());
  tab_php_set_lexer(&editor);

  // Colours are blue * 65536 + green * 256 + red. The variable's #0088FF is 255 * 65536 + 136 *
  // 256 + 0 = 16746496.
  const struct {
    const char *needle;
    gint style;
    gint fore;
    bool bold;
    bool italic;
  } expected[] = {
      {"<html>", 1, 7553164, true, false},              // tag, bold #8C4073
      {"var count", 47, 8388608, true, false},          // JavaScript keyword, bold navy
      {"// greet", 125, 8421504, false, true},          // PHP line comment, grey italic
      {"/* done", 124, 8421504, false, true},           // PHP block comment, grey italic
      {"$name =", 123, 16746496, false, false},         // PHP variable, #0088FF
      {"strlen", 121, 0, true, false},                  // built-in function: a PHP word
      {"TRUE", 121, 0, true, false},                    // upper-case constants are words too
      {"\"World\"", 119, 8388736, false, false},        // double-quoted PHP string
  };
  for (const auto &e : expected) {
    // Looks at the needle's first character alone: "var count" tests the "v" of the keyword, and
    // "count" just makes the place plain.
    const gint style = style_of(page, e.needle);
    EXPECT_EQ(style, e.style) << e.needle;
    // Reads the style actually found, not the expected one, so after a wrong number the colours
    // still tell what the user would see.
    const StyleAttributes got = read_style(sci(), style);
    EXPECT_EQ(got.fore, e.fore) << e.needle;
    EXPECT_EQ(got.bold, e.bold) << e.needle;
    EXPECT_EQ(got.italic, e.italic) << e.needle;
  }
  EXPECT_EQ(gtk_scintilla_indic_get_style(sci(), 0), 1);  // squiggle
  // 255 is red, the lowest byte of a colour.
  EXPECT_EQ(gtk_scintilla_indic_get_fore(sci(), 0), 255);
}

TEST_F(HighlightTest, PythonAndSqlDocumentsUseTheirElements) {
  preferences = distinct_settings();
  const std::string python = "# note\ns = 'x'\nt = \"\"\"doc\"\"\"\nu = \"y\"\n";
  gtk_scintilla_set_text(sci(), python.c_str());
  tab_python_set_lexer(&editor);
  // Compared by element rather than by style number: single-quoted and double-quoted strings have
  // styles of their own (3 and 4 in the table above) but share one element.
  const struct {
    const char *needle;
    const char *element;
  } python_cases[] = {
      {"# note", "php_comment_line"},
      {"'x'", "php_simplestring"},
      {"\"\"\"doc", "php_hstring"},
      {"\"y\"", "php_simplestring"},
  };
  for (const auto &c : python_cases) {
    expect_style_is(sci(), style_of(python, c.needle), element_attributes(preferences, c.element),
                    c.needle);
  }

  const std::string sql = "SELECT name FROM people;\n";
  // The widget still has the Python lexer and styles here, so this also shows that the SQL set-up
  // takes over from another language.
  gtk_scintilla_set_text(sci(), sql.c_str());
  tab_sql_set_lexer(&editor);
  expect_style_is(sci(), style_of(sql, "name"), element_attributes(preferences, "sql_identifier"),
                  "SQL identifier");
  expect_style_is(sci(), style_of(sql, "SELECT"), element_attributes(preferences, "sql_word"),
                  "SQL word");
}

TEST_F(HighlightTest, RunningASetUpAgainRestylesWithTheNewSettings) {
  preferences = distinct_settings();
  const std::string source = "int main() { return 0; }\n";
  gtk_scintilla_set_text(sci(), source.c_str());
  tab_cxx_set_lexer(&editor);
  // Changes the record alone; the widget keeps its old colour until a set-up copies the settings
  // into it again. The old value ends in 01, so 123456 can only be the new one.
  preferences.php_word_fore = 123456;
  tab_cxx_set_lexer(&editor);
  EXPECT_EQ(read_style(sci(), style_of(source, "return")).fore, 123456);
}

TEST(Keywords, TablesAndListsHaveTheirWords) {
  // Counts up to the closing null pointer, which is not counted; an array without one would be
  // read past its end.
  const auto count = [](const char *const *words) {
    size_t n = 0;
    while (words[n] != nullptr) ++n;
    return n;
  };
  EXPECT_EQ(count(css_keywords), 58u);
  EXPECT_EQ(count(sql_keywords), 206u);
  EXPECT_STREQ(css_keywords[0], "font-family");
  // 205 is the last index of 206 words, so together with the count this pins the end of the table.
  EXPECT_STREQ(sql_keywords[205], "ZEROFILL");
  // Words are separated by one space, so two in a row would mean an empty word.
  EXPECT_EQ(keywords_css().find("  "), std::string::npos);

  // The fixed lists: their number of words, each separated by a single space.
  const struct {
    const char *name;
    const char *words;
    size_t count;
  } lists[] = {
      {"HTML", keywords_html, 230},          {"JavaScript", keywords_javascript, 60},
      {"embedded Python", keywords_python_embedded, 29},
      {"PHP leading words", keywords_php_leading, 70},
      {"C/C++", keywords_cxx, 144},          {"Perl", keywords_perl, 253},
      {"Python", keywords_python, 30},
  };
  for (const auto &list : lists) {
    // A limit of -1 splits at every space. "a  b" gives "a", "" and "b", so a doubled space upsets
    // the count and also leaves an empty word for the loop below to find.
    g_auto(GStrv) words = g_strsplit(list.words, " ", -1);
    EXPECT_EQ(g_strv_length(words), list.count) << list.name;
    for (gchar **word = words; *word != nullptr; ++word) {
      EXPECT_NE(**word, '\0') << list.name << ": a doubled, leading or trailing space";
    }
  }

  // The PHP list: the leading words, then the interpreter's function names in order.
  const std::string &php = keywords_php();
  const std::string leading = keywords_php_leading;
  // One character more than the leading words is compared, so the space that parts them from the
  // first function name is checked too.
  EXPECT_EQ(php.compare(0, leading.size() + 1, leading + " "), 0);
  EXPECT_EQ(leading.substr(leading.rfind(' ') + 1), "var");
  // Must stop the test on failure: the loop below starts at index 1 and would read past the end of
  // an empty table.
  ASSERT_GT(count(php_function_names), 1000u);
  for (size_t i = 1; php_function_names[i] != nullptr; ++i) {
    // Wrapped in std::string because comparing the bare pointers would compare addresses. Strictly
    // less also rules out duplicates.
    EXPECT_LT(std::string(php_function_names[i - 1]), std::string(php_function_names[i]));
  }
  // The spaces on both sides make it a whole word, so a longer name that contains strlen does not
  // count.
  EXPECT_NE(php.find(" strlen "), std::string::npos);
}

// Red is the lowest byte and blue the highest, the reverse of the usual #RRGGBB. #8C4073 becomes
// 140 + 64 * 256 + 115 * 65536 = 7553164, the tag colour expected in the PHP page test.
TEST(Colour, ChannelsCombineInTheComponentsOrder) {
  EXPECT_EQ(scintilla_color(255, 0, 0), 255);
  EXPECT_EQ(scintilla_color(0, 0, 255), 16711680);
  EXPECT_EQ(scintilla_color(255, 255, 255), 16777215);
  EXPECT_EQ(scintilla_color(0x8C, 0x40, 0x73), 7553164);
}

}  // namespace
