// Colouring a large document ahead on a worker thread. A tab's lexer is wrapped in a
// lexer object of our own: when a large text has been loaded, a second instance of the
// same lexer colours an immutable copy of it on a thread (through a document object of
// our own) while the editor goes on; when the component asks the wrapper to colour a
// range, it copies the thread's styles, fold levels and line states instead of lexing,
// waiting for the thread where it has not got that far yet. The thread never touches
// the component. Edits made meanwhile shift the thread's results; the lines around an
// edit are coloured by the real lexer until its state meets the thread's again.
#ifndef QUILLON_BACKGROUND_LEXING_H
#define QUILLON_BACKGROUND_LEXING_H

#include <glib.h>

#include "gtkscintilla.h"

// Gives the widget the lexer with the component's numeric id, wrapped so that a large
// document can be coloured ahead (as gtk_scintilla_set_lexer otherwise).
void background_lexing_set_lexer(GtkScintilla *scintilla, gint lexer);

// The widget's text is about to be replaced (or has just been replaced) by the
// `length` bytes of `text`, a g_malloc block. From the size threshold on, with the
// wrapping lexer set, the text is coloured ahead on a thread, and TRUE says that the
// colouring has taken the block over: the thread only reads it until
// background_lexing_text_in_place is called, and frees it itself. FALSE leaves the
// block to the caller.
gboolean background_lexing_start(GtkScintilla *scintilla, gchar *text, gsize length);

// The text handed to background_lexing_start is in the widget now: the thread may give
// the pages of the block it has lexed back to the system, and free it when it ends.
void background_lexing_text_in_place(GtkScintilla *scintilla);

// Stops and joins the widget's colouring thread and forgets its results (before the
// text is replaced); the component colours the text itself from then on.
void background_lexing_stop(GtkScintilla *scintilla);

// Whether the widget still holds results of a colouring thread not yet handed over.
gboolean background_lexing_active(GtkScintilla *scintilla);

// Whether the widget's colouring thread has ended and all the styles it made are in
// the component's style buffer, ahead of the component's colouring (the fold levels
// and line states follow when the component colours).
gboolean background_lexing_styles_handed_over(GtkScintilla *scintilla);

// The size from which a loaded text is coloured ahead (1 MB; tests lower it).
void background_lexing_set_threshold(gsize bytes);

// The most text (in bytes) whose results the thread keeps ready before it waits for
// them to be handed over, which bounds their memory (16 MB; tests lower it).
void background_lexing_set_ready_limit(gsize bytes);

// The text the thread lexes at once before it hands the results over (1 MB; tests
// lower it).
void background_lexing_set_piece_size(gsize bytes);

// Lines whose colouring has been copied from a thread's results since the start.
guint64 background_lexing_lines_handed_over(void);

// The thread keeps its results in memory mapped for them alone, in blocks of this size
// (1 MB; tests lower it), each unmapped once every result in it has been let go, so
// that what has been handed over goes back to the system at once.
void background_lexing_set_block_size(gsize bytes);

// At most this many blocks mapped at once, of every widget's thread: a block beyond it
// is refused as when the system has no memory left (no limit at first; tests set one).
void background_lexing_set_block_limit(guint blocks);

// Blocks of results' memory mapped now, of every widget's thread.
guint background_lexing_blocks_mapped(void);

#endif
