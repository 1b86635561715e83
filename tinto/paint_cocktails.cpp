// bat_exec: a cocktail is a list of filter names, each run as a complete filter
// cycle (with its own status texts, selection handling and modified mark).
#include "paint_cocktails.h"

#include <glib/gi18n.h>

#include "app.h"
#include "filters.h"
#include "paint_recipes.h"

namespace {

void status(const char *format, const char *name) {
  gchar *text = g_strdup_printf(format, name);
  put_string_to_appbar(text);
  g_free(text);
}

}  // namespace

void bat_exec(GtkMenuItem *item, const char *name) {
  const Cocktail *cocktail = cocktail_find(name);
  if (!cocktail) {
    g_warning("bat_exec: FALIED(Internal error): %s", name);
    status(_("%s: FAILED(Internal error)"), name);
  } else {
    for (size_t i = 0; i < cocktail->count; i++) {
      filter_exec(item, cocktail->steps[i].filter);
      show_progress(get_pbuf(), cocktail->steps[i].progress);
    }
  }
  show_progress(get_pbuf(), 0.0);
  tinto_view_shown();
  status(_("%s: DONE"), name);
}
