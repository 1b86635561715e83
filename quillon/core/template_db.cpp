// The template table, its file and the two conversions of a template's text.
#include "template_db.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

GHashTable *templates = nullptr;
gboolean templates_updated = FALSE;

const TemplateDefault template_defaults[7] = {
    {"class", "class |\\n{\\n\\t\\n}"},
    {"for", "for (|; ; )\\n{\\n\\t\\n}"},
    {"function", "function |\\n{\\n\\t\\n}"},
    {"if", "if (|) {\\n\\t\\n}"},
    {"ife", "if (|) {\\n\\t\\n}\\nelse {\\n\\t\\n}"},
    {"switch", "switch(|) {\\n\\tcase ():;break;\\n\\tcase ():;break;\\n}"},
    {"while", "while (|)\\n{\\n\\t\\n}"},
};

namespace {

void print_cannot_create(const std::string &path) {
  printf("CANNOT Create templates file: %s\n", path.c_str());
  fflush(stdout);
}

void ensure_table() {
  if (templates == nullptr) templates = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
}

// How many leading bytes of `text` the conversions walk: at most the copy limit is
// taken and at most the walk limit of that is walked. A cut never splits a UTF-8
// sequence, so that the document never receives half a character.
size_t walked_length(const gchar *text) {
  const size_t length = strnlen(text, TEMPLATE_COPY_LIMIT);
  size_t walk = std::min(length, TEMPLATE_WALK_LIMIT);
  if (walk < length) {
    const auto continuation = [&](size_t i) {
      return (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    };
    size_t back = walk;
    while (back > 0 && walk - back < 3 && continuation(back)) --back;
    if (back != walk && !continuation(back)) walk = back;
  }
  return walk;
}

// One file line of a template: name, tab, stored text ending with its line break.
void append_line(std::string &out, const gchar *name, const gchar *text) {
  out += name;
  out += '\t';
  out += text;
  if (out.empty() || out.back() != '\n') out += '\n';
}

gboolean write_file(const std::string &path, const std::string &content) {
  g_autoptr(GError) error = nullptr;
  if (g_file_set_contents(path.c_str(), content.data(), static_cast<gssize>(content.size()),
                          &error))
    return TRUE;
  print_cannot_create(path);
  return FALSE;
}

}  // namespace

std::string template_get_filename() {
  return std::string(g_get_home_dir()) + "/.quillon/templates.txt";
}

const gchar *template_find(const gchar *name) {
  if (templates == nullptr || name == nullptr) return nullptr;
  return static_cast<const gchar *>(g_hash_table_lookup(templates, name));
}

void template_replace(const gchar *name, const gchar *text) {
  ensure_table();
  g_hash_table_replace(templates, g_strdup(name), g_strdup(text));
  templates_updated = TRUE;
}

void template_delete(const gchar *name) {
  if (templates == nullptr || name == nullptr) return;
  if (g_hash_table_remove(templates, name)) templates_updated = TRUE;
}

void template_read_lines(FILE *file) {
  ensure_table();
  char buffer[TEMPLATE_LINE_BUFFER];
  while (fgets(buffer, sizeof buffer, file)) {
    // Fields are separated by tabs; empty fields do not count.
    char *name = buffer + strspn(buffer, "\t");
    char *name_end = strchr(name, '\t');
    if (*name == '\0' || name_end == nullptr) continue;
    *name_end = '\0';
    char *text = name_end + 1;
    text += strspn(text, "\t");
    if (*text == '\0') continue;
    char *text_end = strchr(text, '\t');
    if (text_end) *text_end = '\0';
    // A text cut off by a further field or by the buffer gets its line break back,
    // so that every stored text, and every line written later, ends with one.
    std::string stored(text);
    if (stored.back() != '\n') stored += '\n';
    g_hash_table_replace(templates, g_strdup(name), g_strdup(stored.c_str()));
  }
}

void template_db_open() {
  ensure_table();
  const std::string path = template_get_filename();
  FILE *file = fopen(path.c_str(), "r");
  if (file == nullptr) {
    // Only a missing file is created; one that exists but cannot be read is not
    // replaced by the defaults.
    if (errno != ENOENT) {
      print_cannot_create(path);
      return;
    }
    std::string content;
    for (const TemplateDefault &entry : template_defaults) {
      append_line(content, entry.name, entry.text);
    }
    if (!write_file(path, content)) return;
    file = fopen(path.c_str(), "r");
    if (file == nullptr) {
      print_cannot_create(path);
      return;
    }
  }
  template_read_lines(file);
  fclose(file);
}

gboolean template_db_save() {
  std::vector<std::pair<const gchar *, const gchar *>> entries;
  if (templates) {
    GHashTableIter iter;
    gpointer key, value;
    g_hash_table_iter_init(&iter, templates);
    while (g_hash_table_iter_next(&iter, &key, &value))
      entries.emplace_back(static_cast<const gchar *>(key), static_cast<const gchar *>(value));
  }
  // Sorted by name, so that the file does not change order from one run to the next.
  std::sort(entries.begin(), entries.end(),
            [](const auto &a, const auto &b) { return strcmp(a.first, b.first) < 0; });
  std::string content;
  for (const auto &[name, text] : entries) append_line(content, name, text);
  return write_file(template_get_filename(), content);
}

void template_db_close() {
  if (templates == nullptr) return;
  if (templates_updated) template_db_save();
  g_hash_table_destroy(templates);
  templates = nullptr;
  templates_updated = FALSE;
}

gchar *template_convert_to_template(const gchar *text) {
  const size_t walk = walked_length(text);
  std::string stored;
  stored.reserve(walk + 1);
  for (size_t i = 0; i < walk; ++i) {
    switch (text[i]) {
      case '\n':
        stored += "\\n";
        break;
      case '\t':
        stored += "\\t";
        break;
      default:
        stored += text[i];
    }
  }
  stored += '\n';
  return g_strdup(stored.c_str());
}

std::vector<TemplateStep> template_steps(const gchar *stored) {
  const size_t length = strnlen(stored, TEMPLATE_COPY_LIMIT);
  const size_t walk = walked_length(stored);
  std::vector<TemplateStep> steps;
  steps.reserve(walk);
  for (size_t i = 0; i < walk; ++i) {
    const char c = stored[i];
    // An escape is recognised when its backslash is walked; the letter after it
    // comes from the copied text.
    const char next = i + 1 < length ? stored[i + 1] : '\0';
    if (c == '\\' && next == 'n') {
      steps.push_back({TemplateStep::LineBreak, '\n'});
      ++i;
    } else if (c == '\\' && next == 't') {
      steps.push_back({TemplateStep::Tab, '\t'});
      ++i;
    } else if (c == '|') {
      steps.push_back({TemplateStep::CaretMark, '|'});
    } else {
      steps.push_back({TemplateStep::Character, c});
    }
  }
  return steps;
}

gchar *template_convert_to_display(const gchar *stored) {
  std::string text;
  for (const TemplateStep &step : template_steps(stored)) text += step.character;
  return g_strdup(text.c_str());
}

const char *template_name_problem(const gchar *name) {
  if (name == nullptr || *name == '\0') return N_("A template needs a name.");
  if (strpbrk(name, "\t\r\n")) return N_("A template name cannot hold a tab or a line break.");
  return nullptr;
}
