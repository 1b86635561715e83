// Arrangements and borders: glass-block and corrugated stripes, mosaic, sliding
// puzzle, and the frames (wooden, bevelled, gradation, shade, patterned edges), with
// the frame colours they paint in.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "operations.h"

struct BorderColor {
  int red;
  int green;
  int blue;
};

// The frame colours: `background` for the patterned frames and the gradation,
// `wooden` for the wooden frames.
struct BorderSettings {
  BorderColor background;
  BorderColor wooden;
};

BorderSettings *get_border_property();
// Restores the default colours (white background, wood (120, 40, 0)).
void border_settings_init();
// Write the respective colour into one pixel (channels 0 to 2).
void border_set_background(guchar *pixel);
void border_set_wooden(guchar *pixel);

void glassblock_horizontal(GdkPixbuf *pbuf, int period, int amplitude);
void glassblock_vertical(GdkPixbuf *pbuf, int period, int amplitude);
void corrugated_horizontal(GdkPixbuf *pbuf);
void corrugated_vertical(GdkPixbuf *pbuf);
void mosaic(GdkPixbuf *pbuf);
void puzzle(GdkPixbuf *pbuf);
// A negative width means the default width max(W, H) / 50.
void border_wooden(GdkPixbuf *pbuf, int width);
void border_transparent(GdkPixbuf *pbuf, int width);
void border_gradation(GdkPixbuf *pbuf);
void border_shade(GdkPixbuf *pbuf);

// A pattern gives the depth in pixels of the band at position k along an edge.
using BorderPattern = int (*)(int k, int period);
void border_buffer_function(GdkPixbuf *pbuf, BorderPattern pattern, int period);
int border_ripple_1(int k, int period);
int border_ripple_2(int k, int period);
int border_random(int k, int period);
int border_jagged(int k, int period);
// The brightness offset of the corrugation at position a of period b.
int corrugated_pattern_drift(int a, int b);

// The default frame width of a picture: max(W, H) / 50.
int border_default_width(const GdkPixbuf *pbuf);
int border_default_width(int width, int height);

// The arrangements of `arrange_exec`, for the registry.
extern const OperationTable arrange_operation_table;
