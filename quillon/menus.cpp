// The main window's menus as data: one table per menu, one row per entry. The
// builder walks the tables; nothing here decides per entry in code.
#include "menus.h"

#include <glib/gi18n.h>

#include "classbrowser.h"
#include "editing_behaviours.h"
#include "find_replace.h"
#include "keyboard_macro.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "manual_browser.h"
#include "plugin.h"
#include "session.h"
#include "syntax_check.h"

namespace {

// Ready-made entries of the usual kinds: the toolkit's labels and accelerators.
enum class Standard {
  // The order must match the rows of the table in standard_info: none is 0, new_file is 1, and
  // about is 16. A value added in the middle needs its row at the same position, or the entries
  // after it get the wrong label and key.
  none, new_file, open, save, save_as, close, quit, undo, redo, cut, copy, paste,
  select_all, find, replace, preferences, about
};

// Label and hint are stored untranslated, only marked with N_(); the builder translates them when
// it creates the widgets. A key of 0 means the entry has no accelerator.
struct StandardInfo {
  const char *label;
  const char *hint;
  guint key;
  GdkModifierType mods;
};

constexpr GdkModifierType kCtrl = GDK_CONTROL_MASK;
constexpr GdkModifierType kShift = GDK_SHIFT_MASK;
constexpr GdkModifierType kAlt = GDK_MOD1_MASK;
constexpr GdkModifierType kNone = GdkModifierType(0);
// In C++ the built-in | on two enum values yields an int, which does not convert back to
// GdkModifierType by itself. The casts to int inside also keep the operator from calling itself.
// For example, kShift | kCtrl is 1 | 4 = 5.
constexpr GdkModifierType operator|(GdkModifierType a, GdkModifierType b) {
  return GdkModifierType(int(a) | int(b));
}

const StandardInfo &standard_info(Standard kind) {
  // Indexed by Standard.
  static const StandardInfo table[] = {
      {nullptr, nullptr, 0, kNone},
      {N_("_New"), N_("Create a new file"), GDK_KEY_n, kCtrl},
      {N_("_Open"), N_("Open a file"), GDK_KEY_o, kCtrl},
      {N_("_Save"), N_("Save the current file"), GDK_KEY_s, kCtrl},
      {N_("Save _As"), N_("Save the current file with a different name"), GDK_KEY_s, kShift | kCtrl},
      {N_("_Close"), N_("Close the current file"), GDK_KEY_w, kCtrl},
      {N_("_Quit"), N_("Quit the application"), GDK_KEY_q, kCtrl},
      {N_("_Undo"), N_("Undo the last action"), GDK_KEY_z, kCtrl},
      {N_("_Redo"), N_("Redo the undone action"), GDK_KEY_z, kShift | kCtrl},
      {N_("Cu_t"), N_("Cut the selection"), GDK_KEY_x, kCtrl},
      {N_("_Copy"), N_("Copy the selection"), GDK_KEY_c, kCtrl},
      {N_("_Paste"), N_("Paste the clipboard"), GDK_KEY_v, kCtrl},
      {N_("Select _All"), N_("Select everything"), GDK_KEY_a, kCtrl},
      {N_("_Find"), N_("Search for a string"), GDK_KEY_f, kCtrl},
      {N_("Find and _Replace"), N_("Search for a string and replace it"), GDK_KEY_r, kCtrl},
      {N_("_Preferences"), N_("Configure the application"), 0, kNone},
      {N_("_About"), N_("About this application"), 0, kNone},
  };
  // There is no range check, so `kind` must be one of the enumerators. Standard::save, for
  // instance, is 3 and picks the "_Save" row.
  return table[static_cast<int>(kind)];
}

enum class Kind { item, standard, submenu, numbered, separator };

// One menu row. `kind` decides which of the fields the builder reads, and the helper functions
// below set the others to null or 0. Those helpers fill the struct by position, so a field
// inserted here has to be inserted in each of them as well.
struct Entry {
  Kind kind;
  const char *label;
  const char *hint;
  guint key;
  GdkModifierType mods;
  GCallback handler;
  Standard standard;
  const Entry *children;   // submenu rows
  size_t child_count;
  GtkWidget **widgets;     // numbered rows: where the entries go; others: the entry itself
  int count;               // numbered rows
};

constexpr Entry item(const char *label, const char *hint, guint key, GdkModifierType mods,
                     GCallback handler) {
  return {Kind::item, label, hint, key, mods, handler, Standard::none, nullptr, 0, nullptr, 0};
}
// A label given here replaces the one from the standard table; hint, key and modifiers still come
// from the table.
constexpr Entry standard(Standard kind, GCallback handler, const char *label = nullptr) {
  return {Kind::standard, label, nullptr, 0, kNone, handler, kind, nullptr, 0, nullptr, 0};
}
constexpr Entry separator() {
  return {Kind::separator, nullptr, nullptr, 0, kNone, nullptr, Standard::none, nullptr, 0,
          nullptr, 0};
}
// The row count is deduced from the array, so it cannot drift from the table. Only a pointer to
// the rows is kept, which is why they are arrays that live as long as the program and are defined
// before the menu that refers to them.
template <size_t N>
constexpr Entry submenu(const char *label, const Entry (&rows)[N], GtkWidget **widget = nullptr) {
  return {Kind::submenu, label, nullptr, 0, kNone, nullptr, Standard::none, rows, N, widget, 0};
}
// `count` entries with one label and hint, each running the handler with its
// number (0, 1, ...) as data; later filled in and shown or hidden by their owner.
constexpr Entry numbered(int count, const char *label, const char *hint, GCallback handler,
                         GtkWidget **widgets) {
  // `widgets` must have room for at least `count` pointers, as the builder writes one for each
  // number.
  return {Kind::numbered, label, hint, 0, kNone, handler, Standard::none, nullptr, 0, widgets,
          count};
}

// These pointers are null until menus_create runs, and the accessors at the end of the file hand
// them out. No reference is held: the widgets belong to the menus that contain them.
GtkWidget *recent_items[MAIN_WINDOW_RECENT_ITEMS];
GtkWidget *plugin_items[MAIN_WINDOW_PLUGIN_ITEMS];
GtkWidget *plugins_menu_item;

// Shortens the tables and is undefined again after the last one. The function pointer cast in
// G_CALLBACK is not a constant expression, so the tables are const and could not be made
// constexpr.
#define CB(f) G_CALLBACK(f)

// A single row that expands to MAIN_WINDOW_RECENT_ITEMS widgets, all starting with the same
// placeholder label. reopen_recent tells them apart by the number it gets as data.
const Entry recent_menu[] = {
    numbered(MAIN_WINDOW_RECENT_ITEMS, N_("New Window"), N_("Create a new text viewer window"),
             CB(reopen_recent), recent_items),
};

// All tables share one accelerator group, so a key with its modifiers should appear once across
// all of them. Ctrl+O opens and Shift+Ctrl+O reloads; Ctrl+S saves and Shift+Ctrl+S is Save As.
const Entry file_menu[] = {
    standard(Standard::new_file, CB(on_new1_activate), N_("_New")),
    standard(Standard::open, CB(on_open1_activate)),
    item(N_("Open selected file"), N_("Open a file with the name currently selected in the editor"),
         GDK_KEY_Return, kCtrl, CB(on_openselected1_activate)),
    submenu(N_("R_eopen recent"), recent_menu),
    item(N_("Reload current file"), N_("Reload the file currently selected in the editor"),
         GDK_KEY_o, kShift | kCtrl, CB(on_reload1_activate)),
    separator(),
    standard(Standard::save, CB(on_save1_activate)),
    standard(Standard::save_as, CB(on_save_as1_activate)),
    item(N_("Save _All"), N_("Save all open unsaved files"), GDK_KEY_a, kShift | kAlt,
         CB(on_saveall1_activate)),
    item(N_("_Rename"), N_("Rename the current file 'on-the-fly'"), GDK_KEY_r, kShift | kAlt,
         CB(on_rename1_activate)),
    standard(Standard::close, CB(on_close1_activate)),
    separator(),
    standard(Standard::quit, CB(on_quit1_activate)),
};

// Indent and unindent use the same key and differ by the added Ctrl. Preferences has key 0 in the
// standard table and so gets no accelerator.
const Entry edit_menu[] = {
    standard(Standard::undo, CB(on_undo1_activate)),
    standard(Standard::redo, CB(on_redo1_activate)),
    separator(),
    standard(Standard::cut, CB(on_cut1_activate)),
    standard(Standard::copy, CB(on_copy1_activate)),
    standard(Standard::paste, CB(on_paste1_activate)),
    standard(Standard::select_all, CB(on_selectall1_activate)),
    separator(),
    standard(Standard::find, CB(on_find1_activate)),
    standard(Standard::replace, CB(on_replace1_activate)),
    separator(),
    item(N_("_Indent block"), N_("Indent the currently selected block"), GDK_KEY_i, kShift | kAlt,
         CB(block_indent)),
    item(N_("_Unindent block"), N_("Unindent the currently selected block"), GDK_KEY_i,
         kShift | kCtrl | kAlt, CB(block_unindent)),
    standard(Standard::preferences, CB(on_preferences1_activate)),
};

const Entry force_menu[] = {
    item(N_("PHP/HTML/XML"), N_("Force syntax highlighting to PHP/HTML/XML mode"), 0, kNone,
         CB(force_php)),
    item(N_("CSS"), N_("Force syntax highlighting to CSS mode"), 0, kNone, CB(force_css)),
    item(N_("SQL"), N_("Force syntax highlighting to SQL mode"), 0, kNone, CB(force_sql)),
    item(N_("C/C++"), N_("Force syntax highlighting to C/C++ mode"), 0, kNone, CB(force_cxx)),
    item(N_("Perl"), N_("Force syntax highlighting to Perl mode"), 0, kNone, CB(force_perl)),
    item(N_("Python"), N_("Force syntax highlighting to Python mode"), 0, kNone, CB(force_python)),
};

// F9 and F8 work in pairs: the plain key runs the check or shows the browser, and Shift with the
// same key takes the result or the browser away.
const Entry code_menu[] = {
    item(N_("_Syntax check"), N_("Check the syntax using the PHP command line binary"), GDK_KEY_F9,
         kNone, CB(syntax_check)),
    item(N_("_Clear syntax check"), N_("Remove the syntax check window"), GDK_KEY_F9, kShift,
         CB(syntax_check_clear)),
    separator(),
    item(N_("_Record keyboard macro start/stop"), N_("Record keyboard actions"), GDK_KEY_k, kAlt,
         CB(keyboard_macro_startstop)),
    item(N_("_Playback keyboard macro"), N_("Playback the stored keyboard macro"), GDK_KEY_k, kCtrl,
         CB(keyboard_macro_playback)),
    separator(),
    item(N_("S_how class browser"), N_("Show class browser"), GDK_KEY_F8, kNone,
         CB(classbrowser_show)),
    item(N_("H_ide class browser"), N_("Hide class browser"), GDK_KEY_F8, kShift,
         CB(classbrowser_hide)),
    separator(),
    submenu(N_("_Force highlighting mode"), force_menu),
};

// Laid out like the recent files: run_plugin receives the number of the entry, which is also its
// index in plugin_items.
const Entry plugins_menu[] = {
    numbered(MAIN_WINDOW_PLUGIN_ITEMS, N_("Run Plugin"), N_("Run this plugin"), CB(run_plugin),
             plugin_items),
};

const Entry help_menu[] = {
    item(N_("_PHP Help"), N_("Look for help on the currently selected function"), GDK_KEY_F1, kNone,
         CB(context_help)),
    standard(Standard::about, CB(on_about1_activate)),
};

// The top level, from left to right. Only the Plugins row passes a widget address, so that
// main_window_plugins_menu can return that entry later.
const Entry menu_bar[] = {
    submenu(N_("_File"), file_menu),
    submenu(N_("_Edit"), edit_menu),
    submenu(N_("_Code"), code_menu),
    submenu(N_("_Plugins"), plugins_menu, &plugins_menu_item),
    submenu(N_("_Help"), help_menu),
};

#undef CB

// Turns the tables into widgets. Both members are borrowed from the caller of menus_create, and
// `hints` must not be null because wire appends to it.
struct Builder {
  GtkAccelGroup *accel_group;
  std::vector<MenuHint> *hints;

