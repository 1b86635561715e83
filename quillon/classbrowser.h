// The class browser: the tree in the left pane of the main window that lists the PHP
// classes, their methods and the top-level functions of the PHP files open in tabs and
// of every other PHP file in the same directories. Double-clicking a row opens the file
// at the definition; a click shows the row's file and line in the label under the tree.
// The lists and the scanner live in the core library (classbrowser_scan.h); this module
// keeps the one browser of the process and mirrors its records into the tree store.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "classbrowser_scan.h"

// Columns of the main window's class-browser tree store (string, int, string, int, int).
enum {
  NAME_COLUMN = 0,      // class name, or "name(parameters)" for a function
  LINE_NUMBER_COLUMN,   // 1-based line of the definition
  FILENAME_COLUMN,      // path of the file
  TYPE_COLUMN,          // one of the CB_ITEM_TYPE_ kinds below
  ID_COLUMN,            // identifierid of the record behind the row
  CLASSBROWSER_N_COLUMNS
};

enum {
  CB_ITEM_TYPE_CLASS = 1,
  CB_ITEM_TYPE_CLASS_METHOD = 2,
  CB_ITEM_TYPE_FUNCTION = 3
};

// Rebuilds the browser from the open tabs and their directories. Does nothing while the
// browser is hidden (pane position 0). The window handles its events while an update
// reads the files, a long file included, and while the rows go in. A request made
// meanwhile (from one of those events) is not nested: while the files are read the
// running update stops reading and the new one starts over; once the rows go in, the
// new one runs after the current one ends.
void classbrowser_update(void);

// While held (calls nest), updates asked for only note the request; the last
// release runs one update for all of them. Opening several files at once so
// reads the folders once instead of once per file.
void classbrowser_hold_updates(void);
void classbrowser_release_updates(void);
// The program is quitting: an update running now ends at its next round of event
// handling, and none starts any more.
void classbrowser_stop_updates(void);
// The number of updates run so far in this process.
unsigned classbrowser_updates_run(void);

// The Code-menu entries "Show class browser" and "Hide class browser".
void classbrowser_show(void);
void classbrowser_hide(void);

// "button_press_event" of the tree view: a double or triple click opens the selected
// row's file at its line. Never consumes the event.
gboolean treeview_double_click(GtkWidget *widget, GdkEventButton *event, gpointer user_data);

// "button_release_event" of the tree view: shows the selected row in the label and gives
// the current tab's editing widget the focus. Never consumes the event.
gboolean treeview_click_release(GtkWidget *widget, GdkEventButton *event, gpointer user_data);

// Sets the label under the tree to "FILE: " + shortened file name + "(line)".
void classbrowser_update_selected_label(const gchar *filename, gint line);

// The member-function completion list for the word between start and end in the widget:
// every known function or method name beginning with that word (case-sensitive), sorted
// byte-wise, duplicates kept, joined by spaces with one trailing space. No list (nullopt)
// when nothing matches.
std::optional<std::string> get_member_function_completion_list(GtkWidget *scintilla, gint wordStart,
                                                               gint wordEnd);

// Shows that list in the widget's auto-completion box with end - start characters typed;
// shows nothing when there is no list.
void autocomplete_member_function(GtkWidget *scintilla, gint wordStart, gint wordEnd);

// The browser's records (read-only view for other modules and tests).
const ClassBrowserLists &classbrowser_lists(void);
