// The display-free side of completion and call tips: reading the API file, the
// PHP, CSS and SQL lists, the call-tip text, the typing decisions, and the
// generated API file itself.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "completion.h"
#include "completion_lists.h"
#include "keywords.h"
#include "suite_paths.h"
#include "typing_triggers.h"

namespace {

// Runs the reader over literal bytes. api_read_lines takes a stdio stream, so the bytes make a
// round trip through a temporary file, which this helper opens and closes itself.
std::vector<std::string> read_api(const std::string &bytes) {
  std::FILE *file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  // The stream stands at its end after the write. Without going back to the start the reader would
  // find nothing, and stdio also needs a repositioning call between writing and reading one
  // stream.
  std::rewind(file);
  std::vector<std::string> lines = api_read_lines(file);
  std::fclose(file);
  return lines;
}

// The reader cuts one character from each line without looking whether it is a line feed, so a
// file should end in one: a final '|len' comes back as '|le'. Empty lines keep their place in the
// result, and callers have to pass over them.
TEST(ApiReader, DropsTheLastCharacterOfEachLine) {
  struct Case {
    const char *name;
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"line feeds", "abs|int|(int $num)|x\nacos|float|()|y\n",
       {"abs|int|(int $num)|x", "acos|float|()|y"}},
      {"last line without a line feed", "a|b|c|d\nstrlen|int|(string $s)|len",
       {"a|b|c|d", "strlen|int|(string $s)|le"}},
      {"empty lines stay as empty entries", "\nx|y\n\n", {"", "x|y", ""}},
      {"empty file", "", {}},
  };
  for (const auto &c : cases) {
    // Every case fails at the same source line, so the trace names the one that did.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_api(c.bytes), c.lines);
  }
}

TEST(ApiReader, LongLineIsReadInPiecesOfTheBuffer) {
  // 20,000 characters and a line feed: a piece of 16383 characters (its last one
  // dropped) and the rest with the line feed (the line feed dropped).
  const std::string line(20000, 'q');
  const std::vector<std::string> lines = read_api(line + "\nnext|x\n");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(16382, 'q'));
  // The second piece holds the remaining 3617 characters, so one long line becomes two entries.
  // The character lost is number 16383, in the middle of the line.
  EXPECT_EQ(lines[1], std::string(20000 - 16383, 'q'));
  EXPECT_EQ(lines[2], "next|x");
}

