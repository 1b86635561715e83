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
    auto stop_requested = [pending_before] { return filter_cycle_stopped() || (break_execution && !pending_before); };
    // The cocktail is one operation: its quiet time begins now, not with each filter.
    // A step's result with the meter after it is a progress report of the cocktail,
    // shown like any other at most 20 times a second; the last step's, and the one the
    // cocktail stops at, always. Whether a step is shown is known once it has ended:
    // its result is held until then, and a step not shown leaves it queued for the
    // next frame, which the next shown step paints over. A shown step's report runs
    // the pending events, where a stop pressed meanwhile is read. Painting the held
    // result (at a zoom other than 100%, the filter cycle's own drawing of the view)
    // is all the drawing of a step: the meter after it needs no second drawing of the
    // same picture, which would cost a whole frame of the screen (and, at a zoom other
    // than 100%, show the full-size picture in place of the view until the next step).
    tinto_begin_compound_operation();
    for (size_t i = 0; i < cocktail->count; i++) {
      const double fraction = cocktail->steps[i].progress;
      tinto_hold_view_changes();
      filter_exec(item, cocktail->steps[i].filter);
      const bool shown = i + 1 == cocktail->count || stop_requested() || tinto_progress_due(fraction);
      tinto_release_view_changes(shown);
      if (shown) tinto_show_progress_report(fraction);
      if (stop_requested()) {
        break_execution = 0;
        break;
      }
    }
    tinto_end_compound_operation();
  }
  // The last step's result is drawn already: only the meter is cleared.
  show_progress(nullptr, 0.0);
  put_string_to_appbar_printf(_("%s: DONE"), name);
}
