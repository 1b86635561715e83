// Geometry: fixed and free resizes, the fit-to-screen resize, quarter and half turns
// and mirrors. Each makes a new picture and leaves the original as it was, except
// flip_in_place and rotate_180_in_place, which change it.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "operations.h"

// A new picture of trunc(width x factor + 0.5) x trunc(height x factor + 0.5)
// (at least 1 x 1), scaled bilinearly.
GdkPixbuf *scale_image(GdkPixbuf *pbuf, double factor);
// A new RGB picture (8 bits, no alpha): mode 0 mirrors left to right, mode 1 top to
// bottom, mode 2 transposes (H wide, W high). Another mode logs "flip: Internal
// error" and returns the new, unfilled picture.
GdkPixbuf *flip(GdkPixbuf *pbuf, int mode);
// Mirrors an RGB picture (8 bits, no alpha) in its own pixels, mode 0 left to right
// and mode 1 top to bottom: the same pixels flip(pbuf, mode) makes, without a second
// picture. Other pictures and modes are left as they are and false is returned.
bool flip_in_place(GdkPixbuf *pbuf, int mode);
// Turns an RGB picture (8 bits, no alpha) by 180 degrees in its own pixels: the same
// pixels "Rotate 180deg." makes in a new picture. Other pictures are left as they are
// and false is returned.
bool rotate_180_in_place(GdkPixbuf *pbuf);
// The size that fits a picture of w x h on a screen of sw x sh ("Screen Size").
void screen_size_target(int sw, int sh, int w, int h, int *nw, int *nh);

// The resizes, turns and mirrors of `process_exec`, for the registry.
extern const OperationTable geometry_operation_table;
// True when geometry_apply knows the name: a name of the table, or "Resize " followed
// by a positive percentage.
bool geometry_find(const char *name);
// The result of a `process_exec` name on `work`: a new picture, or nullptr for a name
// it does not know or a result that cannot be made.
GdkPixbuf *geometry_apply(const char *name, GdkPixbuf *work, OperationContext *ctx);