  // Gives the entry its accelerator, handler and hint.
  GtkWidget *wire(GtkWidget *widget, const char *hint, guint key, GdkModifierType mods,
                  GCallback handler, gpointer data) {
    // The accelerator emits the same "activate" signal as a click, so one handler serves both.
    if (key != 0)
      gtk_widget_add_accelerator(widget, "activate", accel_group, key, mods, GTK_ACCEL_VISIBLE);
    if (handler != nullptr) g_signal_connect(widget, "activate", handler, data);
    // The pair keeps only a pointer to the text. That holds because the translation, or the
    // literal when there is none, stays in memory after the call.
    if (hint != nullptr) hints->emplace_back(widget, _(hint));
    gtk_widget_show(widget);
    return widget;
  }

  // Appends the rows in table order and calls itself for submenus, so nesting such as File >
  // Reopen recent needs no extra code. The menu bar and the menus are both GtkMenuShells, so one
  // method fills either.
  void fill(GtkMenuShell *shell, const Entry *rows, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      const Entry &row = rows[i];
      switch (row.kind) {
        case Kind::item:
          gtk_menu_shell_append(shell, wire(gtk_menu_item_new_with_mnemonic(_(row.label)), row.hint,
                                            row.key, row.mods, row.handler, nullptr));
          break;
        case Kind::standard: {
          const StandardInfo &info = standard_info(row.standard);
          const char *label = row.label != nullptr ? row.label : info.label;
          gtk_menu_shell_append(shell, wire(gtk_menu_item_new_with_mnemonic(_(label)), info.hint,
                                            info.key, info.mods, row.handler, nullptr));
          break;
        }
        case Kind::separator: {
          GtkWidget *line = gtk_separator_menu_item_new();
          // Separators do not pass through wire, so they are shown here; the bar is closed to
          // gtk_widget_show_all later, and nothing else would show them.
          gtk_widget_show(line);
          gtk_menu_shell_append(shell, line);
          break;
        }
        case Kind::numbered:
          // The number travels inside the pointer argument itself, so nothing is allocated and the
          // handler reads it back with GPOINTER_TO_INT. Since wire shows the widget it is given,
          // the hiding has to follow that call.
          for (int n = 0; n < row.count; ++n) {
            // Plain labels: file and plug-in names may contain "_".
            GtkWidget *widget = wire(gtk_menu_item_new_with_label(_(row.label)), row.hint, 0, kNone,
                                     row.handler, GINT_TO_POINTER(n));
            // Hidden until their owner gives them a file or a plug-in and shows them.
            gtk_widget_hide(widget);
            row.widgets[n] = widget;
            gtk_menu_shell_append(shell, widget);
          }
          break;
        case Kind::submenu: {
          GtkWidget *widget = gtk_menu_item_new_with_mnemonic(_(row.label));
          GtkWidget *menu = gtk_menu_new();
          gtk_menu_set_accel_group(GTK_MENU(menu), accel_group);
          fill(GTK_MENU_SHELL(menu), row.children, row.child_count);
          gtk_menu_item_set_submenu(GTK_MENU_ITEM(widget), menu);
          // What is stored is the entry in the parent menu, not the menu it opens, so hiding it
          // takes the whole submenu out of reach.
          if (row.widgets != nullptr) *row.widgets = widget;
          gtk_widget_show(widget);
          gtk_menu_shell_append(shell, widget);
          break;
        }
      }
    }
  }
};

