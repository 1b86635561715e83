// The per-user configuration store: a cache of INI-style files in ~/.gnome2/ with
// reads that carry their default in the key path and writes that reach the disk at
// the next sync.
#include "config_store.h"

#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// One line of a section: a key=value entry, or a comment or blank line kept as it was.
struct ConfigLine {
  bool is_entry;
  std::string key;
  std::string value;  // the value of an entry, or the whole text of another line
};

struct ConfigSection {
  std::string name;  // empty for lines before the first section header
  std::vector<ConfigLine> lines;
};

struct ConfigFile {
  std::vector<ConfigSection> sections;
  bool dirty = false;
  // Why an existing file could not be read, or empty. Such a file is never replaced:
  // the cache holds only what was set since, and writing it would lose the rest.
  std::string read_error;
};

// The loaded files by application word.
std::map<std::string, ConfigFile> &config_cache() {
  static std::map<std::string, ConfigFile> cache;
  return cache;
}

// A key path split into its parts: "App/section/key=default".
struct ConfigPath {
  std::string app;
  std::string section;
  std::string key;
  bool has_default = false;
  std::string default_value;
  bool valid = false;
};

ConfigPath config_parse_path(const char *path, bool want_key) {
  ConfigPath parsed;
  if (path == nullptr) return parsed;
  std::string text(path);
  const size_t equals = text.find('=');
  if (equals != std::string::npos) {
    parsed.has_default = true;
    parsed.default_value = text.substr(equals + 1);
    text.erase(equals);
  }
  const size_t first = text.find('/');
  if (first == std::string::npos || first == 0) return parsed;
  parsed.app = text.substr(0, first);
  const std::string rest = text.substr(first + 1);
  if (!want_key) {
    parsed.section = rest;
    parsed.valid = !rest.empty() && rest.find('/') == std::string::npos;
    return parsed;
  }
  const size_t second = rest.find('/');
  if (second == std::string::npos || second == 0 || second + 1 == rest.size()) return parsed;
  parsed.section = rest.substr(0, second);
  parsed.key = rest.substr(second + 1);
  parsed.valid = true;
  return parsed;
}

std::string trim(const std::string &text) {
  const char *spaces = " \t\r";
  const size_t begin = text.find_first_not_of(spaces);
  if (begin == std::string::npos) return std::string();
  const size_t end = text.find_last_not_of(spaces);
  return text.substr(begin, end - begin + 1);
}

// Parses the text of a file. Lines that are not a section header, an entry, a
// comment or blank (for instance the torn last line of an interrupted write) are
// dropped.
void config_parse_text(const std::string &text, ConfigFile &file) {
  file.sections.push_back(ConfigSection{});
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();

    const std::string trimmed = trim(line);
    if (trimmed.empty() || trimmed[0] == '#' || trimmed[0] == ';') {
      file.sections.back().lines.push_back(ConfigLine{false, std::string(), line});
      continue;
    }
    if (trimmed[0] == '[') {
      if (trimmed.back() == ']' && trimmed.size() > 2) {
        file.sections.push_back(ConfigSection{trimmed.substr(1, trimmed.size() - 2), {}});
      }
      continue;
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trim(line.substr(0, equals));
    if (key.empty()) continue;
    file.sections.back().lines.push_back(ConfigLine{true, key, line.substr(equals + 1)});
  }
}

ConfigFile &config_file(const std::string &app) {
  auto &cache = config_cache();
  auto found = cache.find(app);
  if (found != cache.end()) return found->second;
  ConfigFile &file = cache[app];
  gchar *contents = nullptr;
  gsize length = 0;
  GError *error = nullptr;
  if (g_file_get_contents(config_file_path(app.c_str()).c_str(), &contents, &length, &error)) {
    config_parse_text(std::string(contents, length), file);
    g_free(contents);
  } else {
    // A missing file is a first run; any other failure leaves a file we must keep.
    if (!g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT)) file.read_error = error->message;
    g_error_free(error);
    file.sections.push_back(ConfigSection{});
  }
  return file;
}

ConfigSection *config_find_section(ConfigFile &file, const std::string &name) {
  for (ConfigSection &section : file.sections) {
    if (section.name == name) return &section;
  }
  return nullptr;
}

