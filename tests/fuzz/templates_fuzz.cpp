// The template file reader and the conversions of stored texts on arbitrary bytes:
// the file is read into the table, and a user's text stored and shown again comes
// back as itself (within the length the conversions walk).
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "template_db.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const std::string text = in.text();
  const std::string file = in.rest();

  if (!templates) templates = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  g_hash_table_remove_all(templates);
  FILE *f = fmemopen(const_cast<char *>(file.data()), file.size(), "r");
  if (file.empty()) f = fopen("/dev/null", "r");
  if (!f) std::abort();
  template_read_lines(f);
  fclose(f);

  gchar *stored = template_convert_to_template(text.c_str());
  gchar *shown = template_convert_to_display(stored);
  template_steps(stored);
  // Texts short enough to be walked whole, and without the escapes' own characters,
  // come back as they were (the stored form's final line break may stay).
  if (text.size() < 8000 && text.find('\\') == std::string::npos && text.find('|') == std::string::npos &&
      std::string(shown).compare(0, text.size(), text) != 0)
    std::abort();
  g_free(shown);
  g_free(stored);
  template_name_problem(text.c_str());
  g_free(template_convert_to_display(text.c_str()));
  template_steps(text.c_str());
  return 0;
}
