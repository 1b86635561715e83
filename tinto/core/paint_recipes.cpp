// Recipes of the neighbourhood and painting filters: fixed sequences of building
// blocks on the work picture, found by name through the tables below, and the
// cocktails, which chain whole filter runs.
#include "paint_recipes.h"

#include <glib.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "neighbourhood.h"
#include "pixel_access.h"
#include "tone.h"
#include "utils.h"

// Several recipes snapshot the picture, let auto_draw turn it into an edge drawing, snapshot that
// too, restore the colours and lay the lines over them, so each snapshot has to come before the
// step that overwrites its content. auto_draw itself smooths, reverses, detects edges with an
// inverted result and ends with gray_scale, run twice when `single` is false. in_place fits each
// recipe to the operation table, and run_cocktail reaches whole filters by name through
// operation_find. The context carries progress and the stop request down to the blocks that take
// it; in these functions only run_cocktail tests `stopped` itself.
void auto_draw(GdkPixbuf *pbuf, bool vibrate, bool single, int passes, OperationContext *ctx) {
  noise_reduction(pbuf, passes, ctx);
  reverse(pbuf);
  if (vibrate) pixel_vibration(pbuf, 1);
  edge_detect(pbuf, true);
  power_f1(pbuf, 2.5);
  contrast_brightness_gamma(pbuf, 2.343, 0.391, 1.0);
  gray_scale(pbuf);
  if (!single) gray_scale(pbuf);
}

namespace {

// Channel 0 of a picture as a map of white (255) pixels, kept in step with the
// picture while the thinning pass whitens it.
struct WhiteMap {
  // Held by reference, so the view must outlive the map.
  const PixelView &v;
  // One byte per pixel, row after row without padding: 1 where channel 0 is 255, otherwise 0.
  // whiten is the one place that changes a pixel after construction, and it updates both sides.
  std::vector<guchar> white;

  // The cast comes before the multiplication so that the size is computed in gsize and not in int.
  explicit WhiteMap(const PixelView &view) : v(view), white(static_cast<gsize>(view.width) * view.height) {
    for (int r = 0; r < v.height; r++) {
      const guchar *p = v.at(r, 0);
      guchar *w = &white[static_cast<gsize>(r) * v.width];
      for (int c = 0; c < v.width; c++, p += v.n_channels) w[c] = p[0] == 255;
    }
  }
  const guchar *row(int r) const { return &white[static_cast<gsize>(r) * v.width]; }

  // True when every pixel at distance exactly k (the square ring) around (r, c) is white.
  bool ring_white(int r, int c, int k) const {
    // No bounds are checked: the caller keeps (r, c) at least k pixels away from each edge of the
    // picture.
    const guchar *top = row(r - k), *bottom = row(r + k);
    for (int x = c - k; x <= c + k; x++)
      if (!top[x] || !bottom[x]) return false;
    // The corners were tested with the top and bottom rows, so the sides leave them out. For k = 1
    // that makes 3 + 3 + 2 = 8 pixels, for k = 2 it is 16 and for k = 3 it is 24.
    for (int y = r - k + 1; y <= r + k - 1; y++) {
      const guchar *w = row(y);
      if (!w[c - k] || !w[c + k]) return false;
    }
    return true;
  }

  void whiten(int r, int c) {
    guchar *p = v.at(r, c);
    // A pixel that is already white has its map entry set, so nothing is left to do. All three
    // channels are tested because the map looks at channel 0 alone: (255, 0, 0) counts as white in
    // the map and still has to be written here.
    if (p[0] == 255 && p[1] == 255 && p[2] == 255) return;
    white[static_cast<gsize>(r) * v.width + c] = 1;
    p[0] = p[1] = p[2] = 255;
  }

  // Walks the same ring as ring_white and needs the same margin of k pixels. The pixel at the
  // centre is not touched.
  void whiten_ring(int r, int c, int k) {
    for (int x = c - k; x <= c + k; x++) {
      whiten(r - k, x);
      whiten(r + k, x);
    }
    for (int y = r - k + 1; y <= r + k - 1; y++) {
      whiten(y, c - k);
      whiten(y, c + k);
    }
  }
};

}  // namespace

