// The editor's one application window: its widgets, the tab every command acts on,
// and the functions that build it and keep its title, geometry and current tab up
// to date.
#ifndef QUILLON_MAIN_WINDOW_H
#define QUILLON_MAIN_WINDOW_H

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "differing_part.h"

struct Editor;

// The single process-wide record of the main window. Its widgets belong to the
// window and live as long as it does.
struct MainWindow {
  GtkWidget *window = nullptr;  // the application window

  GtkWidget *main_toolbar = nullptr;  // "toolbar1": file and edit buttons
  GtkWidget *button_new = nullptr;
  GtkWidget *button_open = nullptr;
  GtkWidget *button_save = nullptr;
  GtkWidget *button_save_as = nullptr;
  GtkWidget *button_close = nullptr;
  GtkWidget *button_undo = nullptr;
  GtkWidget *button_redo = nullptr;
  GtkWidget *button_cut = nullptr;
  GtkWidget *button_copy = nullptr;
  GtkWidget *button_paste = nullptr;
  GtkWidget *button_find = nullptr;
  GtkWidget *button_replace = nullptr;

  GtkWidget *search_toolbar = nullptr;  // "toolbar_search"
  GtkWidget *search_label = nullptr;    // "Search for: "
  GtkWidget *search_entry = nullptr;    // incremental search
  GtkWidget *goto_label = nullptr;      // "Go to line: "
  GtkWidget *goto_entry = nullptr;      // go to line

  GtkWidget *main_vertical_pane = nullptr;    // work area above, syntax check below
  GtkWidget *main_horizontal_pane = nullptr;  // class browser left, notebook right

  GtkWidget *appbar = nullptr;  // status bar (with a progress bar beside it); shows menu hints

  GtkWidget *notebook = nullptr;  // one page per tab, in the order of `editors`

  // The syntax-check output list; its model is made and filled by the syntax check.
  GtkWidget *lint_scrolled_window = nullptr;
  GtkWidget *lint_view = nullptr;
  GtkCellRenderer *lint_renderer = nullptr;
  GtkTreeViewColumn *lint_column = nullptr;
  GtkTreeSelection *lint_selection = nullptr;

  Editor *current_editor = nullptr;  // the tab every command acts on, or none

  // The class browser tree. The store has five columns:
  // string, int, string, int, int (name, line, file name, type, id).
  GtkWidget *classbrowser_scrolled_window = nullptr;
  GtkTreeStore *classbrowser_store = nullptr;
  GtkWidget *classbrowser_view = nullptr;
  GtkTreeSelection *classbrowser_selection = nullptr;
  GtkWidget *classbrowser_label = nullptr;  // "FILE: " at creation

  GtkClipboard *clipboard = nullptr;  // the desktop clipboard used by cut, copy, paste
};

extern MainWindow main_window;

// Builds and shows the window: icon, geometry, menus, status bar, toolbars, panes.
void main_window_create();
void main_window_create_panes();
void main_window_fill_panes();

// Sets the window title from the current tab.
void update_app_title();

// The tab's full name shortened against the current directory and the full
// names of all plain tabs (get_differing_part, from differing_part.h).
std::string get_differing_part_editor(Editor *editor);

// Signal handlers of the window and the notebook.
void on_notebook_switch_page(GtkNotebook *notebook, GtkWidget *page, guint page_num,
                             gpointer user_data);
gboolean main_window_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer user_data);
void main_window_resize(GtkWidget *widget, GdkRectangle *allocation, gpointer user_data);
void classbrowser_accept_size(GtkWidget *widget, GdkRectangle *allocation, gpointer user_data);

// The Force-highlighting menu: switch the current editing tab's language.
void force_php(GtkWidget *widget, gpointer data);
void force_css(GtkWidget *widget, gpointer data);
void force_sql(GtkWidget *widget, gpointer data);
void force_cxx(GtkWidget *widget, gpointer data);
void force_perl(GtkWidget *widget, gpointer data);
void force_python(GtkWidget *widget, gpointer data);

void on_preferences1_activate(GtkWidget *widget, gpointer data);
void on_about1_activate(GtkWidget *widget, gpointer data);

// The numbered entries of the "Reopen recent" (0..19) and "Plugins" (0..29)
// submenus, and the "_Plugins" entry of the menu bar, for the recent-files list
// and the plug-ins to label, show and hide.
enum { MAIN_WINDOW_RECENT_ITEMS = 20, MAIN_WINDOW_PLUGIN_ITEMS = 30 };
GtkWidget *main_window_recent_item(int number);
GtkWidget *main_window_plugin_item(int number);
GtkWidget *main_window_plugins_menu();

// Where the window icon and the About box logo are read from: $QUILLON_ICON when
// set, otherwise the first existing of the fixed path, the installed copy and the
// build tree's copy (the fixed path when none exists).
std::string main_window_icon_path();

#endif
