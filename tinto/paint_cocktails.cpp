// bat_exec: a cocktail is a list of filter names, each run as a complete filter
// cycle (with its own status texts, selection handling and modified mark).
#include "paint_cocktails.h"

#include <glib/gi18n.h>

#include "app.h"
#include "filters.h"
#include "paint_recipes.h"

void bat_exec(GtkMenuItem *item, const char *name) {
  const Cocktail *cocktail = cocktail_find(name);
  if (!cocktail) {
    g_warning("bat_exec: FALIED(Internal error): %s", name);
    put_string_to_appbar_printf(_("%s: FAILED(Internal error)"), name);
  } else {
    // One stop request ends the whole cocktail: the filter it stopped and every one
    // after it, also when it came between two filters.
    // A request still pending from before the cocktail is left to the filters.
    const bool pending_before = break_execution != 0;
    // A step's result with the meter after it is a progress report of the cocktail,
    // shown like any other at most 20 times a second; the last step's always. A step
    // not shown leaves its result queued for the next frame, which the next shown
    // step paints over. The filter cycle draws the result itself: the meter after it
    // needs no second drawing of the same picture, which would cost a whole frame of
    // the screen (and, at a zoom other than 100%, show the full-size picture in place
    // of the view until the next step).
    for (size_t i = 0; i < cocktail->count; i++) {
      const double fraction = cocktail->steps[i].progress;
      const bool shown = i + 1 == cocktail->count || tinto_progress_due(fraction);
      tinto_set_view_changes_queued(!shown);
      filter_exec(item, cocktail->steps[i].filter);
      tinto_set_view_changes_queued(false);
      if (shown) tinto_show_progress_report(fraction);
      if (filter_cycle_stopped() || (break_execution && !pending_before)) {
        break_execution = 0;
        break;
      }
    }
  }
  // The last cycle has drawn the result already: only the meter is cleared.
  show_progress(nullptr, 0.0);
  put_string_to_appbar_printf(_("%s: DONE"), name);
}
