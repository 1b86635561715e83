// The syntax check on real tabs: the installed PHP interpreter on clean and faulty
// files, the temporary copy of a modified text, and stand-in interpreters (scripts in
// the test folder) for the output filter, the argument vector, a missing interpreter
// and one that never ends.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "editor_test_fixture.h"
#include "syntax_check.h"

namespace {

using namespace editor_test;

// A file whose line 7, indented with two tabs, holds a parse error.
const char kFaulty[] =
    "<?php\n"
    "\tfunction f() {\n"
    "\t\t$a = 1;\n"
    "\t}\n"
    "\n"
    "\n"
    "\t\t$b = ;\n"
    "\techo 1;\n";
const char kClean[] = "<?php\n\techo 1;\n\techo 2;\n";

// The preferences and the lint pane are globals that outlive a test, so the fixture saves what it
// changes and puts it back in after_tabs_closed.
class SyntaxCheckTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    // Both values are read before they are overwritten below; the other way round, the teardown
    // would restore the test's own settings.
    saved_binary = preferences.php_binary;
    saved_indentation = preferences.indentationsize;
    preferences.php_binary = "php";
    preferences.indentationsize = 4;
  }

  void after_tabs_closed() override {
    preferences.php_binary = saved_binary;
    preferences.indentationsize = saved_indentation;
    // Two tests lower the limit to 1500 milliseconds; without this the tests after them would run
    // under it too.
    syntax_set_time_limit(30000);
    syntax_check_clear(nullptr, nullptr);
  }

  Editor *open_with(const std::string &name, const std::string &text) {
    write_file(path(name), text);
    return open(path(name));
  }

  // A stand-in interpreter: a shell script in the test folder.
  std::string stand_in(const std::string &name, const std::string &body) {
    // The returned path is not quoted. The setting is split like a command line, so a caller whose
    // script name holds a space has to add the quotes.
    const std::string script = path(name);
    write_file(script, "#!/bin/sh\n" + body);
    // The interpreter is started as a program, so the script needs its execute bits besides the
    // first line naming the shell.
    chmod(script.c_str(), 0755);
    return script;
  }

  static std::vector<std::string> rows() {
    std::vector<std::string> texts;
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(main_window.lint_view));
    GtkTreeIter iter;
    // A view without a model gives an empty list: the null test comes before the first GTK call on
    // the model.
    for (gboolean ok = model && gtk_tree_model_get_iter_first(model, &iter); ok;
         ok = gtk_tree_model_iter_next(model, &iter)) {
      g_autofree gchar *text = nullptr;
      // GTK hands out a newly allocated copy of the string, which g_autofree releases at the end
      // of each pass.
      gtk_tree_model_get(model, &iter, 0, &text, -1);
      texts.emplace_back(text);
    }
    return texts;
  }

  static void select_row(gint index) {
    GtkTreeModel *model = gtk_tree_view_get_model(GTK_TREE_VIEW(main_window.lint_view));
    GtkTreeIter iter;
    // A failed assertion leaves only this helper; the calling test goes on with the selection as
    // it was.
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, index));
    // GTK signals no change when a selected row is selected again, so the selection is emptied
    // first to make even the current row count as newly selected.
    gtk_tree_selection_unselect_all(main_window.lint_selection);
    gtk_tree_selection_select_iter(main_window.lint_selection, &iter);
  }

  static gint caret_line(Editor *editor) {
    GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
    return gtk_scintilla_line_from_position(sci, gtk_scintilla_get_current_pos(sci));
  }

  // The marked ranges as "start-end" pairs.
  static std::vector<std::pair<gint, gint>> marks(Editor *editor) {
    GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
    std::vector<std::pair<gint, gint>> ranges;
    const gint length = gtk_scintilla_get_length(sci);
    // Indicator 0 is read byte by byte and neighbouring marked bytes are joined. Bytes 39 to 44
    // give the pair (39, 45), whose end is exclusive; two marks that touch come out as one.
    for (gint pos = 0; pos < length; ++pos) {
      if (!gtk_scintilla_indicator_value_at(sci, 0, pos)) continue;
      if (!ranges.empty() && ranges.back().second == pos)
        ranges.back().second = pos + 1;
      else
        ranges.emplace_back(pos, pos + 1);
    }
    return ranges;
  }

  static bool pane_shown() { return gtk_widget_get_visible(main_window.lint_scrolled_window); }

  static std::vector<std::string> temporary_copies() {
    std::vector<std::string> names;
    // A folder that cannot be opened gives a null handle, which ends the loop at once with an
    // empty list.
    g_autoptr(GDir) folder = g_dir_open(g_get_tmp_dir(), 0, nullptr);
    // Every entry with this prefix counts, whoever made it, so a leftover in the temporary folder
    // makes the tests that expect none fail.
    while (const gchar *name = folder ? g_dir_read_name(folder) : nullptr)
      if (g_str_has_prefix(name, "quillon")) names.emplace_back(name);
    return names;
  }

  std::string saved_binary;
  gint saved_indentation = 4;
};