// Erases small isolated marks and leaves longer lines, since a line that crosses a ring keeps it
// from being all white. It works in place in scan order, so pixels whitened at one position
// already count as white for the next ones.
void outline_thinning(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  // The widest ring reaches 3 pixels to each side, so 3 + 1 + 3 = 7 is the smallest size with a
  // position to visit. At width 7 only column 3 is visited, and its ring spans columns 0 to 6.
  if (v.width < 7 || v.height < 7) return;
  WhiteMap map(v);
  for (int row = 3; row < v.height - 3; row++)
    for (int col = 3; col < v.width - 3; col++) {
      // A single dark pixel with 8 white neighbours disappears.
      if (map.ring_white(row, col, 1)) map.whiten(row, col);
      // Clears the 8 neighbours but not the centre, which remains dark on this visit unless the
      // next test clears it too.
      if (map.ring_white(row, col, 2)) map.whiten_ring(row, col, 1);
      // A white ring at distance 3 encloses 5 x 5 pixels, and all of them are cleared: 16 + 8 + 1
      // = 25. A mark of up to 5 x 5 pixels with white around it is thus removed in one step.
      if (map.ring_white(row, col, 3)) {
        map.whiten_ring(row, col, 2);
        map.whiten_ring(row, col, 1);
        map.whiten(row, col);
      }
    }
}

// The thinning counts only an exact 255 in channel 0 as white, even 254 being dark to it, so
// black_white has to run before it. The expansion comes last, after the small marks are gone.
void outline(GdkPixbuf *pbuf, bool expand, int passes, OperationContext *ctx) {
  auto_draw(pbuf, false, true, passes, ctx);
  enhance(pbuf, 1.0);
  black_white(pbuf);
  outline_thinning(pbuf);
  if (expand) black_expansion(pbuf, 100, 0, 0, TINTO_NONE);
}

void flat_and_sharp(GdkPixbuf *pbuf, OperationContext *ctx) {
  Snapshot o = snapshot_of(pbuf, "flat_and_sharp(filters)");
  // Without the copy of the colours there is nothing to mix the edges with, so the picture is left
  // unchanged.
  if (!o) return;
  auto_draw(pbuf, false, true, 10, ctx);
  for_each_pixel_with(PixelView(pbuf), o.get(), [](guchar *p, const guchar *q) {
    // Both values are halved before the sum, so it cannot exceed 127 + 127 = 254 and fits the
    // byte. Odd values lose their half: 3 and 5 give 1 + 2 = 3.
    for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>((p[c] >> 1) + (q[c] >> 1));
  });
  contrast_brightness_gamma(pbuf, 2.0, 0.586, 1.0);
  operation_redraw(ctx, pbuf);
  monotonic(pbuf, 25);
  operation_redraw(ctx, pbuf);
  noise_reduction(pbuf, 20, ctx);
  operation_redraw(ctx, pbuf);
}

void sketch(GdkPixbuf *pbuf, OperationContext *ctx) {
  power_f1(pbuf, 0.667);
  // Taken after power_f1, so the later restore brings back the adjusted colours and not the ones
  // the recipe started with.
  Snapshot o = snapshot_of(pbuf);
  auto_draw(pbuf, false, true, 10, ctx);
  operation_progress(ctx, pbuf, 0.1);
  // Keeps the edge drawing before the restore overwrites it. A snapshot can be null; the steps
  // that need it are then skipped and the others still run.
  Snapshot e = snapshot_of(pbuf);
  operation_progress(ctx, pbuf, 0.2);
  if (o) snapshot_restore(pbuf, o);
  operation_progress(ctx, pbuf, 0.4);
  monotonic_flat(pbuf);
  operation_progress(ctx, pbuf, 0.5);
  power_f1(pbuf, 1.5);
  operation_progress(ctx, pbuf, 0.6);
  if (e) edge_append(pbuf, e.get());
  operation_progress(ctx, pbuf, 0.7);
  if (e) edge_append_bump(pbuf, e.get());
  operation_progress(ctx, pbuf, 0.8);
  contrast_brightness_gamma(pbuf, 1.0, 1.05, 1.0);
  operation_progress(ctx, pbuf, 0.9);
  stella_by_starlight(pbuf, 1.5);
  operation_progress(ctx, pbuf, 1.0);
}

