// The File and Edit menu commands, the unsaved-changes questions they share, and
// the start-up and shut-down steps of the editor.
#ifndef QUILLON_MAIN_WINDOW_CALLBACKS_H
#define QUILLON_MAIN_WINDOW_CALLBACKS_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

struct Editor;

// 1 while the editor asks about unsaved tabs at exit or closes all tabs; while it
// is set, switching tabs does not update the window title.
extern int is_app_closing;
// 1 once a plug-in switched debug output on: "DEBUG: " trace lines are printed.
extern int DEBUG_MODE;

// Start-up and shut-down.
void force_config_folder();
void main_window_open_command_line_files(char **argv, int argc);
// True once Quit was given (the window closed, or the menu entry), also when that
// happened before the main loop started: start-up then opens nothing more and does
// not enter the loop.
bool main_window_quitting();
void create_untitled_if_empty();
void quit_application();
void close_all_tabs();
gboolean main_window_delete_event(GtkWidget *widget, GdkEvent *event, gpointer user_data);
void main_window_destroy_event(GtkWidget *widget, gpointer user_data);

// File menu. Every handler acts on main_window.current_editor.
void on_new1_activate(GtkWidget *widget, gpointer data);
void on_open1_activate(GtkWidget *widget, gpointer data);
void on_openselected1_activate(GtkWidget *widget, gpointer data);
void on_reload1_activate(GtkWidget *widget, gpointer data);
void on_save1_activate(GtkWidget *widget, gpointer data);
void on_save_as1_activate(GtkWidget *widget, gpointer data);
void on_saveall1_activate(GtkWidget *widget, gpointer data);
void on_rename1_activate(GtkWidget *widget, gpointer data);
void on_close1_activate(GtkWidget *widget, gpointer data);
void on_quit1_activate(GtkWidget *widget, gpointer data);

// The steps of Open, Reload, Save As and Rename after their chooser or question.
void open_file_ok(const std::vector<std::string> &names);
void on_reload_confirm(gint reply);
void save_file_as_ok(const gchar *uri);
void save_file_as_confirm_overwrite(gint reply, const gchar *uri);
void rename_file_ok(const gchar *uri);
void rename_file_overwrite_confirm(gint reply, const gchar *uri);
void rename_file(const gchar *uri);

// Closing tabs. try_close_page: 1 when the tab was closed. try_save_page (the
// unsaved-changes question): 1 when the user chose to lose the changes (the tab is
// closed first when `close` is set). can_all_tabs_be_saved: 1 when quitting may go on.
gint try_close_page(Editor *editor);
gint try_save_page(Editor *editor, gint close);
gint can_all_tabs_be_saved();
// Makes the page to the left of the tab current, removes the tab's page and its
// record from `editors`, and frees the record.
void close_page(Editor *editor);
// Makes the n-th tab the current page and current_editor (none when there is none).
void set_active_tab(gint page_num);

// Edit menu. Copy also works in help tabs; the others need an editing tab.
void on_undo1_activate(GtkWidget *widget, gpointer data);
void on_redo1_activate(GtkWidget *widget, gpointer data);
void on_cut1_activate(GtkWidget *widget, gpointer data);
void on_copy1_activate(GtkWidget *widget, gpointer data);
void on_paste1_activate(GtkWidget *widget, gpointer data);
void on_selectall1_activate(GtkWidget *widget, gpointer data);
void on_paste_got_from_cliboard(GtkClipboard *clipboard, const gchar *text, gpointer data);

#endif
