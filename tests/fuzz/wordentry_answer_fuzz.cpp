// The reader of wordentry's answer lines on arbitrary output, and on the lines the
// formatter writes: a formatted answer reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "wordentry_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  renga_aux_parse_wordentry_output(std::string(reinterpret_cast<const char *>(data), size));
  FuzzInput in(data, size);
  const std::string word = in.text();
  const int type = in.range(0, 1);
  if (word.find_first_of("\r\n") == std::string::npos) {
    const auto back = renga_aux_parse_wordentry_output(wordentry_format_result(word, "", type));
    if (!back || back->word != word || back->type != type) std::abort();
  }
  return 0;
}
