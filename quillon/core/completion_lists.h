// The words offered while typing: the PHP function descriptions read from the API
// file, the lists built from them and from the CSS and SQL word tables, and the
// call-tip text of a function. Nothing here needs a display.
//
// An API file has one function per line: name|return type|parameter list|description.
#ifndef QUILLON_COMPLETION_LISTS_H
#define QUILLON_COMPLETION_LISTS_H

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The most names a PHP completion list holds.
constexpr size_t kPhpCompletionLimit = 50;

// Reads the lines of an API file in file order. Each line is read into a buffer of
// 16384 bytes, so a longer line arrives as several entries, and each entry loses
// its last character (normally the line feed; a last line without one loses its
// final character).
std::vector<std::string> api_read_lines(std::FILE *file);

// The four fields of an API line. Runs of "|" count as one separator and empty
// fields are skipped, so an empty field shifts the later ones left; fields that are
// missing are empty.
struct ApiFields {
  std::string_view name, return_type, parameters, description;
};
ApiFields api_split_fields(std::string_view line);

// True when `name` begins with `word`, ASCII case ignored.
bool starts_with_ignoring_case(std::string_view name, std::string_view word);

// The PHP completion list for `word`: the names of the API lines that begin with it
// (every name for an empty word), in file order, at most kPhpCompletionLimit of
// them, each followed by one space. Lines without a name never qualify. None when
// no name qualifies.
std::optional<std::string> php_completion_list(const std::vector<std::string> &api_lines,
                                               std::string_view word);

// The entries of a null-terminated word table that begin with `word`, in table
// order, each followed by one space; every entry for an empty word. None when no
// entry qualifies.
std::optional<std::string> table_completion_list(const char *const *table, std::string_view word);

// The call tip for `word`: of the first API line whose name begins with it (the
// first line with a name for an empty word), "return-type name parameters" and the
// description on a second line. None when no line qualifies.
std::optional<std::string> api_call_tip(const std::vector<std::string> &api_lines,
                                        std::string_view word);

// Where the API file is looked for, in order: $QUILLON_API_FILE when set, the two
// fixed paths, this build's installed data folder, the build tree's data folder.
std::vector<std::string> api_file_candidates();

#endif
