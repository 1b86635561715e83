// Handler keys of the menu data and the functions behind them.
#include "menu_handlers.h"

#include <cstring>

#include "app.h"
#include "filters.h"

// ---- Headers of the other dispatchers and dialogs (arrangements, geometry,
// sorting, cocktails, textize) go here. ----
#include "arrange_exec.h"
#include "geometry_exec.h"
#include "paint_cocktails.h"
#include "sort_exec.h"
#include "textize_export.h"
// ---- end of the other headers ----

namespace {

// Gives the text keys carried by menu entries their functions, all in the one signature that the
// GTK "activate" signal calls. menu_handler_find scans a constant table and returns the function,
// which the menu builder connects with the entry's data string as user data. Dispatchers that take
// a `const char *` are wrapped, so that each one is called through its true type.
struct HandlerEntry {
  const char *key;
  MenuHandler handler;
};

// The cast gives back the type of the string that build_menu passed in as a gpointer.
void filter_exec_handler(GtkMenuItem *item, gpointer data) { filter_exec(item, static_cast<const char *>(data)); }
void view_zoom_handler(GtkMenuItem *item, gpointer data) { view_zoom(item, static_cast<const char *>(data)); }

// Keys must match the menu tree letter for letter: a misspelled one still compiles, but its entry
// comes up insensitive. The lambdas must stay without captures, or they no longer convert to a
// plain MenuHandler.
const HandlerEntry handlers[] = {
    {"on_open1_activate", on_open1_activate},
    {"on_save1_activate", on_save1_activate},
    {"on_save_as1_activate", on_save_as1_activate},
    {"on_revert1_activate", on_revert1_activate},
    {"on_exit1_activate", on_exit1_activate},
    {"on_shrink_wrap_activate", on_shrink_wrap_activate},
    {"on_screen_height_activate", on_screen_height_activate},
    {"view_zoom", view_zoom_handler},
    {"on_about1_activate", on_about1_activate},
    {"on_image_information_activate", on_image_information_activate},
    {"filter_exec", filter_exec_handler},
    // ---- the other dispatchers and dialogs: {"arrange_exec", arrange_exec}, ... ----
    {"arrange_exec", [](GtkMenuItem *item, gpointer data) { arrange_exec(item, static_cast<const char *>(data)); }},
    {"process_exec", [](GtkMenuItem *item, gpointer data) { process_exec(item, static_cast<const char *>(data)); }},
    {"sort_exec", [](GtkMenuItem *item, gpointer data) { sort_exec(item, static_cast<const char *>(data)); }},
    {"bat_exec", [](GtkMenuItem *item, gpointer data) { bat_exec(item, static_cast<const char *>(data)); }},
    {"save_another_type",
     [](GtkMenuItem *item, gpointer data) { save_another_type(item, static_cast<const char *>(data)); }},
    {"on_textize_activate", on_textize_activate},
    {"on_scale_image_factor_activate", on_scale_image_factor_activate},
    {"on_scale_image_size_activate", on_scale_image_size_activate},
    {"on_border_wooden_color_set_activate", on_border_wooden_color_set_activate},
    {"on_border_background_color_set_activate", on_border_background_color_set_activate},
    // ---- end of the other dispatchers and dialogs ----
};

}  // namespace

// The comparison is exact and case-sensitive, and the first match wins. A null key is answered
// before the loop because strcmp needs two real strings.
MenuHandler menu_handler_find(const char *key) {
  if (!key) return nullptr;
  for (const HandlerEntry &e : handlers)
    if (std::strcmp(e.key, key) == 0) return e.handler;
  return nullptr;
}
