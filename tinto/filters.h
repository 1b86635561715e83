// The Filter menu's dispatcher: runs a named filter on the picture or on the
// selected area of it, with progress and status texts.
#pragma once

#include <gtk/gtk.h>

#include "operations.h"

// Runs the filter `name`; the menu item is ignored. Returns at once while another
// operation runs.
void filter_exec(GtkMenuItem *item, const char *name);

// The cycle behind filter_exec, for every dispatcher whose operations change the
// work picture in place: busy guard, watch cursor, menu state 2 and "%s: EXECUTING..."
// (these two once the main loop turns during the operation, see tinto_busy_begin),
// the work copy of the selected area, the view at 100% while `name` of `family`
// runs, then the copy back, the zoom restored (at 100% only the changed part drawn
// again), the image marked modified, "%s: DONE", the arrow cursor and, when shown,
// menu state 3. An unknown name logs "<dispatcher>: FALIED(Internal error): %s";
// a work copy that cannot be made logs "<dispatcher>(<module>): memory allocation
// failed" and leaves the picture as it was.
void filter_cycle(Dispatcher family, const char *dispatcher, const char *module, const char *name);
// Whether the last filter cycle was stopped by the user's request (Escape).
bool filter_cycle_stopped();
