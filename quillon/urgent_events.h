// Pauses of long work done on the main thread: the window handles the events that
// must not wait (input, finished reads, timers, its layout and drawing) and leaves
// idle work for later.
#pragma once

#include <glib.h>

// Dispatches the sources that are ready at redraw priority or more urgent, one round
// after another, until none is ready or budget_us microseconds have passed. Sources
// of idle priority do not run. Returns the number of rounds dispatched.
int dispatch_urgent_events(gint64 budget_us);
