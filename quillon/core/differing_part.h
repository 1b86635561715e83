// Path shortening for the window title and the class browser label: just enough
// of a name to tell it apart from a list of other names.
#ifndef QUILLON_DIFFERING_PART_H
#define QUILLON_DIFFERING_PART_H

#include <string>
#include <vector>

// Number of leading characters the directory parts of a and b have in common
// (their full length when equal); 0 when b has no directory ("."), or when the
// directories are empty or differ in their first character.
int get_longest_matching_length(const std::string &a, const std::string &b);

// `names` holds the current directory first, then the names to tell apart.
// With fewer than two entries the whole name is returned; otherwise the name from
// the smallest matching length against the entries after the first, without a
// leading "/" at that point.
std::string get_differing_part(const std::vector<std::string> &names, const std::string &name);

#endif
