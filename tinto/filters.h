// The Filter menu's dispatcher: runs a named filter on the picture or on the
// selected area of it, with progress and status texts.
#pragma once

#include <gtk/gtk.h>

// Runs the filter `name`; the menu item is ignored. Returns at once while another
// operation runs.
void filter_exec(GtkMenuItem *item, const char *name);
