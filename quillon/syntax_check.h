// The syntax check: the PHP command-line interpreter lints the current tab's text,
// its messages fill the output pane below the tabs, the lines they name get the
// error underline, and the caret goes to the first of them.
#ifndef QUILLON_SYNTAX_CHECK_H
#define QUILLON_SYNTAX_CHECK_H

#include <gtk/gtk.h>

#include <string>

#include "gtkscintilla.h"

struct Editor;

// Syntax menu: "_Syntax check" (F9) and "_Clear syntax check" (Shift+F9).
void syntax_check(GtkWidget *widget, gpointer data);
void syntax_check_clear(GtkWidget *widget, gpointer data);
// The output list's selection changed: the caret goes to the line the selected
// row names (the number after its last space). A row without a space is ignored.
void lint_row_activated(GtkTreeSelection *selection, gpointer data);

// Checks the tab: its own file when it is at its save point, otherwise a temporary
// copy of its text (removed afterwards).
void syntax_check_run(Editor *editor);
// Writes the tab's text to a new file "quillonXXXXXX" in the temporary folder and
// returns its path (g_free), or NULL when it cannot be made (nothing is left behind).
gchar *save_as_temp_file(Editor *editor);

enum class LintOutcome { Finished, NotStarted, TimedOut };
// Runs the interpreter of the php_binary setting on `file`, standard input from
// /dev/null and standard error discarded, and collects its standard output. An
// interpreter still running after the time limit is ended (with everything it
// started) and TimedOut is answered with what it printed until then.
LintOutcome run_php_lint(const std::string &file, std::string *output);
// How long the interpreter may run; 30 seconds unless changed (the tests shorten it).
void syntax_set_time_limit(gint milliseconds);

// Makes the rows of the interpreter's output, marks the lines they name in `sci` and
// moves the caret to the line of the first row.
void syntax_add_lines(GtkScintilla *sci, GtkListStore *store, const std::string &output);

#endif
