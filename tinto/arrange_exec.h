// The "Arrange" dispatcher and the two frame colour dialogs.
#pragma once

#include <gtk/gtk.h>

// Runs the arrangement `name` on the picture or the selected area of it, in the same
// cycle as a filter; returns at once while another operation runs.
void arrange_exec(GtkMenuItem *item, const char *name);

// Opens the "Color select" dialog for the frame colour "wooden" or "background".
void border_color_select_activate(GtkMenuItem *item, const char *which);
void on_border_wooden_color_set_activate(GtkMenuItem *item, gpointer);
void on_border_background_color_set_activate(GtkMenuItem *item, gpointer);
// The colour dialog while it is shown, or null.
GtkWidget *border_color_dialog();
