// Neighbourhood and painting building blocks of the filters: smoothing, median,
// edges, random displacement, flood painting, brush painting and edge overlays.
// Each changes channels 0 to 2 of the picture in place, never the alpha channel, and
// never a pixel outside the picture.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "operations.h"

// n passes of the 3 x 3 rank filter; honours the stop request.
void noise_reduction(GdkPixbuf *pbuf, int passes, OperationContext *ctx);
// Mean of the 5 x 5 square; the outer two rows and columns stay.
void blur(GdkPixbuf *pbuf);
// Median of the 3 x 3 square; the outer row and column stay.
void softning(GdkPixbuf *pbuf, OperationContext *ctx);
// 8 x centre minus the 8 neighbours, clamped; inverted when `invert` is set.
void edge_detect(GdkPixbuf *pbuf, bool invert);
// Every pixel takes the colour of a pixel displaced at random by up to `reach`.
void pixel_vibration(GdkPixbuf *pbuf, int reach);
// Flood painting of similar colours from every pixel in scan order.
void recursive_paint(GdkPixbuf *pbuf);
// Brush dabs of the original colours over the edge picture; honours the stop request.
void auto_paint(GdkPixbuf *pbuf, OperationContext *ctx);
// Darkens along the lines of the edge snapshot `edges`.
void edge_append(GdkPixbuf *pbuf, const guchar *edges);
// A relief from the edge snapshot `edges`, with a black outer and a grey inner frame line.
void edge_append_bump(GdkPixbuf *pbuf, const guchar *edges);
// Pixels whose `original` channels are all below `threshold` become (value, value, value).
void save_black_area(GdkPixbuf *pbuf, int threshold, int value, const guchar *original);
