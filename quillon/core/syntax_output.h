// The syntax check without a display: the interpreter's command line, the filter of
// its output and the line numbers its messages end with.
#ifndef QUILLON_CORE_SYNTAX_OUTPUT_H
#define QUILLON_CORE_SYNTAX_OUTPUT_H

#include <glib.h>

#include <string>
#include <vector>

// The argument vector of a lint run: the php_binary setting split like a command
// line (so it may carry options of its own), then "-q", "-l", "-d",
// "html_errors=Off", "-d", "display_errors=stdout", "-f" and the file as one element.
// The interpreter prints parse errors on standard error unless display_errors sends
// them to standard output, which is the stream the check reads. Empty when the
// setting does not split (unbalanced quotes) or names nothing.
std::vector<std::string> syntax_lint_argv(const std::string &php_binary, const std::string &file);

// The rows of the interpreter's output: its lines split at carriage returns and line
// feeds (empty lines vanish), without those that begin with "PHP Warning:  " or
// "Content-type" (also a line that is only the start of one of these texts).
std::vector<std::string> syntax_output_rows(const std::string &output);

// The text after the last space of a row; the whole row when it has no space.
std::string syntax_row_last_word(const std::string &row);
// Whether the row has a space (a row without one names no line).
gboolean syntax_row_has_space(const std::string &row);
// The decimal number that `word` is; 0 when it is not one (also when it only begins
// with digits, as the last word of a file name may).
gint syntax_line_number(const std::string &word);

#endif
