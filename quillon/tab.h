// Document tabs: creating and finding them, loading and writing their files,
// save-point tracking, language detection and the editing widget's set-up.
#ifndef QUILLON_TAB_H
#define QUILLON_TAB_H

#include <gtk/gtk.h>

#include "editor.h"
#include "paths.h"

struct Preferences;

// Creating and finding tabs.
Editor *tab_new_editor();
// Returns 1 when a tab was created (or a help tab attempted), 0 when the user
// declined to create a missing file. `name` may be NULL for an untitled tab.
gint tab_create_new(gint kind, GString *name);
// Brings the tab of `name` forward (reloading it) or opens it, then moves to `line`
// (counted from 1; 0 is the beginning) and records the name as recently opened.
gint switch_to_file_or_open(const gchar *name, gint line);
Editor *editor_find_from_scintilla(GtkWidget *widget);
Editor *editor_find_from_help(gpointer object);
void close_saved_empty_Untitled();
// Frees a record that is no longer in `editors` (its pages are gone already).
void tab_free_editor(Editor *editor);

// Loading and writing through GIO on the main loop.
void tab_load_file(Editor *editor);
// Inserts a loaded text: as it is when it is UTF-8 (is_utf8, as the caller has
// checked), else converted from the locale's encoding.
void tab_validate_buffer_and_insert(const gchar *buffer, gsize length, Editor *editor, gboolean is_utf8);
void tab_reset_scintilla_after_open(Editor *editor);
// When a load of the tab is running or waiting, its end puts the caret on `line`
// (counted from 1, as goto_line_int does) instead of back on the line the caret was
// on when it began. Returns FALSE, doing nothing, when no load is pending.
gboolean tab_goto_line_after_load(Editor *editor, gint line);
// Writes the tab's text to its full name, once the tab's earlier loads and writes
// have finished. When `delete_after` is given, that file is deleted once the new
// one has been written successfully (Rename). A tab whose last load failed is not
// written (an error is shown) until its text changes.
void tab_file_save(Editor *editor, const gchar *delete_after = nullptr);
// Detaches the tab from its file operations before it goes away: its load is
// cancelled, operations still waiting are dropped, a write under way finishes
// without it.
void tab_cancel_io(Editor *editor);
// Runs the main loop until every write under way has finished, also those of
// closed tabs (at exit, so that no save is abandoned half-way).
void tab_wait_for_writes();

// Remembers the file's modification time and size as the tab now knows it (after
// a load or a write), and forgets them (tab_forget_disk_state) when the tab gets
// a new name.
void tab_note_disk_state(Editor *editor);
void tab_forget_disk_state(Editor *editor);
// True when the tab's file on disk has changed since the tab loaded or wrote it.
gboolean tab_changed_on_disk(Editor *editor);
// For a tab that has become current: when its file changed on disk meanwhile,
// offers to reload it (once per change).
void tab_offer_reload_if_changed(Editor *editor);

// Tells (on standard output and in an error box) where backups left by saves that
// were interrupted while rewriting a file in place are kept; at start-up.
void tab_report_leftover_backups();

// The file-access error dialog (non-modal).
void gnome_vfs_print_error(const GError *error, const gchar *name);
void report_vfs_error(const gchar *name, const gchar *detail, const GError *error,
                      GtkWidget *parent_window);

// Save point and names.
void save_point_reached(GtkWidget *scintilla, gpointer user_data);
void save_point_left(GtkWidget *scintilla, gpointer user_data);
// Shows the tab's short name in its label, black when saved and red otherwise, and
// updates the window title: for a tab that got a new name.
void tab_show_name(Editor *editor);
void register_file_opened(const gchar *name);
gboolean editor_is_local(Editor *editor);
// NULL when not local, else a new string with the local path.
gchar *editor_convert_to_local(Editor *editor);

// Language.
gboolean is_php_file(const gchar *name);
gboolean is_css_file(const gchar *name);
gboolean is_cxx_file(const gchar *name);
gboolean is_perl_file(const gchar *name);
gboolean is_python_file(const gchar *name);
gboolean is_sql_file(const gchar *name);
// Sets the tab up for the language its name says, by each check below in turn.
void tab_check_language(Editor *editor);
void tab_check_php_file(Editor *editor);
void tab_check_css_file(Editor *editor);
void tab_check_cxx_file(Editor *editor);
void tab_check_perl_file(Editor *editor);
void tab_check_python_file(Editor *editor);
void tab_check_sql_file(Editor *editor);
void set_editor_to_php(Editor *editor);
void set_editor_to_css(Editor *editor);
void set_editor_to_sql(Editor *editor);
void set_editor_to_cxx(Editor *editor);
void set_editor_to_perl(Editor *editor);
void set_editor_to_python(Editor *editor);

// Widget configuration.
void tab_set_general_scintilla_properties(Editor *editor);
void tab_set_configured_scintilla_properties(GtkWidget *scintilla, const Preferences &prefs);

// Diagnostics.
void debug_dump_editors();

#endif
