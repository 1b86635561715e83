// Reading and writing the session file (see the header for its form).
#include "session_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

std::string session_file_path() {
  g_autofree gchar *path = g_build_filename(g_get_home_dir(), ".quillon", "session", nullptr);
  return path;
}

std::string session_file_format(const std::vector<SessionEntry> &entries,
                                std::vector<std::string> *refused) {
  std::string text;
  for (const SessionEntry &entry : entries) {
    if (entry.text.find('\n') != std::string::npos) {
      if (refused) refused->push_back(entry.text);
      continue;
    }
    // The star goes before the help prefix because session_parse_line strips them in that order: a
    // current help tab on "strlen" is stored as "*phphelp:strlen".
    if (entry.current) text += '*';
    if (entry.help) text += SESSION_HELP_PREFIX;
    text += entry.text;
    text += '\n';
  }
  return text;
}

bool session_file_write(const std::string &path, const std::vector<SessionEntry> &entries,
                        std::string *error, std::vector<std::string> *refused) {
  const std::string text = session_file_format(entries, refused);
  g_autoptr(GError) failure = nullptr;
  if (g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                               G_FILE_SET_CONTENTS_CONSISTENT, 0666, &failure))
    return true;
  // The message is copied because `failure` is freed on return.
  if (error) *error = failure->message;
  return false;
}

bool session_parse_line(const std::string &line, SessionEntry *entry) {
  std::string text = line.substr(0, line.find('\n'));
  entry->current = !text.empty() && text[0] == '*';
  if (entry->current) text.erase(0, 1);
  const size_t prefix_length = strlen(SESSION_HELP_PREFIX);
  // compare() clamps to the text's length, so a line shorter than the prefix simply does not
  // match.
  entry->help = text.compare(0, prefix_length, SESSION_HELP_PREFIX) == 0;
  if (entry->help) text.erase(0, prefix_length);
  entry->text = text;
  // A bare "phphelp:" still counts, as a help tab with an empty topic.
  return entry->help || !entry->text.empty();
}

SessionReadResult session_file_read(const std::string &path, std::vector<SessionEntry> *entries) {
  FILE *file = g_fopen(path.c_str(), "rb");
  // errno must be read before any other call can change it.
  if (!file)
    return errno == ENOENT ? SessionReadResult::missing : SessionReadResult::unreadable;
  char buffer[SESSION_LINE_BUFFER];
  // fgets takes at most 16383 bytes at a time; a name of exactly that length leaves a lone line
  // feed for the next piece, which session_parse_line rejects as empty.
  while (fgets(buffer, sizeof buffer, file)) {
    SessionEntry entry;
    if (session_parse_line(buffer, &entry)) entries->push_back(entry);
  }
  // fgets returns null both at the end and on an error; only ferror, asked before fclose, tells
  // them apart.
  const bool failed = ferror(file) != 0;
  fclose(file);
  return failed ? SessionReadResult::unreadable : SessionReadResult::read;
}
