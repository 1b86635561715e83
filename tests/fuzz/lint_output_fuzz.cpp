// The syntax check's readers on arbitrary interpreter output and settings: the rows,
// the line numbers their messages end with, and the lint command line.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "syntax_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string php_binary = in.text(), file = in.text();
  const auto argv = syntax_lint_argv(php_binary, file);
  // The file always travels as one element, whatever it holds.
  if (!argv.empty() && argv.back() != file) std::abort();
  for (const std::string &row : syntax_output_rows(in.rest())) {
    if (row.empty() || row.find_first_of("\r\n") != std::string::npos) std::abort();
    const std::string word = syntax_row_last_word(row);
    if (word.size() > row.size()) std::abort();
    syntax_row_has_space(row);
    if (syntax_line_number(word) < 0) std::abort();
  }
  return 0;
}
