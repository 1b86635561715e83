// The session file: the tabs that were open when the editor last quit, one line per
// tab in tab order. A line is the tab's full name, or "phphelp:" and the topic for a
// help tab; the line of the tab that was current begins with "*". Untitled tabs have
// no line. Every line ends with a line feed.
#ifndef QUILLON_SESSION_FILE_H
#define QUILLON_SESSION_FILE_H

#include <string>
#include <vector>

// The text that marks a help tab's line.
inline constexpr const char *SESSION_HELP_PREFIX = "phphelp:";
// Lines are read through a buffer of this many bytes: a longer line comes back in
// pieces, each piece taken as a line of its own.
inline constexpr int SESSION_LINE_BUFFER = 16384;

struct SessionEntry {
  std::string text;      // the full name, or the help topic
  bool help = false;     // a help tab: `text` is its topic
  bool current = false;  // the tab that was current
};

// ~/.quillon/session
std::string session_file_path();

// The lines of the file for `entries`, in order. An entry whose text holds a line
// feed cannot be stored (it would come back as two names): it is left out and its
// text added to `refused` when that is given.
std::string session_file_format(const std::vector<SessionEntry> &entries,
                                std::vector<std::string> *refused = nullptr);

// Writes the file through a temporary file beside it that is renamed
// into place, so that a crash or a full disk leaves either the old file or the whole
// new one. Returns false with the reason in `error` when it could not be written.
bool session_file_write(const std::string &path, const std::vector<SessionEntry> &entries,
                        std::string *error = nullptr,
                        std::vector<std::string> *refused = nullptr);

// One line as read (a line feed, and anything after it, is dropped): a leading "*"
// marks the current tab; only a line that then begins with "phphelp:" is a help
// line. Returns false for a line that names nothing (empty, or a lone "*").
bool session_parse_line(const std::string &line, SessionEntry *entry);

enum class SessionReadResult { missing, unreadable, read };
// Reads the entries of the file at `path` (the file is left in place); a file that
// fails part-way is unreadable, the entries read up to there are kept.
SessionReadResult session_file_read(const std::string &path, std::vector<SessionEntry> *entries);

#endif
