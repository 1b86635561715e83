// The table from handler keys of the menu data to the functions that run them.
#pragma once

#include <gtk/gtk.h>

using MenuHandler = void (*)(GtkMenuItem *item, gpointer data);

// The handler of a key, or null when no module provides it (its entry is insensitive).
MenuHandler menu_handler_find(const char *key);