TEST_F(SyntaxCheckTest, CleanFileGivesTheSuccessLineOnlyAndTheCaretGoesToLineOne) {
  Editor *editor = open_with("clean.php", kClean);
  // The caret starts on the third line, so finding it on index 0 afterwards shows that the check
  // moved it.
  gtk_scintilla_goto_pos(GTK_SCINTILLA(editor->scintilla), 15);
  syntax_check(nullptr, nullptr);
  EXPECT_TRUE(pane_shown());
  EXPECT_EQ(rows(), std::vector<std::string>{"No syntax errors detected in " + path("clean.php")});
  EXPECT_TRUE(marks(editor).empty());
  EXPECT_EQ(caret_line(editor), 0);

  syntax_check_clear(nullptr, nullptr);
  EXPECT_FALSE(pane_shown());
}

// The success line ends with the file's name, whose last word here begins with a
// digit: it names no line.
TEST_F(SyntaxCheckTest, CleanFileWhoseNameEndsInANumberMarksNothing) {
  Editor *editor = open_with("copy 2.php", kClean);
  gtk_scintilla_goto_pos(GTK_SCINTILLA(editor->scintilla), 15);
  syntax_check(nullptr, nullptr);
  EXPECT_EQ(rows(), std::vector<std::string>{"No syntax errors detected in " + path("copy 2.php")});
  EXPECT_TRUE(marks(editor).empty());
  EXPECT_EQ(caret_line(editor), 0);
}

TEST_F(SyntaxCheckTest, ParseErrorIsListedUnderlinedAfterTheTabsAndReachedByTheCaret) {
  Editor *editor = open_with("faulty.php", kFaulty);
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  syntax_check(nullptr, nullptr);
  const std::vector<std::string> got = rows();
  // The rows are indexed below, so a wrong count has to end the test here.
  ASSERT_EQ(got.size(), 2u);
  // Only the two ends of the message are compared, because the wording between them belongs to the
  // installed PHP.
  EXPECT_TRUE(g_str_has_prefix(got[0].c_str(), "Parse error: ")) << got[0];
  EXPECT_TRUE(g_str_has_suffix(got[0].c_str(), " on line 7")) << got[0];
  EXPECT_EQ(got[1], "Errors parsing " + path("faulty.php"));
  const gint line_start = gtk_scintilla_position_from_line(sci, 6);
  EXPECT_EQ(marks(editor), (std::vector<std::pair<gint, gint>>{
                               {line_start + 2, gtk_scintilla_get_line_end_position(sci, 6)}}));
  EXPECT_EQ(caret_line(editor), 6);

  // Selecting the message again brings the caret back; the last row names no line.
  gtk_scintilla_goto_pos(sci, 0);
  select_row(0);
  EXPECT_EQ(caret_line(editor), 6);
  // The caret is on index 6 at this point, so 0 means that a row without a line number sends it to
  // the first line.
  select_row(1);
  EXPECT_EQ(caret_line(editor), 0);

  // The next run replaces the list and the marks.
  gtk_scintilla_set_text(sci, kClean);
  // The file on disk still holds the faulty text, so the single row also shows that the text in
  // the tab was the one checked.
  syntax_check(nullptr, nullptr);
  EXPECT_EQ(rows().size(), 1u);
  EXPECT_TRUE(marks(editor).empty());
}

