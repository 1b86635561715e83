// The "Cocktail" sequences: several whole filter runs in a row.
#pragma once

#include <gtk/gtk.h>

// Runs the cocktail `name` ("Alice", "Becky", "Elly", "Flora"): each step a complete
// filter cycle, then the meter at the step's fraction.
void bat_exec(GtkMenuItem *item, const char *name);