// The stored text of a key, or nullptr when the file has no such key.
const std::string *config_lookup(const ConfigPath &path) {
  if (!path.valid) return nullptr;
  ConfigSection *section = config_find_section(config_file(path.app), path.section);
  if (section == nullptr) return nullptr;
  for (const ConfigLine &line : section->lines) {
    if (line.is_entry && line.key == path.key) return &line.value;
  }
  return nullptr;
}

void config_store(const char *path_text, const std::string &value) {
  const ConfigPath path = config_parse_path(path_text, true);
  if (!path.valid) return;
  ConfigFile &file = config_file(path.app);
  ConfigSection *section = config_find_section(file, path.section);
  if (section == nullptr) {
    file.sections.push_back(ConfigSection{path.section, {}});
    section = &file.sections.back();
  }
  for (ConfigLine &line : section->lines) {
    if (line.is_entry && line.key == path.key) {
      // Rewriting a value unchanged leaves the file clean, so that handlers that
      // store on every size allocation do not rewrite the file each time.
      if (line.value != value) {
        line.value = value;
        file.dirty = true;
      }
      return;
    }
  }
  file.dirty = true;
  // New keys go after the section's last entry, before trailing blank lines.
  auto position = section->lines.end();
  while (position != section->lines.begin() && !(position - 1)->is_entry) --position;
  section->lines.insert(position, ConfigLine{true, path.key, value});
}

bool parse_int(const std::string &text, gint *value) {
  const std::string trimmed = trim(text);
  if (trimmed.empty()) return false;
  errno = 0;
  char *end = nullptr;
  const long number = std::strtol(trimmed.c_str(), &end, 10);
  if (end == trimmed.c_str() || *end != '\0' || errno == ERANGE || number < G_MININT32 ||
      number > G_MAXINT32) {
    return false;
  }
  *value = static_cast<gint>(number);
  return true;
}

bool parse_bool(const std::string &text, gboolean *value) {
  const std::string trimmed = trim(text);
  if (g_ascii_strcasecmp(trimmed.c_str(), "true") == 0 ||
      g_ascii_strcasecmp(trimmed.c_str(), "yes") == 0) {
    *value = TRUE;
    return true;
  }
  if (g_ascii_strcasecmp(trimmed.c_str(), "false") == 0 ||
      g_ascii_strcasecmp(trimmed.c_str(), "no") == 0) {
    *value = FALSE;
    return true;
  }
  gint number = 0;
  if (!parse_int(trimmed, &number)) return false;
  *value = number != 0;
  return true;
}

void set_flag(gboolean *flag, gboolean value) {
  if (flag != nullptr) *flag = value;
}

std::string config_render(const ConfigFile &file) {
  std::string text;
  for (const ConfigSection &section : file.sections) {
    if (!section.name.empty()) {
      text += '[';
      text += section.name;
      text += "]\n";
    } else if (section.lines.empty()) {
      continue;
    }
    for (const ConfigLine &line : section.lines) {
      if (line.is_entry) {
        text += line.key;
        text += '=';
      }
      text += line.value;
      text += '\n';
    }
  }
  return text;
}

// Writes one file through a temporary file beside it that is renamed into place.
bool config_write(const std::string &app, const ConfigFile &file) {
  const std::string path = config_file_path(app.c_str());
  if (!file.read_error.empty()) {
    g_print("ERROR: could not save the settings: the file could not be read, so it is kept as "
            "it is: %s\n",
            file.read_error.c_str());
    return false;
  }
  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  if (g_mkdir_with_parents(folder, 0700) != 0) {
    g_print("ERROR: could not save the settings: cannot create the folder %s: %s\n", folder,
            g_strerror(errno));
    return false;
  }
  int mode = 0600;
  GStatBuf status;
  if (g_stat(path.c_str(), &status) == 0) mode = status.st_mode & 07777;

  const std::string text = config_render(file);
  GError *error = nullptr;
  if (!g_file_set_contents_full(
          path.c_str(), text.data(), static_cast<gssize>(text.size()),
          static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                             G_FILE_SET_CONTENTS_DURABLE),
          mode, &error)) {
    g_print("ERROR: could not save the settings: %s\n", error->message);
    g_error_free(error);
    return false;
  }
  return true;
}

}  // namespace

