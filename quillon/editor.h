// The record of one notebook tab of the editor and the ordered list of all tabs.
#ifndef QUILLON_EDITOR_H
#define QUILLON_EDITOR_H

#include <gtk/gtk.h>

// What a tab holds; decides which commands may act on it.
enum {
  KIND_PLAIN = 1,   // untitled, or a file whose language was not recognised
  KIND_PHP = 2,
  KIND_CSS = 3,
  KIND_SQL = 4,
  KIND_HELP = 5,    // a manual page: no editing widget
  KIND_CXX = 6,     // C/C++
  KIND_PERL = 7,
  KIND_PYTHON = 8
};

struct TabIoQueue;

// One command recorded by the keyboard macro recorder of a tab.
struct MacroEvent {
  gint message;    // the editing component's message number
  gulong wparam;   // its first parameter as reported
  glong lparam;    // its second parameter; for message 2170 an owned copy of the text
};

// One tab. Allocated zero-filled by tab_new_editor and owned by `editors`.
struct Editor {
  gint kind;
  GtkWidget *scintilla;             // the GtkScintilla page of an editing tab; NULL for help
  GtkWidget *help_scrolled_window;  // the page of a help tab; NULL otherwise
  GObject *help_document;           // the help page's document
  GtkWidget *help_view;             // the help page's view
  GString *file_fullname;           // URI ("file:///..."), "Untitled", or the help title
  gchar *file_shortname;            // last path component; owned for editing tabs
  gchar *help_function;             // the function a help tab was opened for (owned)
  GString *opened_from;             // untitled tabs: folder (with "/") of the tab current at creation
  gint saved;                       // 1 when the text is at its save point
  GtkWidget *label;                 // the notebook tab label
  GSList *macro_events;             // MacroEvent*, in recording order (newest first while recording)
  gint macro_recording;             // 1 while recording
  gint converted_to_utf;            // 1 when loaded from the locale's encoding: saving converts back
  gint untitled;                    // 1 for a tab created without a name that has not got one
  gint saved_caret_pos;             // caret position remembered when a load starts
  gint saved_caret_line;            // caret line remembered when a load starts
  gint64 file_size;                 // size reported when the load started (64-bit)
  gint load_failed;                 // 1 after a failed load until a load or a write succeeds:
                                    // the unchanged tab is then not saved over the file

  // Asynchronous file operations of this tab. They run one at a time, in the
  // order they were asked for. Closing the tab cancels its load and drops what
  // still waits; a write already under way finishes without the tab.
  GCancellable *io_cancellable;  // cancels the tab's loads
  TabIoQueue *io_queue;          // operations waiting for their turn
  gint io_pending;               // loads and writes of this tab running or waiting

  // The file as this tab last loaded or wrote it (modification time in
  // nanoseconds and size, -1 when it was not there); disk_known is 0 when that is
  // not known (a name given by Save As or Rename).
  // Save asks before replacing a file changed since; becoming current offers
  // Reload. disk_declined_* is a change whose Reload the user declined.
  gint disk_known;
  gint64 disk_mtime_ns;
  gint64 disk_size;
  gint64 disk_declined_mtime_ns;
  gint64 disk_declined_size;
};

// Every tab, in notebook page order: a record's position is its page number.
extern GSList *editors;

#endif
