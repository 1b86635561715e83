// Ctrl+End and Ctrl+Shift+End in a tab whose lines wrap, answered at once.
//
// With wrapping on, the editing component lays out the lines it has not wrapped yet in
// idle time, a slice at a time, from the top. Its own document-end commands first lay
// out every line still waiting (a caret move to a line beyond the wrapped part makes it
// wrap the whole rest of the document before it places the view), which in a large file
// keeps every key waiting for seconds. These keys are handled here instead: the caret
// goes to the end and the view is placed from the line heights known so far; once the
// lines shown have been laid out (each paint wraps the lines it shows) the view is put
// right around the caret again, and the rest of the document goes on wrapping in idle
// time. Once the whole document has wrapped the result is the component's own.
#ifndef QUILLON_DOCUMENT_END_H
#define QUILLON_DOCUMENT_END_H

#include <gtk/gtk.h>

#include "gtkscintilla.h"

// Lets the document-end keys pressed in `scintilla` be handled as above. For the
// editing widget of a tab; keys reach the component's own widget, so the handler is
// connected there.
void document_end_take_keys(GtkScintilla *scintilla);

// Moves the caret to the end of the text (extending the selection from its anchor
// when `extend` is set), scrolls it into view from the line heights known so far and
// keeps it in view over the next paints, which wrap the lines shown.
void document_end_move(GtkScintilla *scintilla, gboolean extend);

#endif
