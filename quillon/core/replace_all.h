// Find and replace without a display: the search flags of the two windows, and the
// Replace All loop. Replace All behaves as if it searched the text from its start
// again after every replacement (stopping when a match comes up where the previous
// replacement began), but it only searches again from a little before the previous
// replacement, which gives the same match at linear rather than quadratic cost.
#ifndef QUILLON_CORE_REPLACE_ALL_H
#define QUILLON_CORE_REPLACE_ALL_H

#include <glib.h>

#include <functional>
#include <string>

// The editing component's search flags.
enum {
  SEARCH_WHOLEWORD = 2,
  SEARCH_MATCHCASE = 4,
  SEARCH_REGEXP = 0x200000
};

// The flags of the windows' options: "Whole word", "Ignore case while searching",
// "RegExp" (otherwise "String").
gint find_search_flags(gboolean whole_word, gboolean ignore_case, gboolean regexp);

// Where a search must begin after a replacement at `position` so that it finds the
// first match of the whole text. Text before the replacement is unchanged and held no
// match, so only a match that reaches the replaced text (or, with "Whole word", the
// character after it) can be new there.
struct ReplaceAllRestart {
  // Regular expressions match within one line, but a match may run from anywhere in
  // it: the search begins again at the start of the replacement's line.
  gboolean from_line_start = FALSE;
  // Plain texts: a match spans at most this many bytes of the document (more than
  // the search text's own bytes when the case is ignored, since a character and its
  // case-folded form may differ in length). A restart inside a character is moved on
  // to the next character by the search, and no match can begin before it.
  gint bytes_back = 0;
};
ReplaceAllRestart replace_all_restart_rule(gint flags, const std::string &search);

// What the Replace All loop needs of the document.
struct ReplaceAllDocument {
  // The first match in start..end: its start or -1, its end into *match_end.
  std::function<gint(gint start, gint end, gint *match_end)> find;
  // Replaces start..end with the replacement text.
  std::function<void(gint start, gint end)> replace;
  // The position a search begins at after a replacement at the given position
  // (replace_all_restart_rule applied to the document).
  std::function<gint(gint position)> restart;
};

// Replaces every match within 0..length (the length before any replacement) until
// there is none or one starts where the previous replacement began. Returns the
// number of replacements.
gint replace_all_run(const ReplaceAllDocument &document, gint length);

#endif
