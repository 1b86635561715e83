// The three answer lines that wordentry prints and dictbridge reads back.
#pragma once

#include <optional>
#include <string>

// What the user answered in the word entry window.
struct WordEntryResult {
  std::string word;        // in the locale's code set; empty when cancelled
  std::string annotation;  // always empty from wordentry
  int type = 0;            // 0 a word was entered, 1 cancelled
};

// Formats the answer exactly as wordentry prints it:
// "Result: %s\n" "Annotation: %s\n" "Type: %d\n".
std::string wordentry_format_result(const std::string &word, const std::string &annotation,
                                    int type);

// Reads wordentry's standard output. Lines are examined from the first up to the
// first empty line; "Result: ", "Annotation: " and "Type: " lines are recognised and
// other lines skipped. The answer counts only when exactly three lines were
// recognised, one of each kind.
std::optional<WordEntryResult> renga_aux_parse_wordentry_output(const std::string &output);
