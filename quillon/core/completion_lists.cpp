// The API file reader, the completion-list builders and the call-tip lookup.
#include "completion_lists.h"

#include <glib.h>

#include <cstring>

#include "data_folders.h"

namespace {

// The buffer one API line is read into, terminating null included.
constexpr int kApiLineBuffer = 16384;

// Every entry, the last included, ends in a space, so a list with even one entry is never an empty
// string.
void append_entry(std::string &list, std::string_view entry) {
  list.append(entry);
  list += ' ';
}

}  // namespace

// A null file gives no lines. The stream is read from its current position to the end and is not
// closed here.
std::vector<std::string> api_read_lines(std::FILE *file) {
  std::vector<std::string> lines;
  if (!file) return lines;
  char buffer[kApiLineBuffer];
  while (std::fgets(buffer, sizeof buffer, file)) {
    size_t length = std::strlen(buffer);
    // strlen gives 0 when the piece begins with a zero byte; without the test the unsigned length
    // would wrap round to a huge value.
    if (length > 0) --length;
    lines.emplace_back(buffer, length);
  }
  return lines;
}

// The fields are views into the caller's line, so they are valid only while its characters are.
// For example, "f||int|(x)|a|b" gives "f", "int", "(x)" and "a"; what follows the fourth field is
// dropped.
ApiFields api_split_fields(std::string_view line) {
  std::string_view fields[4];
  size_t count = 0;
  size_t at = 0;
  while (count < 4) {
    while (at < line.size() && line[at] == '|') ++at;
    if (at >= line.size()) break;
    size_t end = line.find('|', at);
    if (end == std::string_view::npos) end = line.size();
    fields[count++] = line.substr(at, end - at);
    // This leaves the position on the separator or at the end of the line; the skip at the top of
    // the loop then passes the whole run of "|".
    at = end;
  }
  return ApiFields{fields[0], fields[1], fields[2], fields[3]};
}

bool starts_with_ignoring_case(std::string_view name, std::string_view word) {
  // Keeps name[i] within the name in the loop below.
  if (word.size() > name.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (g_ascii_tolower(name[i]) != g_ascii_tolower(word[i])) return false;
  return true;
}

std::optional<std::string> php_completion_list(const std::vector<std::string> &api_lines,
                                               std::string_view word) {
  std::string list;
  size_t count = 0;
  for (const std::string &line : api_lines) {
    const std::string_view name = api_split_fields(line).name;
    if (name.empty() || !starts_with_ignoring_case(name, word)) continue;
    append_entry(list, name);
    // Counted after the append, so the entry that reaches the limit is still in the list.
    if (++count == kPhpCompletionLimit) break;
  }
  if (count == 0) return std::nullopt;
  return list;
}

std::optional<std::string> table_completion_list(const char *const *table, std::string_view word) {
  std::string list;
  for (const char *const *entry = table; *entry; ++entry)
    if (starts_with_ignoring_case(*entry, word)) append_entry(list, *entry);
  // An empty list means no match, because append_entry adds at least a space.
  if (list.empty()) return std::nullopt;
  return list;
}

std::optional<std::string> api_call_tip(const std::vector<std::string> &api_lines,
                                        std::string_view word) {
  for (const std::string &line : api_lines) {
    const ApiFields f = api_split_fields(line);
    if (f.name.empty() || !starts_with_ignoring_case(f.name, word)) continue;
    std::string tip;
    // The fields together are no longer than the line, and two spaces and a line feed are added,
    // so the text fits without growing again.
    tip.reserve(line.size() + 4);
    tip.append(f.return_type).append(" ").append(f.name).append(" ").append(f.parameters);
    tip.append("\n").append(f.description);
    return tip;
  }
  return std::nullopt;
}

std::vector<std::string> api_file_candidates() {
  std::vector<std::string> paths;
  const char *override_path = g_getenv("QUILLON_API_FILE");
  // A variable set to an empty string counts as unset. No path is tested for existence here.
  if (override_path && *override_path) paths.emplace_back(override_path);
  paths.emplace_back("/usr/share/quillon/php-quillon.api");
  paths.emplace_back("/usr/local/share/quillon/php-quillon.api");
  for (const std::string &data : quillon_data_folders()) paths.push_back(data + "/php-quillon.api");
  return paths;
}
