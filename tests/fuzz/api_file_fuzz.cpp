// The API file reader and the completion lists and call tips built from it, on
// arbitrary files and typed words.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "completion_lists.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string word = in.text();
  const std::string file = in.rest();
  FILE *f = file.empty() ? fopen("/dev/null", "r") : fmemopen(const_cast<char *>(file.data()), file.size(), "r");
  if (!f) std::abort();
  const auto lines = api_read_lines(f);
  fclose(f);
  for (const std::string &line : lines) api_split_fields(line);
  if (auto list = php_completion_list(lines, word)) {
    size_t names = 0;
    for (char c : *list) names += c == ' ';
    if (names == 0 || list->back() != ' ') std::abort();
  }
  api_call_tip(lines, word);
  return 0;
}