// Runs when an entry is highlighted. The hint goes on the status bar's stack under its own
// context, above whatever is shown there.
void show_hint(GtkWidget *item, gpointer statusbar) {
  const char *hint = static_cast<const char *>(g_object_get_data(G_OBJECT(item), "menu-hint"));
  GtkStatusbar *bar = GTK_STATUSBAR(statusbar);
  gtk_statusbar_push(bar, gtk_statusbar_get_context_id(bar, "menu-hint"), hint);
}

void clear_hint(GtkWidget *, gpointer statusbar) {
  GtkStatusbar *bar = GTK_STATUSBAR(statusbar);
  // The same context name gives the same id, so this removes the hint pushed by show_hint and
  // leaves messages of other contexts alone. Each "select" needs its "deselect" for the stack to
  // stay balanced.
  gtk_statusbar_pop(bar, gtk_statusbar_get_context_id(bar, "menu-hint"));
}

}  // namespace

// Builds the whole bar and fills `hints` for menus_install_hints. The widget pointers go into
// file-level variables, so a second call would replace those of the first bar.
GtkWidget *menus_create(GtkAccelGroup *accel_group, std::vector<MenuHint> *hints) {
  GtkWidget *bar = gtk_menu_bar_new();
  Builder builder{accel_group, hints};
  builder.fill(GTK_MENU_SHELL(bar), menu_bar, G_N_ELEMENTS(menu_bar));
  // Every entry is shown (or kept hidden) here; showing the whole window later
  // must not bring back the entries and menus their owners hide.
  gtk_widget_show(bar);
  gtk_widget_set_no_show_all(bar, TRUE);
  return bar;
}

