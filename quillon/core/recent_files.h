// The list of the twenty most recently opened or saved files, kept in the
// configuration store under "Quillon/recent/0" (the most recent) to
// "Quillon/recent/19". "NOTFOUND" marks an empty entry.
#ifndef QUILLON_RECENT_FILES_H
#define QUILLON_RECENT_FILES_H

#include <string>

inline constexpr int RECENT_FILES_COUNT = 20;
inline constexpr const char *RECENT_FILES_EMPTY = "NOTFOUND";

// The value of entry `number` (0..19), "NOTFOUND" when it is empty.
std::string recent_files_get(int number);

// Moves `name` to entry 0: the entries above its old position (or all of them,
// dropping the oldest, when it was not in the list) move down by one. Changes the
// store's cache only; the caller syncs.
void recent_files_add(const char *name);

#endif