TEST_F(SyntaxCheckTest, ModifiedTextIsCheckedFromATemporaryCopyThatIsRemoved) {
  Editor *editor = open_with("clean.php", kClean);
  set_text(editor, kFaulty);
  ASSERT_EQ(editor->saved, 0);
  syntax_check(nullptr, nullptr);
  const std::vector<std::string> got = rows();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(g_str_has_suffix(got[0].c_str(), " on line 7")) << got[0];
  const std::string copy_prefix = std::string("Errors parsing ") + g_get_tmp_dir() + "/quillon";
  EXPECT_TRUE(g_str_has_prefix(got[1].c_str(), copy_prefix.c_str())) << got[1];
  // The copy's name is the prefix and six more characters with nothing after them, as in
  // quillonAb12Cd; the length proves there is no extension.
  EXPECT_EQ(got[1].size(), copy_prefix.size() + 6);
  EXPECT_EQ(caret_line(editor), 6);
  EXPECT_TRUE(temporary_copies().empty());
  // The check must not save the tab as a side effect: the user's file keeps its old text.
  EXPECT_EQ(read_file(path("clean.php")), kClean);
}

TEST_F(SyntaxCheckTest, StandInSeesTheArgumentVectorAndItsWarningsAndHeadersAreFiltered) {
  // A name with a space, quoted in the setting, which also carries an option.
  const std::string script = stand_in(
      "fake php",
      "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
      "readlink /proc/self/fd/0 > \"$(dirname \"$0\")/stdin\"\n"
      "echo 'PHP Warning:  Module x already loaded in Unknown on line 0'\n"
      "echo 'Content-type: text/html'\n"
      "echo 'on standard error, line 3' >&2\n"
      "for last in \"$@\"; do :; done\n"
      "printf 'Parse error: bad in %s on line 2\\r\\n' \"$last\"\n");
  // The single quotes keep the space inside the program's name, and -n becomes the first argument,
  // ahead of the check's own options.
  preferences.php_binary = "'" + script + "' -n";
  Editor *editor = open_with("a b.php", kClean);
  syntax_check(nullptr, nullptr);
  // One row is left of four printed lines: the two-space warning, the header and the line on
  // standard error are gone, and the carriage return was cut off with the line feed.
  EXPECT_EQ(rows(), std::vector<std::string>{"Parse error: bad in " + path("a b.php") + " on line 2"});
  EXPECT_EQ(caret_line(editor), 1);
  // The script writes one argument per line, so "a b.php" on a single line shows that the space
  // did not split it. The tab is unmodified, hence its own path and no copy.
  EXPECT_EQ(read_file(path("args")), "-n\n-q\n-l\n-d\nhtml_errors=Off\n-d\ndisplay_errors=stdout\n-f\n" +
                                         path("a b.php") + "\n");
  // With /dev/null as its input, an interpreter that reads standard input meets the end of file
  // instead of waiting.
  EXPECT_EQ(read_file(path("stdin")), "/dev/null\n");
}

TEST_F(SyntaxCheckTest, MissingInterpreterGivesTheErrorRow) {
  preferences.php_binary = path("no-such-php");
  Editor *editor = open_with("clean.php", kClean);
  set_text(editor, kClean);  // modified: a temporary copy is made, and removed
  syntax_check(nullptr, nullptr);
  // The final line feed belongs to the row: this text does not pass through the output filter,
  // which cuts at line ends.
  EXPECT_EQ(rows(), std::vector<std::string>{
                        "Error calling PHP CLI (is PHP command line binary installed? If so, check "
                        "if it's in your path or set php_binary in ~/.gnome2/Quillon)\n"});
  EXPECT_TRUE(temporary_copies().empty());
}

