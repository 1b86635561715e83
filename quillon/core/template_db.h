// Code templates without a display: the table of named templates, its file
// ~/.quillon/templates.txt, and the conversions between the text a user edits and
// the stored form.
//
// Stored form: inside a stored text a line break is the two characters "\n", a tab
// is "\t", and "|" marks where the caret goes after an expansion; every other
// character, also a backslash followed by anything else, stands for itself. A
// stored text ends with one real line break.
//
// The file holds one template per line: the name, a tab, the stored text (whose
// final line break ends the line).
#ifndef QUILLON_TEMPLATE_DB_H
#define QUILLON_TEMPLATE_DB_H

#include <glib.h>

#include <cstdio>
#include <string>
#include <vector>

// The table: name -> stored text, both owned strings; NULL before template_db_open
// and after template_db_close. Names are exact, case-sensitive byte strings.
extern GHashTable *templates;
// Set by every add, replace or delete: the file is rewritten at exit only then.
extern gboolean templates_updated;

// Longest text the conversions and the expansion copy, and how much of it they walk.
constexpr size_t TEMPLATE_COPY_LIMIT = 16383;
constexpr size_t TEMPLATE_WALK_LIMIT = 16380;
// Lines of the file are read in pieces of at most this many bytes (with the
// terminating null); a longer line counts as several lines.
constexpr size_t TEMPLATE_LINE_BUFFER = 16384;

// Creates the table and reads the file. A file that cannot be opened is created with
// the default templates and read back; when that fails too, prints
// "CANNOT Create templates file: <path>" and leaves the table empty.
void template_db_open();
// Writes the file when a template changed, then frees the table.
void template_db_close();
// Writes every template to the file through a temporary file beside it that is
// renamed into place, so that a failed write keeps the old file whole. On failure
// prints "CANNOT Create templates file: <path>" and returns FALSE.
gboolean template_db_save();

// Home folder followed by "/.quillon/templates.txt".
std::string template_get_filename();

// The stored text of a name, or NULL. The table keeps the string.
const gchar *template_find(const gchar *name);
// Stores copies of name and text, replacing a template of the same name.
void template_replace(const gchar *name, const gchar *text);
// Removes the template of that name when there is one; NULL does nothing.
void template_delete(const gchar *name);

// The user's text as stored form: escapes line breaks and tabs of at most its first
// 16,380 bytes and appends one real line break. A new string for the caller.
gchar *template_convert_to_template(const gchar *text);
// A stored text as the user's text: unescapes at most its first 16,380 bytes. A new
// string for the caller.
gchar *template_convert_to_display(const gchar *stored);

// What an expansion inserts, one step at a time, walked from a stored text with the
// same limits as the conversions.
struct TemplateStep {
  enum Kind { Character, LineBreak, Tab, CaretMark } kind;
  char character;  // for Character: the byte to insert unchanged
};
std::vector<TemplateStep> template_steps(const gchar *stored);

// Why a name cannot be a template name, or NULL when it can. A name must not be
// empty and must not hold a tab or a line break: the file could not hold it. The
// text is untranslated (marked for translation); pass it through _() to show it.
const char *template_name_problem(const gchar *name);

// The default templates in the order a new file holds them: name, stored text
// without its final line break.
struct TemplateDefault {
  const char *name;
  const char *text;
};
extern const TemplateDefault template_defaults[7];

// Reads one file's lines into the table (used by template_db_open); lines without a
// tab are skipped and a repeated name replaces the earlier template.
void template_read_lines(FILE *file);

#endif
