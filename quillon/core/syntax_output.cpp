// The syntax check without a display (see the header).
#include "syntax_output.h"

#include <cstdlib>
#include <cstring>

std::vector<std::string> syntax_lint_argv(const std::string &php_binary, const std::string &file) {
  std::vector<std::string> argv;
  gint argc = 0;
  gchar **words = nullptr;
  if (!g_shell_parse_argv(php_binary.c_str(), &argc, &words, nullptr)) return argv;
  for (gint i = 0; i < argc; ++i) argv.emplace_back(words[i]);
  g_strfreev(words);
  for (const char *option : {"-q", "-l", "-d", "html_errors=Off", "-d", "display_errors=stdout", "-f"})
    argv.emplace_back(option);
  argv.push_back(file);
  return argv;
}

namespace {

// Whether the line begins with `prefix`, or is itself the start of it.
bool begins_with_or_is_start_of(const std::string &line, const char *prefix) {
  const size_t n = std::min(line.size(), strlen(prefix));
  return line.compare(0, n, prefix, n) == 0;
}

}  // namespace

std::vector<std::string> syntax_output_rows(const std::string &output) {
  std::vector<std::string> rows;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find_first_of("\r\n", start);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    if (begins_with_or_is_start_of(line, "PHP Warning:  ") ||
        begins_with_or_is_start_of(line, "Content-type"))
      continue;
    rows.push_back(std::move(line));
  }
  return rows;
}

std::string syntax_row_last_word(const std::string &row) {
  const size_t space = row.rfind(' ');
  return space == std::string::npos ? row : row.substr(space + 1);
}

gboolean syntax_row_has_space(const std::string &row) { return row.find(' ') != std::string::npos; }

gint syntax_line_number(const std::string &word) {
  // Only a word of digits alone is a number: the success line and "Errors parsing"
  // end with the file's name, whose last word may begin with digits ("copy 2.php").
  long long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return 0;
    if (value <= G_MAXINT) value = value * 10 + (c - '0');
  }
  return value > G_MAXINT ? G_MAXINT : static_cast<gint>(value);
}