TEST_F(SyntaxCheckTest, UntitledTabIsNotChecked) {
  ASSERT_EQ(1, tab_create_new(KIND_PLAIN, nullptr));
  set_text(main_window.current_editor, kFaulty);
  // The view starts without a model, so a model found after the call could only come from the
  // check.
  gtk_tree_view_set_model(GTK_TREE_VIEW(main_window.lint_view), nullptr);
  syntax_check(nullptr, nullptr);
  EXPECT_FALSE(pane_shown());
  EXPECT_EQ(gtk_tree_view_get_model(GTK_TREE_VIEW(main_window.lint_view)), nullptr);
  EXPECT_TRUE(marks(main_window.current_editor).empty());
}

TEST_F(SyntaxCheckTest, InterpreterThatNeverEndsIsStoppedAfterTheLimit) {
  const std::string script = stand_in(
      "hanging-php",
      "echo 'Parse error: early in x on line 3'\n"
      "sleep 1000 &\n"
      "echo $! > \"$(dirname \"$0\")/child\"\n"
      "wait\n");
  preferences.php_binary = script;
  // The limit is in milliseconds; 1500 shows up as 2 seconds in the row below, so it is not
  // rounded down.
  syntax_set_time_limit(1500);
  Editor *editor = open_with("clean.php", kClean);
  set_text(editor, kFaulty);
  const gint64 start = g_get_monotonic_time();
  syntax_check(nullptr, nullptr);
  // The clock counts microseconds, so the bound is 20 seconds: roomy for a slow machine, yet far
  // below the script's sleep of 1000 seconds.
  EXPECT_LT(g_get_monotonic_time() - start, G_GINT64_CONSTANT(20000000));
  // What was printed before the stop is kept, and the notice follows as the last row.
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "Parse error: early in x on line 3",
                        "The PHP command line binary did not finish within 2 seconds and was "
                        "stopped"}));
  EXPECT_EQ(caret_line(editor), 2);
  EXPECT_TRUE(temporary_copies().empty());
  // What the script started is ended with it (gone, or a zombie nobody reaps here).
  const std::string child = read_file(path("child"));
  // An empty file would become process 0, whose missing stat entry would pass for a process that
  // has ended.
  ASSERT_FALSE(child.empty());
  // A killed process may still be on its way out for a moment on a busy machine.
  const std::string stat_path = "/proc/" + std::to_string(atoi(child.c_str())) + "/stat";
  std::string stat;
  const gint64 deadline = g_get_monotonic_time() + G_GINT64_CONSTANT(10000000);
  do {
    stat = read_file(stat_path);
    // The state letter follows the name's closing bracket in this file, so ") Z " is a zombie; an
    // empty read means the process is gone.
    if (stat.empty() || stat.find(") Z ") != std::string::npos) break;
    g_usleep(10000);
  } while (g_get_monotonic_time() < deadline);
  EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << stat;
}

TEST_F(SyntaxCheckTest, InterpreterThatPrintsForEverIsStoppedAfterTheLimit) {
  // With exec the shell is replaced by yes, so the endless printer is the started process itself.
  preferences.php_binary = stand_in("flooding-php", "exec yes 'Parse error: again in x on line 2'\n");
  syntax_set_time_limit(1500);
  Editor *editor = open_with("clean.php", kClean);
  syntax_check(nullptr, nullptr);
  const std::vector<std::string> got = rows();
  ASSERT_GE(got.size(), 2u);
  // At most what fits in the kept output, then the row that says it was stopped.
  EXPECT_LE(got.size(), size_t(1 << 20) / 10);
  EXPECT_EQ(got.front(), "Parse error: again in x on line 2");
  EXPECT_EQ(got.back(),
            "The PHP command line binary did not finish within 2 seconds and was stopped");
  EXPECT_EQ(caret_line(editor), 1);
}

}  // namespace
