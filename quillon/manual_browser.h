// The manual browser: help tabs that show pages of a local copy of the PHP manual
// (or the suite's generated reference) in a web view, F1 on the selected name, and
// links followed through the page search.
//
// A help tab shows local files only: the page's scripts are off, every navigation goes
// through the page search, and the page's content policy lets nothing load from
// anywhere but local files.
#ifndef QUILLON_MANUAL_BROWSER_H
#define QUILLON_MANUAL_BROWSER_H

#include <gtk/gtk.h>

struct Editor;

// Help > PHP Help (F1): opens a help tab for the selected text of the current
// editing tab. Does nothing without a tab, in a help tab, or without a selection.
void context_help(GtkWidget *widget, gpointer data);

// Fills the new help tab `editor` for `topic` and appends its page. Returns FALSE,
// after the "not found" message box, when no page exists for the topic; the tab
// layer then drops the record.
gboolean tab_create_help(Editor *editor, GString *topic);

// The page search: a new string with the path of the first candidate that exists,
// or NULL (after printing "Help for function not found: ...").
gchar *tab_help_find_helpfile(const gchar *topic);

// One candidate, with the topic as given and then with "_" → "-": a new string with
// the name that exists, or NULL. `suffix` may be NULL.
gchar *tab_help_try_filename(const gchar *prefix, const gchar *topic, const gchar *suffix);

// Renders the page at `path` into the help tab. A file that cannot be examined
// leaves the page as it was.
void tab_help_load_file(Editor *editor, const gchar *path);

// A link to `target` (the URI the view resolved it to) was followed in the page
// shown by `document`: shows the page the search finds for it in the same tab,
// or leaves the page as it is.
void tab_help_link_clicked(GObject *document, const gchar *target);

// Edit > Copy in a help tab: puts the text selected in the page on the clipboard;
// without a selection the clipboard keeps what it holds. The page answers on the
// main loop, so the text arrives there a little later.
void tab_help_copy(Editor *editor);

#endif
