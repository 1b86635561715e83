// Formatting and parsing of wordentry's answer lines.
#include "wordentry_output.h"

#include <cstdlib>
#include <cstring>

// Turns an answer into labelled lines and parses captured output back into a record. Nothing is
// escaped, so the caller must keep line breaks out of the word and annotation.
std::string wordentry_format_result(const std::string &word, const std::string &annotation,
                                    int type) {
  return "Result: " + word + "\nAnnotation: " + annotation + "\nType: " + std::to_string(type) +
         "\n";
}

namespace {

bool strip_prefix(const std::string &line, const char *prefix, std::string *rest) {
  const size_t n = std::strlen(prefix);
  if (line.compare(0, n, prefix) != 0)
    return false;
  *rest = line.substr(n);
  return true;
}

}  // namespace

std::optional<WordEntryResult> renga_aux_parse_wordentry_output(const std::string &output) {
  std::optional<std::string> word, annotation, type;
  // Counts repeats too: a second "Result: " line makes it 4, and the answer is refused.
  int recognised = 0;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos)
      end = output.size();
    const std::string line = output.substr(start, end - start);
    // A cancelled answer passes this test, because its first line still holds the label "Result:
    // ".
    if (line.empty())
      break;
    std::string rest;
    if (strip_prefix(line, "Result: ", &rest)) {
      word = rest;
      ++recognised;
    } else if (strip_prefix(line, "Annotation: ", &rest)) {
      annotation = rest;
      ++recognised;
    } else if (strip_prefix(line, "Type: ", &rest)) {
      type = rest;
      ++recognised;
    }
    // Without a final newline, end is the output's size, so start passes it and the loop stops.
    start = end + 1;
  }
  if (recognised != 3 || !word || !annotation || !type)
    return std::nullopt;
  WordEntryResult r;
  r.word = *word;
  r.annotation = *annotation;
  r.type = std::atoi(type->c_str());
  return r;
}
