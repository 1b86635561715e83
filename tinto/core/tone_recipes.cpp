// The "Color" and "Level" filters: each recipe is a fixed sequence of tone building
// blocks on the work picture, found by name through the table below.
#include "operations.h"
#include "tone.h"

namespace {

// A recipe that changes the work picture in place.
template <void (*Recipe)(GdkPixbuf *, OperationContext *)>
GdkPixbuf *in_place(GdkPixbuf *work, OperationContext *ctx) {
  // The picture handed in is also the result, so no new reference is created. Passing the recipe
  // as a template argument gives each one a plain function whose address fits a table row.
  Recipe(work, ctx);
  return work;
}

void recipe_reverse(GdkPixbuf *w, OperationContext *) { reverse(w); }
void recipe_gray_scale(GdkPixbuf *w, OperationContext *) { gray_scale(w); }
void recipe_sepia(GdkPixbuf *w, OperationContext *) { sepia(w); }
// Sepia works on the output of the first reverse, and the second reverse works on the sepia
// result, so the three calls can't be reordered or merged.
void recipe_anti_sepia(GdkPixbuf *w, OperationContext *) {
  reverse(w);
  sepia(w);
  reverse(w);
}
void recipe_black_white(GdkPixbuf *w, OperationContext *) { black_white(w); }
void recipe_enhanced_black_white(GdkPixbuf *w, OperationContext *) {
  enhance(w, 1.0);
  black_white(w);
}
void recipe_stella(GdkPixbuf *w, OperationContext *) { stella_by_starlight(w, 1.5); }
void recipe_autumn(GdkPixbuf *w, OperationContext *) { stella_by_starlight(w, 0.667); }
// Unlike the other recipes, this one reports progress, at 0.5, 0.75 and 1.0, handing over the
// half-finished picture. Progress drawings run pending events, which is why filter_cycle holds its
// own reference to the picture.
void recipe_caricature(GdkPixbuf *w, OperationContext *ctx) {
  impulse(w);
  operation_progress(ctx, w, 0.5);
  stella_by_starlight(w, 0.5);
  operation_progress(ctx, w, 0.75);
  power_f2(w, 2.0);
  operation_progress(ctx, w, 1.0);
}
// Every step stores bytes back into the picture and the next one starts from those. The two
// power_f1 calls therefore can't be folded into one: the steps between them depend on the first.
void recipe_pale(GdkPixbuf *w, OperationContext *) {
  power_f1(w, 0.667);
  stella_by_starlight(w, 0.3);
  power_f2(w, 2.0);
  power_f1(w, 2.0);
}
void recipe_monotonic(GdkPixbuf *w, OperationContext *) { monotonic_flat(w); }
void recipe_nature(GdkPixbuf *w, OperationContext *) {
  monotonic_flat(w);
  power_f1(w, 1.5);
  power_f2(w, 2.0);
}
// The 20.0 is far above the 0.667 to 3.0 the other recipes pass to power_f1, and it applies to the
// levels mesh_auto_level has already changed.
void recipe_mesh_auto(GdkPixbuf *w, OperationContext *) {
  mesh_auto_level(w, 255);
  power_f1(w, 20.0);
}
void recipe_impulse(GdkPixbuf *w, OperationContext *) { impulse(w); }
// Only impressions runs between the two reverses; super_nova comes last and sees the picture after
// the second one.
void recipe_infinity(GdkPixbuf *w, OperationContext *) {
  power_f1(w, 3.0);
  reverse(w);
  impressions(w);
  reverse(w);
  super_nova(w);
}
void recipe_impressions(GdkPixbuf *w, OperationContext *) { impressions(w); }
// The arguments after the threshold are centre, edge and corner: 0 is a value to write, while
// TINTO_NONE leaves the corners alone.
void recipe_black_expansion(GdkPixbuf *w, OperationContext *) { black_expansion(w, 100, 0, 0, TINTO_NONE); }
void recipe_white_expansion(GdkPixbuf *w, OperationContext *) { white_expansion(w); }
// The arguments are contrast, brightness and gamma in that order. This recipe and Brightness-Off
// move only the middle one, to 1.1 and 0.9.
void recipe_brightness_on(GdkPixbuf *w, OperationContext *) { contrast_brightness_gamma(w, 1.0, 1.1, 1.0); }
void recipe_contrast_on(GdkPixbuf *w, OperationContext *) { contrast_brightness_gamma(w, 1.25, 1.0, 1.0); }
void recipe_contrast_off(GdkPixbuf *w, OperationContext *) { contrast_brightness_gamma(w, 0.75, 1.0, 1.0); }
void recipe_brightness_off(GdkPixbuf *w, OperationContext *) { contrast_brightness_gamma(w, 1.0, 0.9, 1.0); }
void recipe_sunshine(GdkPixbuf *w, OperationContext *) { contrast_brightness_gamma(w, 1.25, 1.25, 1.0); }
void recipe_super_nova(GdkPixbuf *w, OperationContext *) { super_nova(w); }
void recipe_pow_brightness_on(GdkPixbuf *w, OperationContext *) { power_f1(w, 0.667); }
// The two power blocks run in opposite directions: the "On" entry takes 1.5 here but 0.667 with
// power_f1. Check both when changing a value.
void recipe_pow_contrast_on(GdkPixbuf *w, OperationContext *) { power_f2(w, 1.5); }
void recipe_pow_contrast_off(GdkPixbuf *w, OperationContext *) { power_f2(w, 0.667); }
void recipe_pow_brightness_off(GdkPixbuf *w, OperationContext *) { power_f1(w, 1.5); }

constexpr Dispatcher F = Dispatcher::Filter;

// The name is the lookup key: filter_cycle passes it to operation_find with the family, and a name
// without a match ends in "FAILED(Internal error)". Rows name no changed parts, so the whole
// picture or selected area counts as changed.
const Operation tone_operations[] = {
    {"Reverse", F, in_place<recipe_reverse>},
    {"Gray Scale", F, in_place<recipe_gray_scale>},
    {"Sepia", F, in_place<recipe_sepia>},
    {"Anti Sepia", F, in_place<recipe_anti_sepia>},
    {"Black/White", F, in_place<recipe_black_white>},
    {"Enhanced Black/White", F, in_place<recipe_enhanced_black_white>},
    {"Stella by Starlight", F, in_place<recipe_stella>},
    {"Autumn Leaves", F, in_place<recipe_autumn>},
    {"Caricature", F, in_place<recipe_caricature>},
    {"Pale", F, in_place<recipe_pale>},
    {"Monotonic", F, in_place<recipe_monotonic>},
    {"Nature", F, in_place<recipe_nature>},
    {"Mesh Auto-level", F, in_place<recipe_mesh_auto>},
    {"Impulse", F, in_place<recipe_impulse>},
    {"Infinity", F, in_place<recipe_infinity>},
    {"Impressions", F, in_place<recipe_impressions>},
    {"Black Expansion", F, in_place<recipe_black_expansion>},
    {"White Expansion", F, in_place<recipe_white_expansion>},
    {"Brightness-On", F, in_place<recipe_brightness_on>},
    {"Contrast-On", F, in_place<recipe_contrast_on>},
    {"Contrast-Off", F, in_place<recipe_contrast_off>},
    {"Brightness-Off", F, in_place<recipe_brightness_off>},
    {"Sunshine", F, in_place<recipe_sunshine>},
    {"Super Nova", F, in_place<recipe_super_nova>},
    {"Pow-Brightness-On", F, in_place<recipe_pow_brightness_on>},
    {"Pow-Contrast-On", F, in_place<recipe_pow_contrast_on>},
    {"Pow-Contrast-Off", F, in_place<recipe_pow_contrast_off>},
    {"Pow-Brightness-Off", F, in_place<recipe_pow_brightness_off>},
};

}  // namespace

// The row count is taken at compile time, so a new row needs no other edit. A namespace-scope
// const is local to its file by default; the extern declaration in tone.h makes this one visible
// elsewhere.
const OperationTable tone_operation_table = {tone_operations, G_N_ELEMENTS(tone_operations)};
