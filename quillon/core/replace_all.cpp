// Find and replace without a display (see the header).
#include "replace_all.h"

gint find_search_flags(gboolean whole_word, gboolean ignore_case, gboolean regexp) {
  gint flags = 0;
  if (whole_word) flags |= SEARCH_WHOLEWORD;
  if (!ignore_case) flags |= SEARCH_MATCHCASE;
  if (regexp) flags |= SEARCH_REGEXP;
  return flags;
}

ReplaceAllRestart replace_all_restart_rule(gint flags, const std::string &search) {
  ReplaceAllRestart rule;
  if (flags & SEARCH_REGEXP) {
    rule.from_line_start = TRUE;
    return rule;
  }
  const gint bytes = static_cast<gint>(search.size());
  if (flags & SEARCH_MATCHCASE) {
    rule.bytes_back = bytes;
    return rule;
  }
  // Ignoring the case, every document character of a match stands for at least one
  // byte of the folded search text, and takes at most four bytes itself. An ASCII
  // text folds to as many bytes; other characters fold to at most a few characters
  // each, which six times the bytes covers.
  bool ascii = true;
  for (unsigned char c : search) ascii = ascii && c < 0x80;
  rule.bytes_back = 4 * (ascii ? bytes : 6 * bytes);
  return rule;
}

gint replace_all_run(const ReplaceAllDocument &document, gint length) {
  gint count = 0;
  gint match_end = 0;
  gint match = document.find(0, length, &match_end);
  gint last = -1;  // where the previous replacement began
  while (match >= 0 && match != last) {
    last = match;
    ++count;
    document.replace(match, match_end);
    match = document.find(document.restart(match), length, &match_end);
  }
  return count;
}
