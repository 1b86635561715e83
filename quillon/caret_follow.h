// Keeps the caret in view over the next paints of a tab whose lines wrap.
//
// The editing component lays out wrapped lines in idle time, a slice at a time from
// the top, and lays out the lines it shows as it paints them. A caret moved far ahead
// and scrolled into view from the heights known so far (a line not laid out yet counts
// as one display line) can then be pushed below the view by the paint that lays out
// the lines shown. For a few paints after such a move the caret is scrolled back into
// view, until a paint shows it or the caret leaves the line it was put on; the
// component's own far moves instead lay out every line before the caret first, which
// in a large file keeps the user waiting for seconds.
#ifndef QUILLON_CARET_FOLLOW_H
#define QUILLON_CARET_FOLLOW_H

#include <gtk/gtk.h>

#include "gtkscintilla.h"

// Follows the caret over the next paints of `scintilla` as above, while it stays on
// the line it is on now, or with `on_last_line` while it stays on the last line of the
// text (typing at the end keeps it there). Replaces a follow started before.
void caret_follow_paints(GtkScintilla *scintilla, gboolean on_last_line);

#endif