// Takes the list filled by menus_create, so it runs after it; the status bar need not exist while
// the menus are built. The status bar is handed to the signals as a plain pointer and has to stay
// alive as long as the entries can be highlighted.
void menus_install_hints(const std::vector<MenuHint> &hints, GtkStatusbar *statusbar) {
  for (const MenuHint &hint : hints) {
    // Stored without a destroy function, as the text is not owned by the entry. The pointer is
    // copied into the widget, so the vector may go away afterwards.
    g_object_set_data(G_OBJECT(hint.first), "menu-hint", const_cast<char *>(hint.second));
    g_signal_connect(hint.first, "select", G_CALLBACK(show_hint), statusbar);
    g_signal_connect(hint.first, "deselect", G_CALLBACK(clear_hint), statusbar);
  }
}

// Numbers run from 0 to MAIN_WINDOW_RECENT_ITEMS - 1. Anything outside gives null, and so does a
// valid number before menus_create has run, so callers have to test the result.
GtkWidget *main_window_recent_item(int number) {
  return number >= 0 && number < MAIN_WINDOW_RECENT_ITEMS ? recent_items[number] : nullptr;
}

// Same rule as for the recent files, with MAIN_WINDOW_PLUGIN_ITEMS as the limit.
GtkWidget *main_window_plugin_item(int number) {
  return number >= 0 && number < MAIN_WINDOW_PLUGIN_ITEMS ? plugin_items[number] : nullptr;
}

// The "_Plugins" entry of the bar, or null before menus_create.
GtkWidget *main_window_plugins_menu() { return plugins_menu_item; }