std::string config_file_path(const char *app) {
  g_autofree gchar *path = g_build_filename(g_get_home_dir(), ".gnome2", app, nullptr);
  return path;
}

gint config_get_int(const char *path_text, gboolean *was_default) {
  const ConfigPath path = config_parse_path(path_text, true);
  const std::string *stored = config_lookup(path);
  gint value = 0;
  if (stored != nullptr && parse_int(*stored, &value)) {
    set_flag(was_default, FALSE);
    return value;
  }
  set_flag(was_default, TRUE);
  if (!path.has_default || !parse_int(path.default_value, &value)) value = 0;
  return value;
}

gint config_get_int_in_range(const char *path_text, gint min, gint max, gboolean *was_default) {
  const ConfigPath path = config_parse_path(path_text, true);
  const std::string *stored = config_lookup(path);
  gint value = 0;
  if (stored != nullptr && parse_int(*stored, &value) && value >= min && value <= max) {
    set_flag(was_default, FALSE);
    return value;
  }
  set_flag(was_default, TRUE);
  if (!path.has_default || !parse_int(path.default_value, &value)) value = 0;
  return value;
}

gboolean config_get_bool(const char *path_text, gboolean *was_default) {
  const ConfigPath path = config_parse_path(path_text, true);
  const std::string *stored = config_lookup(path);
  gboolean value = FALSE;
  if (stored != nullptr && parse_bool(*stored, &value)) {
    set_flag(was_default, FALSE);
    return value;
  }
  set_flag(was_default, TRUE);
  if (!path.has_default || !parse_bool(path.default_value, &value)) value = FALSE;
  return value;
}

gchar *config_get_string(const char *path_text, gboolean *was_default) {
  const ConfigPath path = config_parse_path(path_text, true);
  const std::string *stored = config_lookup(path);
  if (stored != nullptr) {
    set_flag(was_default, FALSE);
    return g_strdup(stored->c_str());
  }
  set_flag(was_default, TRUE);
  return path.has_default ? g_strdup(path.default_value.c_str()) : nullptr;
}

std::string config_get_std_string(const char *path, gboolean *was_default) {
  g_autofree gchar *value = config_get_string(path, was_default);
  return value != nullptr ? std::string(value) : std::string();
}

void config_set_int(const char *path, gint value) { config_store(path, std::to_string(value)); }

void config_set_bool(const char *path, gboolean value) {
  config_store(path, value ? "true" : "false");
}

void config_set_string(const char *path, const char *value) {
  // A value is one line of the file. A line break inside it (a file name can hold
  // one) would end the value and let the rest be read as further keys or sections,
  // so line breaks are stored as spaces.
  std::string line = value != nullptr ? value : "";
  for (char &c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  config_store(path, line);
}

void config_clean_key(const char *path_text) {
  const ConfigPath path = config_parse_path(path_text, true);
  if (!path.valid) return;
  ConfigFile &file = config_file(path.app);
  ConfigSection *section = config_find_section(file, path.section);
  if (section == nullptr) return;
  for (auto line = section->lines.begin(); line != section->lines.end(); ++line) {
    if (line->is_entry && line->key == path.key) {
      section->lines.erase(line);
      file.dirty = true;
      return;
    }
  }
}

void config_clean_section(const char *path_text) {
  const ConfigPath path = config_parse_path(path_text, false);
  if (!path.valid) return;
  ConfigFile &file = config_file(path.app);
  for (auto section = file.sections.begin(); section != file.sections.end(); ++section) {
    if (section->name == path.section) {
      file.sections.erase(section);
      file.dirty = true;
      return;
    }
  }
}

gboolean config_sync() {
  gboolean all_written = TRUE;
  for (auto &entry : config_cache()) {
    if (!entry.second.dirty) continue;
    if (config_write(entry.first, entry.second)) {
      entry.second.dirty = false;
    } else {
      all_written = FALSE;
    }
  }
  return all_written;
}

void config_drop_all() { config_cache().clear(); }