void crayon(GdkPixbuf *pbuf, OperationContext *ctx) {
  // Stays alive to the end: besides restoring the colours, it decides at the last steps which
  // pixels were nearly black or nearly white at the start.
  Snapshot o = snapshot_of(pbuf);
  auto_draw(pbuf, false, true, 10, ctx);
  Snapshot e = snapshot_of(pbuf);
  operation_progress(ctx, pbuf, 0.2);
  if (o) snapshot_restore(pbuf, o);
  operation_progress(ctx, pbuf, 0.4);
  mesh_auto_level(pbuf, 127);
  operation_progress(ctx, pbuf, 0.5);
  monotonic(pbuf, 64);
  operation_progress(ctx, pbuf, 0.6);
  power_f2(pbuf, 4.0);
  operation_progress(ctx, pbuf, 0.65);
  // The colours are scattered before the lines are added, so the lines themselves are not
  // displaced.
  pixel_vibration(pbuf, 5);
  operation_progress(ctx, pbuf, 0.7);
  if (e) edge_append(pbuf, e.get());
  operation_progress(ctx, pbuf, 0.75);
  if (e) edge_append_bump(pbuf, e.get());
  operation_progress(ctx, pbuf, 0.8);
  stella_by_starlight(pbuf, 1.5);
  operation_progress(ctx, pbuf, 0.85);
  contrast_brightness_gamma(pbuf, 1.0, 1.1, 1.0);
  operation_progress(ctx, pbuf, 0.9);
  // Comes after the tone steps so that they cannot shift the fixed value: a pixel that began as
  // (63, 10, 0) ends as (64, 64, 64), while one with a channel of 64 or more is left alone.
  if (o) save_black_area(pbuf, 64, 64, o.get());
  operation_progress(ctx, pbuf, 0.95);
  if (o)
    for_each_pixel_with(PixelView(pbuf), o.get(), [](guchar *p, const guchar *q) {
      // The bound is exclusive: an original (241, 250, 255) becomes (240, 240, 240), but (240,
      // 255, 255) keeps its painted colour.
      if (q[0] > 240 && q[1] > 240 && q[2] > 240) p[0] = p[1] = p[2] = 240;
    });
  operation_progress(ctx, pbuf, 1.0);
}

// Treats the channels as a vector and scales it to length 255, which keeps their proportions and
// drops differences in brightness. Every grey from (1, 1, 1) to (255, 255, 255) becomes (147, 147,
// 147), because 255 / sqrt(3) is about 147.2 and the fraction is cut off.
void poster_full_strength(GdkPixbuf *pbuf) {
  PixelView v(pbuf);
  for (int row = 0; row < v.height; row++) {
    guchar *p = v.at(row, 0);
    for (int col = 0; col < v.width; col++, p += v.n_channels) {
      const double l = std::sqrt(static_cast<double>(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]));
      // Black has length 0 and no direction to scale; skipping it avoids the division by zero.
      if (l == 0.0) continue;
      const double f = 255 / l;
      // No clamp is needed, as no channel is larger than the length l.
      for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>(static_cast<int>(p[c] * f));
    }
  }
}

