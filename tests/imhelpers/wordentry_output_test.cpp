// wordentry's answer lines, as printed and as dictbridge reads them back.
#include "wordentry_output.h"

#include <gtest/gtest.h>

namespace {

// Pins both sides of wordentry's text answer: the formatter's exact bytes, and the parser's rules
// through a table of outputs. The last test feeds the formatter's text to the parser, so that the
// two cannot drift apart.
TEST(WordEntryOutput, PrintsTheThreeLines) {
  EXPECT_EQ(wordentry_format_result("\xb4\xc1\xbb\xfa", "", 0),
            "Result: \xb4\xc1\xbb\xfa\nAnnotation: \nType: 0\n");
  EXPECT_EQ(wordentry_format_result("", "", 1), "Result: \nAnnotation: \nType: 1\n");
}

struct ParseCase {
  const char *what;
  std::string output;
  bool accepted;
  std::string word, annotation;
  int type;
};

// By these rows an accepted output has each of the three lines exactly once before the first empty
// line, in whatever order; trailing spaces stay in the word, as "w  " shows.
TEST(WordEntryOutput, ParsesWhatDictbridgeAccepts) {
  const ParseCase cases[] = {
      {"a word", "Result: word\nAnnotation: \nType: 0\n", true, "word", "", 0},
      {"cancelled", "Result: \nAnnotation: \nType: 1\n", true, "", "", 1},
      {"any order, other lines skipped", "hello\nType: 0\nAnnotation: a b\nx\nResult: w  \n",
       true, "w  ", "a b", 0},
      {"no final line feed", "Result: w\nAnnotation: \nType: 0", true, "w", "", 0},
      {"lines after the empty line do not count", "Result: w\nAnnotation: \n\nType: 0\n", false,
       "", "", 0},
      {"empty output", "", false, "", "", 0},
      {"missing type", "Result: w\nAnnotation: \n", false, "", "", 0},
      {"repeated word, no annotation", "Result: w\nResult: v\nType: 0\n", false, "", "", 0},
      {"four recognised lines", "Result: w\nAnnotation: \nType: 0\nType: 1\n", false, "", "", 0},
      {"prefix without its space", "Result:w\nAnnotation: \nType: 0\n", false, "", "", 0},
  };
  for (const ParseCase &c : cases) {
    const auto r = renga_aux_parse_wordentry_output(c.output);
    // Ends the test on a mismatch, so past this point an empty result belongs to a row that
    // expects refusal.
    ASSERT_EQ(r.has_value(), c.accepted) << c.what;
    if (!r)
      continue;
    EXPECT_EQ(r->word, c.word) << c.what;
    EXPECT_EQ(r->annotation, c.annotation) << c.what;
    EXPECT_EQ(r->type, c.type) << c.what;
  }
}

TEST(WordEntryOutput, RoundTripsThroughTheParser) {
  // The colon and the space inside the word must survive: only the line's prefix is cut off.
  const auto r = renga_aux_parse_wordentry_output(wordentry_format_result("a:b c", "", 0));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->word, "a:b c");
}

}  // namespace
