// The syntax check's display-free part: the interpreter's argument vector, the
// filter of its output and the line numbers read from its messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "syntax_output.h"

namespace {

using Strings = std::vector<std::string>;

// The order matters: -f takes the next argument as its file, so it stays last. Plain-text errors
// on standard output are what the row filter can read.
const Strings kLintOptions = {"-q", "-l", "-d", "html_errors=Off", "-d", "display_errors=stdout",
                              "-f"};

// The program is taken by value, so appending to it leaves the caller's table as it was.
Strings with_options(Strings program, const std::string &file) {
  program.insert(program.end(), kLintOptions.begin(), kLintOptions.end());
  program.push_back(file);
  return program;
}

TEST(SyntaxLintArgv, SettingIsSplitLikeACommandLineAndTheFileStaysOneElement) {
  struct Case {
    const char *setting;
    Strings program;
  } cases[] = {
      {"php", {"php"}},
      {"/usr/bin/php8.2 -n", {"/usr/bin/php8.2", "-n"}},
      {"'/opt/my php/bin/php' -d memory_limit=1G", {"/opt/my php/bin/php", "-d", "memory_limit=1G"}},
      {"php \"-d\" 'x=a b'", {"php", "-d", "x=a b"}},
  };
  // A shell would split this name at the spaces and run a second command after the semicolon. It
  // has to arrive unchanged as the last element.
  const std::string file = "/tmp/dir with space/a;rm -rf ~.php";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.setting);
    EXPECT_EQ(syntax_lint_argv(c.setting, file), with_options(c.program, file));
  }
}

TEST(SyntaxLintArgv, SettingThatNamesNothingGivesNoCommand) {
  EXPECT_TRUE(syntax_lint_argv("", "/tmp/a.php").empty());
  EXPECT_TRUE(syntax_lint_argv("   ", "/tmp/a.php").empty());
  // A quote that is never closed makes the whole setting unusable; the result is empty, not a
  // command built from the part before the fault.
  EXPECT_TRUE(syntax_lint_argv("'php", "/tmp/a.php").empty());
}

// A line is dropped when it and a filtered text agree over the shorter of the two. "PHP Warn" goes
// because it begins the filtered text, "Content-typeX" because it continues one, while
// "Content-Type" differs in case and stays.
TEST(SyntaxOutputRows, LinesSplitFilteredAndKept) {
  struct Case {
    const char *name;
    std::string output;
    Strings rows;
  } cases[] = {
      {"success line", "No syntax errors detected in /tmp/a.php\n",
       {"No syntax errors detected in /tmp/a.php"}},
      {"every kind of line end, empty lines vanish",
       "\nPHP Parse error:  x on line 7\r\n\r\nErrors parsing a.php\rlast",
       {"PHP Parse error:  x on line 7", "Errors parsing a.php", "last"}},
      {"warnings with two spaces are dropped, with one kept",
       "PHP Warning:  Module already loaded in Unknown on line 0\nPHP Warning: one space\n",
       {"PHP Warning: one space"}},
      {"headers are dropped", "Content-type: text/html\nContent-typeX\nContent-Type: y\n",
       {"Content-Type: y"}},
      {"a line that is only the start of a filtered text is dropped",
       "PHP Warn\nContent\nPHP Warning:\nPHP\n", {}},
      {"case matters", "php warning:  x\n", {"php warning:  x"}},
      {"nothing", "", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(syntax_output_rows(c.output), c.rows);
  }
}

// The last word counts only if it is all digits: "12." and "-3" give 0, "007" gives 7, and a
// number too large for an int is held at G_MAXINT.
TEST(SyntaxRows, LineNumberIsTheNumberAfterTheLastSpace) {
  struct Case {
    const char *row;
    bool has_space;
    const char *last_word;
    gint number;
  } cases[] = {
      {"Parse error: syntax error, unexpected end of file in /tmp/quillonAb12Cd on line 7", true,
       "7", 7},
      {"No syntax errors detected in /tmp/a.php", true, "/tmp/a.php", 0},
      {"Errors parsing /tmp/a.php", true, "/tmp/a.php", 0},
      // A file name's last word is not a line number, even when it begins with digits.
      {"No syntax errors detected in /home/u/copy 2.php", true, "2.php", 0},
      {"Errors parsing /home/u/site 2024/index.php", true, "2024/index.php", 0},
      {"in x on line 12.", true, "12.", 0},
      {"line 007", true, "007", 7},
      {"trailing space ", true, "", 0},
      {"noSpaceAt42", false, "noSpaceAt42", 0},
      {"line -3", true, "-3", 0},
      {"line 99999999999999", true, "99999999999999", G_MAXINT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(syntax_row_has_space(c.row), c.has_space);
    // A row without a space is returned whole as its last word, while one that ends in a space
    // gives an empty word.
    EXPECT_EQ(syntax_row_last_word(c.row), c.last_word);
    // The two functions are chained, so a wrong split shows up here as a wrong number too.
    EXPECT_EQ(syntax_line_number(syntax_row_last_word(c.row)), c.number);
  }
}

}  // namespace
