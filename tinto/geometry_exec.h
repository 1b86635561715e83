// The "Process" dispatcher (resizes, turns, mirrors) and the two resize dialogs.
#pragma once

#include <gtk/gtk.h>

// Settings of the resize dialogs, kept for the whole run.
struct ScaleSettings {
  double factor = 1.0;
  int keep_aspect = 1;
  int x_size = 0, y_size = 0;
  GtkAdjustment *x_adjustment = nullptr;
  GtkAdjustment *y_adjustment = nullptr;
  GtkWidget *target_label = nullptr;
};

ScaleSettings *get_scale_settings();

// Transforms the picture or the selected area of it; a transformed area is pasted
// back at the area's corner, clipped to the picture.
void process_exec(GtkMenuItem *item, const char *name);

void on_scale_image_factor_activate(GtkMenuItem *item, gpointer);
void on_scale_image_size_activate(GtkMenuItem *item, gpointer);

// The open resize dialog ("dialog_scale_factor"), or null; its widgets are reached
// with g_object_get_data under their names ("spnbtn_scale_factor", "btn_ok", ...).
GtkWidget *scale_dialog();