namespace {

// The recipe is a template argument because OperationApply is a plain function pointer and cannot
// carry data. Returning `work` itself tells operation_run that the change was made in place, so it
// releases no second picture.
template <void (*Recipe)(GdkPixbuf *, OperationContext *)>
GdkPixbuf *in_place(GdkPixbuf *work, OperationContext *ctx) {
  Recipe(work, ctx);
  return work;
}

// Every channel becomes (c + other) shifted right by one, `other` a packed snapshot.
void average_with(GdkPixbuf *pbuf, const guchar *other) {
  for_each_pixel_with(PixelView(pbuf), other, [](guchar *p, const guchar *q) {
    // The sum is formed in int, so 255 + 255 = 510 does not wrap and gives 255 again. The halving
    // in flat_and_sharp would give 254.
    for (int c = 0; c < 3; c++) p[c] = static_cast<guchar>((p[c] + q[c]) >> 1);
  });
}

// These adapters fix the parameters of the building blocks and give them the one signature that
// in_place accepts.
void recipe_blur(GdkPixbuf *w, OperationContext *) { blur(w); }
void recipe_softning(GdkPixbuf *w, OperationContext *ctx) { softning(w, ctx); }
void recipe_enhance(GdkPixbuf *w, OperationContext *) { enhance(w, 0.5); }
void recipe_noise_reduction(GdkPixbuf *w, OperationContext *ctx) { noise_reduction(w, 10, ctx); }
void recipe_outline(GdkPixbuf *w, OperationContext *ctx) { outline(w, true, 10, ctx); }
void recipe_outline_ps(GdkPixbuf *w, OperationContext *ctx) { outline(w, false, 10, ctx); }
void recipe_auto_draw(GdkPixbuf *w, OperationContext *ctx) { auto_draw(w, false, true, 10, ctx); }
void recipe_auto_paint(GdkPixbuf *w, OperationContext *ctx) { auto_paint(w, ctx); }
void recipe_flat_and_sharp(GdkPixbuf *w, OperationContext *ctx) { flat_and_sharp(w, ctx); }
void recipe_recursive_paint(GdkPixbuf *w, OperationContext *) { recursive_paint(w); }
void recipe_sketch(GdkPixbuf *w, OperationContext *ctx) { sketch(w, ctx); }
void recipe_crayon(GdkPixbuf *w, OperationContext *ctx) { crayon(w, ctx); }

// Two versions of the same original are mixed: the flattened colours in m, and the drawing made
// from the restored picture. The restore is needed so that auto_draw does not start from the
// flattened one.
void recipe_dessin(GdkPixbuf *w, OperationContext *ctx) {
  Snapshot o = snapshot_of(w);
  monotonic_flat(w);
  Snapshot m = snapshot_of(w);
  if (o) snapshot_restore(w, o);
  auto_draw(w, true, false, 10, ctx);
  if (m) average_with(w, m.get());
  power_f2(w, 1.5);
  power_f1(w, 2.0);
}

void recipe_cartoon(GdkPixbuf *w, OperationContext *ctx) {
  flat_and_sharp(w, ctx);
  operation_progress(ctx, w, 0.2);
  guchar table[256];
  for (int i = 0; i < 128; i++) table[i] = static_cast<guchar>(i);
  // Values below 128 stay, and those above are squeezed to half their range: 200 becomes 128 + 72
  // / 2 = 164, and 255 becomes 128 + 63 = 191.
  for (int k = 0; k < 128; k++) table[128 + k] = static_cast<guchar>(128 + k / 2);
  color_level_change_by(w, table);
  operation_progress(ctx, w, 0.4);
  monotonic(w, 64);
  operation_progress(ctx, w, 0.6);
  contrast_brightness_gamma(w, 2.0, 0.7, 2.0);
  operation_progress(ctx, w, 0.8);
  stella_by_starlight(w, 2.25);
  operation_progress(ctx, w, 1.0);
}

// auto_paint takes its brush colours from the result of flat_and_sharp, so the order of these two
// decides the palette.
void recipe_watercolor(GdkPixbuf *w, OperationContext *ctx) {
  flat_and_sharp(w, ctx);
  auto_paint(w, ctx);
  softning(w, ctx);
  enhance(w, 0.5);
  stella_by_starlight(w, 1.5);
}

void recipe_oilify(GdkPixbuf *w, OperationContext *ctx) {
  recursive_paint(w);
  operation_progress(ctx, w, 0.33);
  pixel_vibration(w, 1);
  operation_progress(ctx, w, 0.66);
  softning(w, ctx);
  operation_progress(ctx, w, 0.99);
  auto_paint(w, ctx);
  noise_reduction(w, 10, ctx);
  impulse(w);
  operation_progress(ctx, w, 0.5);
  stella_by_starlight(w, 0.667);
  operation_progress(ctx, w, 1.0);
}

void recipe_poster(GdkPixbuf *w, OperationContext *ctx) {
  Snapshot o = snapshot_of(w);
  auto_draw(w, false, true, 10, ctx);
  Snapshot e = snapshot_of(w);
  if (o) snapshot_restore(w, o);
  poster_full_strength(w);
  operation_progress(ctx, w, 0.2);
  power_f2(w, 3.0);
  operation_progress(ctx, w, 0.4);
  monotonic_flat(w);
  operation_progress(ctx, w, 0.6);
  if (e) edge_append(w, e.get());
  operation_progress(ctx, w, 0.8);
  // Runs after the lines were added, so lines across areas that were dark in the original are
  // covered by the flat (64, 64, 64).
  if (o) save_black_area(w, 64, 64, o.get());
  operation_progress(ctx, w, 1.0);
}

// The fixed 64 and 240 areas that crayon leaves are only input here: blur and the later steps mix
// them with their surroundings.
void recipe_chris(GdkPixbuf *w, OperationContext *ctx) {
  crayon(w, ctx);
  blur(w);
  recursive_paint(w);
  softning(w, ctx);
  enhance(w, 1.0);
}

void recipe_daisy(GdkPixbuf *w, OperationContext *ctx) {
  power_f1(w, 0.667);
  Snapshot o = snapshot_of(w);
  auto_draw(w, false, true, 10, ctx);
  // Done before the snapshot e, so both edge overlays below work from the expanded lines.
  black_expansion(w, 100, 0, 0, TINTO_NONE);
  operation_progress(ctx, w, 0.1);
  Snapshot e = snapshot_of(w);
  operation_progress(ctx, w, 0.2);
  if (o) snapshot_restore(w, o);
  operation_progress(ctx, w, 0.3);
  pixel_vibration(w, 10);
  operation_progress(ctx, w, 0.4);
  if (e) edge_append(w, e.get());
  operation_progress(ctx, w, 0.5);
  if (e) edge_append_bump(w, e.get());
  operation_progress(ctx, w, 0.6);
  monotonic_flat(w);
  operation_progress(ctx, w, 0.7);
  power_f1(w, 1.5);
  operation_progress(ctx, w, 0.9);
  power_f2(w, 1.5);
  operation_progress(ctx, w, 1.0);
}

void recipe_susie(GdkPixbuf *w, OperationContext *ctx) {
  impulse(w);
  noise_reduction(w, 30, ctx);
  softning(w, ctx);
  stella_by_starlight(w, 0.667);
  power_f2(w, 1.5);
}

void recipe_pixel_vibration(GdkPixbuf *w, OperationContext *) { pixel_vibration(w, 5); }

constexpr Dispatcher F = Dispatcher::Filter;

// The names are keys, compared with case and as whole strings. The cocktail steps below use
// "Sketch" and "Recursive Paint", so renaming an entry means changing the steps as well. The
// entries leave changed_parts null, which lets the whole picture be redrawn.
const Operation paint_operations[] = {
    {"Blur", F, in_place<recipe_blur>},
    {"Softning", F, in_place<recipe_softning>},
    {"Enhance", F, in_place<recipe_enhance>},
    {"Noise Reduction", F, in_place<recipe_noise_reduction>},
    {"Outline", F, in_place<recipe_outline>},
    {"Outline(for PostScriptize)", F, in_place<recipe_outline_ps>},
    {"Auto Draw", F, in_place<recipe_auto_draw>},
    {"Auto Paint", F, in_place<recipe_auto_paint>},
    {"b & #", F, in_place<recipe_flat_and_sharp>},
    {"Recursive Paint", F, in_place<recipe_recursive_paint>},
    {"Sketch", F, in_place<recipe_sketch>},
    {"Crayon", F, in_place<recipe_crayon>},
    {"Dessin", F, in_place<recipe_dessin>},
    {"Cartoon", F, in_place<recipe_cartoon>},
    {"Watercolor", F, in_place<recipe_watercolor>},
    {"Oilify", F, in_place<recipe_oilify>},
    {"Poster", F, in_place<recipe_poster>},
    {"Chris", F, in_place<recipe_chris>},
    {"Daisy", F, in_place<recipe_daisy>},
    {"Susie", F, in_place<recipe_susie>},
    {"Pixel Vibration", F, in_place<recipe_pixel_vibration>},
};

// Each step pairs a filter name with the meter position shown after that filter, so the fractions
// rise to 1.0 within a cocktail.
const CocktailStep alice_steps[] = {{"Recursive Paint", 0.5}, {"Impulse", 0.75}, {"Autumn Leaves", 1.0}};
const CocktailStep becky_steps[] = {
    {"Impulse", 0.5}, {"Monotonic", 0.7}, {"Autumn Leaves", 0.9}, {"Pow-Contrast-On", 1.0}};
const CocktailStep elly_steps[] = {{"Sketch", 0.6}, {"Impulse", 0.8}, {"Autumn Leaves", 1.0}};
// A filter may occur more than once: the second "Pow-Brightness-Off" works on the result of the
// first.
const CocktailStep flora_steps[] = {{"Sketch", 0.5},
                                    {"Pale", 0.6},
                                    {"Pow-Brightness-Off", 0.7},
                                    {"Pow-Brightness-Off", 0.8},
                                    {"Pow-Contrast-On", 0.9},
                                    {"Recursive Paint", 0.95},
                                    {"Autumn Leaves", 1.0}};

// The position in this array is the template index of run_cocktail, so a reordering must be
// matched in cocktail_operations.
const Cocktail cocktails[] = {
    {"Alice", alice_steps, G_N_ELEMENTS(alice_steps)},
    {"Becky", becky_steps, G_N_ELEMENTS(becky_steps)},
    {"Elly", elly_steps, G_N_ELEMENTS(elly_steps)},
    {"Flora", flora_steps, G_N_ELEMENTS(flora_steps)},
};

// Outside the window a cocktail runs its filters one after the other on the work
// picture, with the meter after each.
template <int Index>
GdkPixbuf *run_cocktail(GdkPixbuf *work, OperationContext *ctx) {
  const Cocktail &c = cocktails[Index];
  // The test comes before each step, so a filter that stopped at the request ends the cocktail as
  // well. With a null context all steps run.
  for (size_t i = 0; i < c.count && !(ctx && ctx->stopped); i++) {
    const Operation *op = operation_find(Dispatcher::Filter, c.steps[i].filter);
    // The returned picture is not used: the steps rely on filters changing `work` in place. A name
    // that is not found is passed over, and the meter still advances.
    if (op) op->apply(work, ctx);
    operation_progress(ctx, work, c.steps[i].progress);
  }
  // Sets the meter back to empty, after a stop as well as after a full run.
  operation_progress(ctx, work, 0.0);
  return work;
}

// Each name must stand beside the index of the same cocktail in the array above.
const Operation cocktail_operations[] = {
    {"Alice", Dispatcher::Cocktail, run_cocktail<0>},
    {"Becky", Dispatcher::Cocktail, run_cocktail<1>},
    {"Elly", Dispatcher::Cocktail, run_cocktail<2>},
    {"Flora", Dispatcher::Cocktail, run_cocktail<3>},
};

}  // namespace

// The comparison is case-sensitive. The result points into the static array, so it remains valid
// and is not to be freed.
const Cocktail *cocktail_find(const char *name) {
  if (!name) return nullptr;
  for (const Cocktail &c : cocktails)
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

// The counts come from the arrays, so a new row is picked up by the registry without a further
// change here.
const OperationTable paint_operation_table = {paint_operations, G_N_ELEMENTS(paint_operations)};
const OperationTable cocktail_operation_table = {cocktail_operations, G_N_ELEMENTS(cocktail_operations)};