// Empty fields cannot be expressed: in 'a||b|c' the second bar is skipped and 'b' moves up to the
// return type. A leading bar is skipped too, fields that are missing come back empty, and text
// after a fourth bar is ignored.
TEST(ApiFields, RunsOfSeparatorsCountAsOne) {
  struct Case {
    const char *line;
    const char *name, *return_type, *parameters, *description;
  } cases[] = {
      {"strlen|int|(string $s)|Length", "strlen", "int", "(string $s)", "Length"},
      {"a||b|c", "a", "b", "c", ""},
      {"|lead|int", "lead", "int", "", ""},
      {"only", "only", "", "", ""},
      {"", "", "", "", ""},
      {"a|b|c|d|e", "a", "b", "c", "d"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    const ApiFields f = api_split_fields(c.line);
    EXPECT_EQ(f.name, c.name);
    EXPECT_EQ(f.return_type, c.return_type);
    EXPECT_EQ(f.parameters, c.parameters);
    EXPECT_EQ(f.description, c.description);
  }
}

// Shared by the list and the call-tip tests. The names are deliberately not in alphabetical order,
// so a list that was sorted would fail, and three of them begin with 'strl' in mixed case. The
// empty line must never be offered.
const std::vector<std::string> kApi = {
    "", "strlen|int|(string $string)|Length of a string", "a||b|c",
    "StrLen2|int|()|Mixed case", "strlen_x|void|()|Third", "substr|string|(string $s)|Part",
};

// Each name is followed by a space, the last one included. No match gives nullopt and not an empty
// string, so a caller can tell that there is nothing to show.
TEST(PhpCompletionList, PrefixIgnoringCaseInFileOrder) {
  struct Case {
    const char *word;
    std::optional<std::string> list;
  } cases[] = {
      {"strl", "strlen StrLen2 strlen_x "},
      {"STRL", "strlen StrLen2 strlen_x "},
      {"sub", "substr "},
      {"a", "a "},
      {"", "strlen a StrLen2 strlen_x substr "},  // every named line; the empty one never
      {"nothing", std::nullopt},
      {"strlen_xy", std::nullopt},  // longer than the name
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(php_completion_list(kApi, c.word), c.list);
  }
}

TEST(PhpCompletionList, StopsAfterFiftyNames) {
  std::vector<std::string> api;
  std::string first_fifty;
  for (int i = 0; i < 60; ++i) {
    // Counting from 100 gives every name three digits, f100 to f159, so all sixty match the prefix
    // and the expected list ends with f149.
    api.push_back("f" + std::to_string(100 + i) + "|int|()|d");
    if (i < 50) first_fifty += "f" + std::to_string(100 + i) + " ";
  }
  EXPECT_EQ(php_completion_list(api, "f"), first_fifty);
  api.resize(50);
  EXPECT_EQ(php_completion_list(api, "F"), first_fifty);  // exactly 50: all of them
}

TEST(TableCompletionList, CssAndSqlWords) {
  // The words come in the order of the table, which is why 'border' itself stands after the longer
  // 'border-left'.
  EXPECT_EQ(table_completion_list(css_keywords, "bor"),
            "border-top-width border-right-width border-bottom-width border-left-width "
            "border-width border-top border-right border-bottom border-left border "
            "border-color border-style ");
  // Kept in a variable so that the assertion below can stop the test before an empty optional is
  // dereferenced. The lower-case prefix finds the word, which is offered as the table spells it.
  const std::optional<std::string> sel = table_completion_list(sql_keywords, "sel");
  ASSERT_TRUE(sel);
  EXPECT_EQ(*sel, "SELECT ");
  EXPECT_EQ(table_completion_list(css_keywords, "zzz"), std::nullopt);
  // An empty word offers the whole table, with no limit on its length.
  EXPECT_EQ(table_completion_list(sql_keywords, ""), keywords_sql() + " ");
}

// The tip is type, name and parameters with spaces between, then a line feed and the description.
// The line feed stays when the description is empty. A prefix is enough for a match, so the order
// of the lines decides between several names.
TEST(CallTip, FirstLineWhoseNameBeginsWithTheWord) {
  struct Case {
    const char *word;
    std::optional<std::string> tip;
  } cases[] = {
      {"strlen", "int strlen (string $string)\nLength of a string"},
      {"STR", "int strlen (string $string)\nLength of a string"},  // the first prefix match
      {"sub", "string substr (string $s)\nPart"},
      {"a", "b a c\n"},  // 'a||b|c': type b, parameters c, no description
      {"", "int strlen (string $string)\nLength of a string"},  // first line with a name
      {"nothing", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(api_call_tip(kApi, c.word), c.tip);
  }
}

TEST(ApiFileCandidates, OverrideFirstThenFixedPathsThenThisBuild) {
  g_setenv("QUILLON_API_FILE", "/tmp/mine.api", TRUE);
  const std::vector<std::string> with = api_file_candidates();
  // Unset before any assertion can end the test, so the override does not leak into later tests.
  // The second call then shows that the variable is read anew each time.
  g_unsetenv("QUILLON_API_FILE");
  const std::vector<std::string> without = api_file_candidates();
  // This test program runs from the build tree: its own prefix, then the build tree.
  ASSERT_EQ(with.size(), 5u);
  EXPECT_EQ(with[0], "/tmp/mine.api");
  EXPECT_EQ(with[1], "/usr/share/quillon/php-quillon.api");
  EXPECT_EQ(with[2], "/usr/local/share/quillon/php-quillon.api");
  EXPECT_EQ(with[3], suite_installed_datadir() + "/quillon/php-quillon.api");
  EXPECT_EQ(with[4], suite_build_root() + "/data/quillon/php-quillon.api");
  // The override is put in front of the usual places and replaces none of them.
  EXPECT_EQ(std::vector<std::string>(with.begin() + 1, with.end()), without);
}

// Loading at start: the file the variable names, in its own order; a variable that
// names no file leaves the other places to look.
TEST(FunctionListPrepare, ReadsTheFileTheVariableNamesElseTheNextPlace) {
  g_autofree gchar *folder = g_dir_make_tmp("apifile-XXXXXX", nullptr);
  ASSERT_NE(folder, nullptr);
  g_autofree gchar *mine = g_build_filename(folder, "mine.api", nullptr);
  // 'zz' stands before 'aa' so that a loader that sorted its lines would be noticed.
  ASSERT_TRUE(g_file_set_contents(mine, "zz|int|()|last\naa|int|()|first\n", -1, nullptr));
  g_setenv("QUILLON_API_FILE", mine, TRUE);
  function_list_prepare();
  EXPECT_EQ(api_list, (std::vector<std::string>{"zz|int|()|last", "aa|int|()|first"}));

  g_autofree gchar *missing = g_build_filename(folder, "missing.api", nullptr);
  g_setenv("QUILLON_API_FILE", missing, TRUE);
  function_list_prepare();
  g_unsetenv("QUILLON_API_FILE");
  // The two-line file of the first call could not give this many entries, so another place was
  // read.
  EXPECT_GT(api_list.size(), 500u);  // the installed or the generated file
  // The list is a global that later tests in this program would otherwise inherit.
  api_list.clear();
  // g_rmdir removes only an empty folder, so the file has to go first. The missing one was never
  // created.
  g_remove(mine);
  g_rmdir(folder);
}

// The file the build generated from this machine's PHP interpreter.
TEST(GeneratedApiFile, EveryLineHasFourFieldsSortedByName) {
  const std::string built = suite_build_root() + "/data/quillon/php-quillon.api";
  std::FILE *file = std::fopen(built.c_str(), "r");
  ASSERT_NE(file, nullptr);
  const std::vector<std::string> lines = api_read_lines(file);
  std::fclose(file);
  ASSERT_GT(lines.size(), 500u);
  // An empty string sorts before any name, so the first line passes the comparison below.
  std::string previous;
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    // Exactly four non-empty fields: no empty field for the reader to skip.
    size_t bars = 0;
    for (char c : line) bars += c == '|';
    EXPECT_EQ(bars, 3u);
    EXPECT_EQ(line.find("||"), std::string::npos);
    const ApiFields f = api_split_fields(line);
    // Catches a bar at either end of the line, which passes both checks above: '|a|b|c' has three
    // bars and no '||', yet yields only three fields and leaves the description empty.
    EXPECT_FALSE(f.description.empty());
    // The parentheses belong to the file's text. The call tip copies the field as it stands and
    // adds none.
    EXPECT_EQ(f.parameters.front(), '(');
    EXPECT_EQ(f.parameters.back(), ')');
    // A strict comparison by bytes, so a repeated name fails as well. This order puts a name ahead
    // of longer ones that begin with it, which matters because the call tip takes the first prefix
    // match.
    EXPECT_LT(previous, std::string(f.name));
    previous = std::string(f.name);
  }
  EXPECT_EQ(api_call_tip(lines, "strlen"),
            "int strlen (string $string)\nCore function: takes 1 argument, returns int.");
  EXPECT_EQ(api_call_tip(lines, "pi"), "float pi ()\nstandard function: takes no arguments, "
                                       "returns float.");
}

struct TriggerCase {
  const char *name;
  TypingFacts facts;
  TypingAction action;
};

// The plain situation in which offers are made: PHP code in a PHP tab, with no list, tip or timer
// set here. Each case below changes only the fact it is about.
TypingFacts php(int ch, std::string_view before, std::string_view word) {
  TypingFacts f;
  f.ch = ch;
  f.php_tab = true;
  f.line_state = kPhpSectionLineState;
  f.style = 118;  // PHP default
  // Far enough down for Enter to indent. The cases show 0 and 1 giving no action and 2 giving
  // Indent.
  f.caret_line = 3;
  // Leaves room for '<?' in front of the word. With word_start 1 the same text no longer counts as
  // the opening tag, and 'php' is treated like any other word.
  f.word_start = 10;
  f.before_word = before;
  f.word = word;
  return f;
}

// Takes the facts by value, so the change works on a copy and a variation fits in one table entry.
// The callable must take its argument by reference, or its change is lost.
template <typename Change>
TypingFacts with(TypingFacts f, Change change) {
  change(f);
  return f;
}

// Ordinary words need three letters ('st' gives nothing, 'str' starts the timer), while one letter
// is enough after '->'. With a list already showing, the action updates it at once and starts no
// timer.
TEST(TypingAction, TheFirstOfferThatAppliesDecides) {
  const TriggerCase cases[] = {
      {"enter indents", php('\n', "  ", ""), TypingAction::Indent},
      {"carriage return indents", php('\r', "  ", ""), TypingAction::Indent},
      {"enter on line 0", with(php('\n', "", ""), [](TypingFacts &f) { f.caret_line = 0; }),
       TypingAction::None},
      {"enter pressed on the first line",
       with(php('\n', "", ""), [](TypingFacts &f) { f.caret_line = 1; }), TypingAction::None},
      {"enter pressed on the second line",
       with(php('\n', "", ""), [](TypingFacts &f) { f.caret_line = 2; }), TypingAction::Indent},
      {"help tab", with(php('a', " $", "abc"), [](TypingFacts &f) { f.help_tab = true; }),
       TypingAction::None},
      {"in a string", with(php('(', " x", "abc"), [](TypingFacts &f) { f.style = 119; }),
       TypingAction::None},
      {"in a comment", with(php('a', " x", "abc"), [](TypingFacts &f) { f.style = 124; }),
       TypingAction::None},
      {"enter in a line comment", with(php('\n', "", ""), [](TypingFacts &f) { f.style = 125; }),
       TypingAction::None},
      {"in a string with a list showing",
       with(php('a', " x", "abc"),
            [](TypingFacts &f) {
              f.style = 120;
              // A showing list lifts the silence inside strings, so it keeps following the word
              // being typed.
              f.list_showing = true;
            }),
       TypingAction::RebuildList},
      {"')' closes the tip",
       with(php(')', " x", ""), [](TypingFacts &f) { f.calltip_showing = true; }),
       TypingAction::CancelCallTip},
      {"')' without a tip", php(')', " x", ""), TypingAction::None},
      {"'(' in PHP code", php('(', " x", ""), TypingAction::StartCallTipTimer},
      {"'(' with a tip timer pending",
       with(php('(', " x", ""), [](TypingFacts &f) { f.calltip_timer_pending = true; }),
       TypingAction::None},
      {"'(' outside PHP code", with(php('(', " x", ""), [](TypingFacts &f) { f.line_state = 0; }),
       TypingAction::None},
      {"'(' in a CSS tab", with(php('(', " x", ""), [](TypingFacts &f) { f.php_tab = false; }),
       TypingAction::None},
      {"after '->'", php('f', "->", "f"), TypingAction::StartMemberTimer},
      {"after '->' with a member timer pending",
       with(php('f', "->", "fo"), [](TypingFacts &f) { f.completion_timer_pending = true; }),
       TypingAction::None},
      {"after '->' with a list showing",
       with(php('o', "->", "fo"), [](TypingFacts &f) { f.list_showing = true; }),
       TypingAction::ShowMemberList},
      {"'->' outside PHP code goes on to the word",
       with(php('o', "->", "foo"), [](TypingFacts &f) { f.line_state = 0; }),
       TypingAction::StartCompletionTimer},
      {"two letters", php('t', " $", "st"), TypingAction::None},
      {"third letter", php('r', " $", "str"), TypingAction::StartCompletionTimer},
      {"third letter with a list showing",
       with(php('r', " $", "str"), [](TypingFacts &f) { f.list_showing = true; }),
       TypingAction::RebuildList},
      {"member timer pending does not hold back words",
       with(php('r', " $", "str"), [](TypingFacts &f) { f.completion_timer_pending = true; }),
       TypingAction::StartCompletionTimer},
      {"php after '<?'", php('p', "<?", "php"), TypingAction::None},
      {"php after '<?' at the start",
       with(php('p', "<?", "php"), [](TypingFacts &f) { f.word_start = 1; }),
       TypingAction::StartCompletionTimer},
      {"php after '<?' in a CSS tab",
       with(php('p', "<?", "php"), [](TypingFacts &f) { f.php_tab = false; }),
       TypingAction::StartCompletionTimer},
      {"phpx after '<?'", php('x', "<?", "phpx"), TypingAction::StartCompletionTimer},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as integers so that a failure prints readable numbers for the two actions.
    EXPECT_EQ(static_cast<int>(typing_action(c.facts)), static_cast<int>(c.action));
  }
}

TEST(TypingIndent, WidthAndCaretOffset) {
  // The third number is added to the first only when the flag is true: 4 + 4 = 8, otherwise the 4
  // is kept.
  EXPECT_EQ(new_line_indent(4, true, 4), 8);
  EXPECT_EQ(new_line_indent(4, false, 4), 4);
  EXPECT_EQ(new_line_indent(0, true, 2), 2);
  // The offset counts characters, not columns: 8 columns at tab width 4 are two tabs, so 2.
  // Without tabs each column is one space.
  EXPECT_EQ(caret_offset_after_indent(8, true, 4), 2);
  EXPECT_EQ(caret_offset_after_indent(8, false, 4), 8);
  EXPECT_EQ(caret_offset_after_indent(6, true, 4), 3);   // a tab and two spaces
  EXPECT_EQ(caret_offset_after_indent(4, true, 8), 4);   // spaces alone
  EXPECT_EQ(caret_offset_after_indent(6, true, 0), 6);  // no tab width: columns
}

}  // namespace
