// The line-drawing and painting recipes built from the neighbourhood and tone
// building blocks, the filters of the "Tone", "Auto" and "Special" menus, and the
// "Cocktail" sequences of whole filter runs.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

#include "operations.h"

// A dark-on-white line drawing: noise reduction, inverted edges and tone steps.
void auto_draw(GdkPixbuf *pbuf, bool vibrate, bool single, int passes, OperationContext *ctx);
// Black lines on white with specks removed; thicker lines when `expand` is set.
void outline(GdkPixbuf *pbuf, bool expand, int passes, OperationContext *ctx);
void flat_and_sharp(GdkPixbuf *pbuf, OperationContext *ctx);
void sketch(GdkPixbuf *pbuf, OperationContext *ctx);
void crayon(GdkPixbuf *pbuf, OperationContext *ctx);
// Stretches every pixel's colour to length 255 (the full-strength step of "Poster");
// a black pixel has no direction and stays black.
void poster_full_strength(GdkPixbuf *pbuf);
// The specks-removing pass of `outline` alone, on channel 0 of a black and white picture.
void outline_thinning(GdkPixbuf *pbuf);

// One step of a cocktail: a whole run of the named filter, then the meter at `progress`.
struct CocktailStep {
  const char *filter;
  double progress;
};

struct Cocktail {
  const char *name;
  const CocktailStep *steps;
  size_t count;
};

// The cocktail of that name ("Alice", "Becky", "Elly", "Flora"), or nullptr.
const Cocktail *cocktail_find(const char *name);

// The neighbourhood and painting filters of `filter_exec`, for the registry.
extern const OperationTable paint_operation_table;
// The cocktails of `bat_exec`, for the registry (the batch mode runs their steps in turn).
extern const OperationTable cocktail_operation_table;
