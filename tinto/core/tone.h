// Per-pixel tone and colour building blocks of the filters: level tables, grey
// levels, saturation, posterising, black removal, block levelling, sharpening and
// dark/bright spreading. Each changes channels 0 to 2 of the picture in place and
// never the alpha channel.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "operations.h"

// "none" for a parameter of black_expansion: nothing is written there.
constexpr int TINTO_NONE = -1;

void reverse(GdkPixbuf *pbuf);
void gray_scale(GdkPixbuf *pbuf);
void sepia(GdkPixbuf *pbuf);
void black_white(GdkPixbuf *pbuf);
// Every channel value c becomes table[c].
void color_level_change_by(GdkPixbuf *pbuf, const guchar table[256]);
void contrast_brightness_gamma(GdkPixbuf *pbuf, double contrast, double brightness, double gamma);
void power_f1(GdkPixbuf *pbuf, double p);
void power_f2(GdkPixbuf *pbuf, double p);
void stella_by_starlight(GdkPixbuf *pbuf, double x);
void monotonic(GdkPixbuf *pbuf, int step);
void monotonic_flat(GdkPixbuf *pbuf);
void cmy_k0(GdkPixbuf *pbuf, double x);
void super_nova(GdkPixbuf *pbuf);
void impressions(GdkPixbuf *pbuf);
void impulse(GdkPixbuf *pbuf);
void mesh_auto_level(GdkPixbuf *pbuf, int level);
void enhance(GdkPixbuf *pbuf, double x);
void black_expansion(GdkPixbuf *pbuf, int threshold, int centre, int edge, int corner);
void white_expansion(GdkPixbuf *pbuf);

// The level tables behind the table-driven blocks, exposed so they can be checked
// on their own.
void contrast_brightness_gamma_table(guchar table[256], double contrast, double brightness,
                                     double gamma);
void power_f1_table(guchar table[256], double p);
void power_f2_table(guchar table[256], double p);

// Y = trunc((R x 0.299 + G x 0.587) + B x 0.114), in double in exactly that order.
inline int luminance(int r, int g, int b) {
  return static_cast<int>((r * 0.299 + g * 0.587) + b * 0.114);
}

// The table of the "Color" and "Level" filters for the registry.
extern const OperationTable tone_operation_table;
