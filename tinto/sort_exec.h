// The "Sort" dispatcher: animated sorting demonstrations on the picture.
#pragma once

#include <gtk/gtk.h>

// Runs the demonstration `name` on the picture, or on a copy of the selected area
// (the picture itself is then left untouched). The picture ends exactly as before
// and is not marked modified.
void sort_exec(GtkMenuItem *item, const char *name);
