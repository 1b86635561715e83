// The main window's menus, toolbars and panes as built: every entry's label,
// accelerator and command, the status-bar hints, the toolbar buttons and the
// widgets of the panes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "classbrowser.h"
#include "editor_test_fixture.h"
#include "find_replace.h"
#include "goto_line.h"
#include "editing_behaviours.h"
#include "keyboard_macro.h"
#include "manual_browser.h"
#include "plugin.h"
#include "session.h"
#include "syntax_check.h"

namespace {

// The menus as their tables build them: no plug-in folder, so no plug-in relabels
// the numbered entries.
const bool without_plugins = g_setenv("QUILLON_PLUGIN_DIR", "/nonexistent/plugins", TRUE);

// GoogleTest takes ownership of the environment and calls its set-up before the first test.
// Objects at namespace scope in one file are initialised in order of definition, so the plug-in
// folder variable above is already set when this environment is constructed.
const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new editor_test::MainWindowEnvironment);

// One expected menu entry. An empty label is a separator; `children` describe a
// submenu; `numbered` entries are `count` copies running the handler with their
// number as data.
struct Row {
  // Compared character for character with the item's own label, so the underscore that marks the
  // mnemonic belongs in it.
  std::string label;
  // Parsed before the comparison, so the order in which the modifiers are written does not matter.
  // An empty value is a check too: the item must then have no accelerator at all.
  std::string accel;  // in the toolkit's accelerator syntax; empty for none
  // May be null for separators and submenus, whose rows are finished before it is read; check_menu
  // fails on any other row without one.
  GCallback handler;
  std::string hint;   // "*" for a standard entry: any non-empty hint
  // When this is not empty, check_menu descends into the item's submenu and looks at neither
  // `handler` nor `hint` of this row.
  std::vector<Row> children;
  // Zero stands for an ordinary row that matches one item.
  int count = 0;
};

// Use this where the hint is the program's own wording, which then has to match exactly.
Row entry(const std::string &label, const std::string &accel, GCallback handler,
          const std::string &hint) {
  return Row{label, accel, handler, hint, {}, 0};
}
// Label, accelerator and handler are still compared exactly; the hint alone is left open, because
// "*" accepts whatever non-empty text the status bar shows.
Row standard(const std::string &label, const std::string &accel, GCallback handler) {
  return Row{label, accel, handler, "*", {}, 0};
}
// The empty label is tested before anything else in the row, so the remaining fields are just
// fillers.
Row separator() { return Row{"", "", nullptr, "", {}, 0}; }
// The list must not be empty: a row without children is taken for an ordinary entry, and its null
// handler then fails the check.
Row submenu(const std::string &label, std::vector<Row> children) {
  return Row{label, "", nullptr, "", std::move(children), 0};
}
// The copies share label, handler and hint and differ in their data, which runs from 0 to count -
// 1. They are expected to have no accelerator.
Row numbered(int count, const std::string &label, GCallback handler, const std::string &hint) {
  return Row{label, "", handler, hint, {}, count};
}

// Keeps the table below readable; it is undefined again right after the table so that the short
// name does not leak into the rest of the file.
#define CB(f) G_CALLBACK(f)

const std::vector<Row> &expected_menu_bar() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. Order matters here, since rows are matched with the items by position.
  static const std::vector<Row> bar = {
      submenu("_File",
              {
                  standard("_New", "<Control>n", CB(on_new1_activate)),
                  standard("_Open", "<Control>o", CB(on_open1_activate)),
                  entry("Open selected file", "<Control>Return", CB(on_openselected1_activate),
                        "Open a file with the name currently selected in the editor"),
                  submenu("R_eopen recent", {numbered(20, "New Window", CB(reopen_recent),
                                                      "Create a new text viewer window")}),
                  entry("Reload current file", "<Shift><Control>o", CB(on_reload1_activate),
                        "Reload the file currently selected in the editor"),
                  separator(),
                  standard("_Save", "<Control>s", CB(on_save1_activate)),
                  standard("Save _As", "<Shift><Control>s", CB(on_save_as1_activate)),
                  entry("Save _All", "<Shift><Alt>a", CB(on_saveall1_activate),
                        "Save all open unsaved files"),
                  entry("_Rename", "<Shift><Alt>r", CB(on_rename1_activate),
                        "Rename the current file 'on-the-fly'"),
                  standard("_Close", "<Control>w", CB(on_close1_activate)),
                  separator(),
                  standard("_Quit", "<Control>q", CB(on_quit1_activate)),
              }),
      submenu("_Edit",
              {
                  standard("_Undo", "<Control>z", CB(on_undo1_activate)),
                  standard("_Redo", "<Shift><Control>z", CB(on_redo1_activate)),
                  separator(),
                  standard("Cu_t", "<Control>x", CB(on_cut1_activate)),
                  standard("_Copy", "<Control>c", CB(on_copy1_activate)),
                  standard("_Paste", "<Control>v", CB(on_paste1_activate)),
                  standard("Select _All", "<Control>a", CB(on_selectall1_activate)),
                  separator(),
                  standard("_Find", "<Control>f", CB(on_find1_activate)),
                  standard("Find and _Replace", "<Control>r", CB(on_replace1_activate)),
                  separator(),
                  entry("_Indent block", "<Shift><Alt>i", CB(block_indent),
                        "Indent the currently selected block"),
                  entry("_Unindent block", "<Shift><Control><Alt>i", CB(block_unindent),
                        "Unindent the currently selected block"),
                  standard("_Preferences", "", CB(on_preferences1_activate)),
              }),
      submenu("_Code",
              {
                  entry("_Syntax check", "F9", CB(syntax_check),
                        "Check the syntax using the PHP command line binary"),
                  entry("_Clear syntax check", "<Shift>F9", CB(syntax_check_clear),
                        "Remove the syntax check window"),
                  separator(),
                  entry("_Record keyboard macro start/stop", "<Alt>k", CB(keyboard_macro_startstop),
                        "Record keyboard actions"),
                  entry("_Playback keyboard macro", "<Control>k", CB(keyboard_macro_playback),
                        "Playback the stored keyboard macro"),
                  separator(),
                  entry("S_how class browser", "F8", CB(classbrowser_show), "Show class browser"),
                  entry("H_ide class browser", "<Shift>F8", CB(classbrowser_hide),
                        "Hide class browser"),
                  separator(),
                  submenu("_Force highlighting mode",
                          {
                              entry("PHP/HTML/XML", "", CB(force_php),
                                    "Force syntax highlighting to PHP/HTML/XML mode"),
                              entry("CSS", "", CB(force_css), "Force syntax highlighting to CSS mode"),
                              entry("SQL", "", CB(force_sql), "Force syntax highlighting to SQL mode"),
                              entry("C/C++", "", CB(force_cxx),
                                    "Force syntax highlighting to C/C++ mode"),
                              entry("Perl", "", CB(force_perl),
                                    "Force syntax highlighting to Perl mode"),
                              entry("Python", "", CB(force_python),
                                    "Force syntax highlighting to Python mode"),
                          }),
              }),
      submenu("_Plugins", {numbered(30, "Run Plugin", CB(run_plugin), "Run this plugin")}),
      submenu("_Help",
              {
                  entry("_PHP Help", "F1", CB(context_help),
                        "Look for help on the currently selected function"),
                  standard("_About", "", CB(on_about1_activate)),
              }),
  };
  return bar;
}

#undef CB

// Lists the children in the container's order, hidden ones included, which is why the numbered
// menu entries are found although some wait hidden. The pointers are borrowed: the container still
// owns the widgets.
std::vector<GtkWidget *> children_of(GtkWidget *container) {
  std::vector<GtkWidget *> result;
  GList *list = gtk_container_get_children(GTK_CONTAINER(container));
  for (GList *node = list; node != nullptr; node = node->next)
    result.push_back(GTK_WIDGET(node->data));
  // Frees the list nodes alone, since the call that made the list hands over the list but not the
  // widgets in it.
  g_list_free(list);
  return result;
}

// Looks one level deep, among the direct children of the window's single child. The result is null
// when no menu bar is there, so callers check it before use.
GtkWidget *menu_bar() {
  GtkWidget *contents = gtk_bin_get_child(GTK_BIN(main_window.window));
  for (GtkWidget *child : children_of(contents))
    if (GTK_IS_MENU_BAR(child)) return child;
  return nullptr;
}

// Search callback for gtk_accel_group_find: it stops at the key whose closure is the very one
// passed as data, since two entries of a group can be told apart by closure identity.
gboolean match_closure(GtkAccelKey *, GClosure *closure, gpointer data) {
  return closure == data;
}

// The accelerators the entry answers to, as key and modifiers.
std::vector<std::pair<guint, GdkModifierType>> accelerators_of(GtkWidget *item) {
  std::vector<std::pair<guint, GdkModifierType>> result;
  // An item knows just the closures of its accelerators. The key and modifiers are stored in the
  // accelerator group, so each closure is traced back to its group and looked up there.
  GList *closures = gtk_widget_list_accel_closures(item);
  for (GList *node = closures; node != nullptr; node = node->next) {
    GClosure *closure = static_cast<GClosure *>(node->data);
    GtkAccelGroup *group = gtk_accel_group_from_accel_closure(closure);
    GtkAccelKey *key = gtk_accel_group_find(group, match_closure, closure);
    // The key record belongs to the group, so its values are copied out rather than the pointer
    // kept.
    if (key != nullptr) result.emplace_back(key->accel_key, key->accel_mods);
  }
  g_list_free(closures);
  return result;
}

// Tells whether `handler` is connected to the item's "activate" signal, without activating it.
// `data` counts only with `match_data` set; otherwise any user data is accepted.
bool runs(GtkWidget *item, GCallback handler, bool match_data = false, gpointer data = nullptr) {
  const guint signal = g_signal_lookup("activate", GTK_TYPE_MENU_ITEM);
  // The signal id is part of the match so that the same function connected to a different signal
  // of the item does not count.
  const int mask = G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC | (match_data ? G_SIGNAL_MATCH_DATA : 0);
  // Handler ids start above zero, so zero means that nothing matched. The detail and closure
  // arguments are ignored because the mask does not ask for them.
  return g_signal_handler_find(item, GSignalMatchType(mask), signal, 0, nullptr,
                               reinterpret_cast<gpointer>(handler), data) != 0;
}

// Reads the first label in the status bar's message area. Without a label the result is empty, the
// same as for a label with no text.
std::string status_text() {
  GtkWidget *area = gtk_statusbar_get_message_area(GTK_STATUSBAR(main_window.appbar));
  for (GtkWidget *child : children_of(area))
    if (GTK_IS_LABEL(child)) return gtk_label_get_text(GTK_LABEL(child));
  return std::string();
}

// The hint the status bar shows while the entry is highlighted, and whether it
// goes again afterwards.
std::string hint_of(GtkWidget *item, bool *cleared) {
  // Remembered so that "cleared" means back to the earlier text, which need not be empty: a
  // message already standing in the status bar does not upset the check.
  const std::string before = status_text();
  // Selecting highlights the item as the pointer would but does not activate it, so reading the
  // hints does not run the commands.
  gtk_menu_item_select(GTK_MENU_ITEM(item));
  const std::string shown = status_text();
  gtk_menu_item_deselect(GTK_MENU_ITEM(item));
  *cleared = status_text() == before;
  return shown;
}

// Walks the rows and the real items side by side and calls itself for submenus. A failed ASSERT
// returns from the current call only: a broken submenu is abandoned at that point, while the menu
// above it goes on to its next row.
void check_menu(GtkWidget *shell, const std::vector<Row> &expected, const std::string &path) {
  const std::vector<GtkWidget *> items = children_of(shell);
  // Counts real items, not rows, because a numbered row uses up several. The recent-files submenu
  // has one row with count 20: it covers items 0 to 19 and leaves the index at 20, which must
  // equal the number of items.
  size_t index = 0;
  for (const Row &row : expected) {
    const int copies = row.count > 0 ? row.count : 1;
    for (int n = 0; n < copies; ++n, ++index) {
      // Names the place in failure messages; the fourth recent entry, for example, reads
      // "/_File/R_eopen recent/New Window#3".
      const std::string where = path + "/" + (row.label.empty() ? "separator" : row.label) +
                                (row.count > 0 ? "#" + std::to_string(n) : "");
      // Has to stop here rather than merely report, because the next line indexes the vector.
      ASSERT_LT(index, items.size()) << "missing " << where;
      GtkWidget *item = items[index];
      if (row.label.empty()) {
        EXPECT_TRUE(GTK_IS_SEPARATOR_MENU_ITEM(item)) << where;
        // A separator has no label, accelerator or command to compare. The loop header still
        // advances the index.
        continue;
      }
      EXPECT_EQ(row.label, gtk_menu_item_get_label(GTK_MENU_ITEM(item))) << where;

      // Comes before the submenu branch, so a submenu's parent item is also checked for having no
      // accelerator.
      const auto accels = accelerators_of(item);
      if (row.accel.empty()) {
        EXPECT_TRUE(accels.empty()) << where << " has an accelerator";
      } else {
        guint key = 0;
        GdkModifierType mods = GdkModifierType(0);
        // Turns "<Control>n" into the key n and the Control mask. Text it cannot parse gives zero
        // for both, so a slip in the table shows up as a mismatch.
        gtk_accelerator_parse(row.accel.c_str(), &key, &mods);
        // Demands exactly one, so a second shortcut on the same entry fails as well; it also
        // guards the two reads of the first element.
        ASSERT_EQ(1u, accels.size()) << where;
        EXPECT_EQ(key, accels[0].first) << where;
        EXPECT_EQ(mods, accels[0].second) << where;
      }

      if (!row.children.empty()) {
        GtkWidget *sub = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
        ASSERT_NE(nullptr, sub) << where;
        check_menu(sub, row.children, where);
        // The parent of a submenu runs no command of its own, so its handler and hint are left
        // out.
        continue;
      }
      // Catches a slip in the table itself: a row reaching this point is neither a separator nor a
      // submenu and must name its command.
      ASSERT_NE(nullptr, row.handler) << where;
      // The data is compared for copy 0 as well, although its number becomes a null pointer: the
      // match mask, not the pointer's value, decides whether data counts.
      if (row.count > 0)
        EXPECT_TRUE(runs(item, row.handler, true, GINT_TO_POINTER(n))) << where;
      else
        EXPECT_TRUE(runs(item, row.handler)) << where;

      bool cleared = false;
      const std::string hint = hint_of(item, &cleared);
      if (row.hint == "*")
        EXPECT_FALSE(hint.empty()) << where;
      else
        EXPECT_EQ(row.hint, hint) << where;
      EXPECT_TRUE(cleared) << where << ": hint stays after the entry is left";
    }
  }
  // Reached only when each row found its item, so a difference here means that the menu holds more
  // than the table describes.
  EXPECT_EQ(index, items.size()) << path << " has extra entries";
}

TEST(WindowMenus, MenuTreeMatchesTheTables) {
  SUITE_REQUIRE_DISPLAY();
  GtkWidget *bar = menu_bar();
  ASSERT_NE(nullptr, bar);
  // The starting path is empty because check_menu puts a slash before each label, giving "/_File"
  // at the top level.
  check_menu(bar, expected_menu_bar(), "");
}

// Ties the accessors to the menu: the item handed out for n must carry n as its data, or choosing
// it would act on another file or plug-in. The window's state is changed near the end and has to
// be put back.
TEST(WindowMenus, NumberedEntriesAreHandedOutAndWaitHidden) {
  SUITE_REQUIRE_DISPLAY();
  for (int n = 0; n < MAIN_WINDOW_RECENT_ITEMS; ++n) {
    GtkWidget *item = main_window_recent_item(n);
    ASSERT_NE(nullptr, item) << n;
    EXPECT_TRUE(runs(item, G_CALLBACK(reopen_recent), true, GINT_TO_POINTER(n))) << n;
    EXPECT_FALSE(gtk_widget_get_visible(item)) << n;
  }
  // Visibility is checked for the recent entries above but not for these.
  for (int n = 0; n < MAIN_WINDOW_PLUGIN_ITEMS; ++n) {
    GtkWidget *item = main_window_plugin_item(n);
    ASSERT_NE(nullptr, item) << n;
    EXPECT_TRUE(runs(item, G_CALLBACK(run_plugin), true, GINT_TO_POINTER(n))) << n;
  }
  // One number past the end and one below the start must both give null instead of an item.
  EXPECT_EQ(nullptr, main_window_recent_item(MAIN_WINDOW_RECENT_ITEMS));
  EXPECT_EQ(nullptr, main_window_plugin_item(-1));
  ASSERT_NE(nullptr, main_window_plugins_menu());
  EXPECT_STREQ("_Plugins", gtk_menu_item_get_label(GTK_MENU_ITEM(main_window_plugins_menu())));

  // An entry shown by its owner stays shown when the window is shown again, and
  // a menu its owner hides stays hidden.
  gtk_widget_show(main_window_recent_item(0));
  gtk_widget_hide(main_window_plugins_menu());
  // Showing a whole tree normally reveals each hidden descendant, so this is the call that would
  // undo the owners' choices if these items were not exempt from it.
  gtk_widget_show_all(main_window.window);
  EXPECT_TRUE(gtk_widget_get_visible(main_window_recent_item(0)));
  EXPECT_FALSE(gtk_widget_get_visible(main_window_recent_item(1)));
  EXPECT_FALSE(gtk_widget_get_visible(main_window_plugins_menu()));
  // The tests work on one global window, so the changes are reversed here. The lint pane is hidden
  // too, since showing the whole window can reveal it and LayoutStoresAndLabels expects it hidden.
  gtk_widget_hide(main_window_recent_item(0));
  gtk_widget_show(main_window_plugins_menu());
  gtk_widget_hide(main_window.lint_scrolled_window);
}

struct ToolbarRow {
  const char *icon;  // nullptr: a space
  const char *tooltip;
  GCallback handler;
  // A pointer to member, so the table names the field and its value is read from the global window
  // when the row is checked.
  GtkWidget *MainWindow::*field;
};

TEST(WindowToolbars, MainToolbarButtonsInOrder) {
  SUITE_REQUIRE_DISPLAY();
  // The position in this array is the position in the toolbar: slot 5, for example, is the space
  // between Close and Undo.
  const ToolbarRow expected[] = {
      {"document-new", "New File", G_CALLBACK(on_new1_activate), &MainWindow::button_new},
      {"document-open", "Open File", G_CALLBACK(on_open1_activate), &MainWindow::button_open},
      {"document-save", "Save File", G_CALLBACK(on_save1_activate), &MainWindow::button_save},
      {"document-save-as", "Save File As...", G_CALLBACK(on_save_as1_activate),
       &MainWindow::button_save_as},
      {"window-close", "Close File", G_CALLBACK(on_close1_activate), &MainWindow::button_close},
      {nullptr, nullptr, nullptr, nullptr},
      {"edit-undo", "Undo last change", G_CALLBACK(on_undo1_activate), &MainWindow::button_undo},
      {"edit-redo", "Redo last change", G_CALLBACK(on_redo1_activate), &MainWindow::button_redo},
      {nullptr, nullptr, nullptr, nullptr},
      {"edit-cut", "Cut current selection", G_CALLBACK(on_cut1_activate), &MainWindow::button_cut},
      {"edit-copy", "Copy current selection", G_CALLBACK(on_copy1_activate),
       &MainWindow::button_copy},
      {"edit-paste", "Paste current selection", G_CALLBACK(on_paste1_activate),
       &MainWindow::button_paste},
      {nullptr, nullptr, nullptr, nullptr},
      {"edit-find", "Find text", G_CALLBACK(on_find1_activate), &MainWindow::button_find},
      {"edit-find-replace", "Find/Replace text", G_CALLBACK(on_replace1_activate),
       &MainWindow::button_replace},
  };
  GtkToolbar *toolbar = GTK_TOOLBAR(main_window.main_toolbar);
  EXPECT_STREQ("toolbar1", gtk_widget_get_name(main_window.main_toolbar));
  EXPECT_EQ(GTK_TOOLBAR_ICONS, gtk_toolbar_get_style(toolbar));
  EXPECT_EQ(1u, gtk_container_get_border_width(GTK_CONTAINER(toolbar)));
  // Must hold before the loop, which runs to the toolbar's own count and uses the same index for
  // the array. The table has 15 slots, 12 buttons and 3 spaces.
  ASSERT_EQ(static_cast<gint>(G_N_ELEMENTS(expected)), gtk_toolbar_get_n_items(toolbar));
  GtkIconTheme *theme = gtk_icon_theme_get_default();
  const guint clicked = g_signal_lookup("clicked", GTK_TYPE_TOOL_BUTTON);
  for (gint i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
    GtkToolItem *item = gtk_toolbar_get_nth_item(toolbar, i);
    const ToolbarRow &row = expected[i];
    if (row.icon == nullptr) {
      EXPECT_TRUE(GTK_IS_SEPARATOR_TOOL_ITEM(item)) << i;
      // The rest of the row is null for a space, and the checks below would use those fields.
      continue;
    }
    ASSERT_TRUE(GTK_IS_TOOL_BUTTON(item)) << i;
    EXPECT_STREQ(row.icon, gtk_tool_button_get_icon_name(GTK_TOOL_BUTTON(item))) << i;
    // A theme may ship an icon in its symbolic form alone, so either name is enough. A name found
    // in neither form would leave the button without its picture.
    EXPECT_TRUE(gtk_icon_theme_has_icon(theme, row.icon) ||
                gtk_icon_theme_has_icon(theme, (std::string(row.icon) + "-symbolic").c_str()))
        << row.icon << " is not in the icon theme";
    // The tool item passes its tooltip on to the button inside it.
    g_autofree gchar *tip = gtk_widget_get_tooltip_text(gtk_bin_get_child(GTK_BIN(item)));
    // A missing tooltip is null, which this comparison reports as a difference instead of reading
    // through it.
    EXPECT_STREQ(row.tooltip, tip) << i;
    EXPECT_NE(0u, g_signal_handler_find(item, GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC),
                                        clicked, 0, nullptr,
                                        reinterpret_cast<gpointer>(row.handler), nullptr))
        << row.icon;
    // The field must hold the tool item itself, not the button inside it that the tooltip was read
    // from.
    EXPECT_EQ(GTK_WIDGET(item), main_window.*row.field) << row.icon;
  }
}

TEST(WindowToolbars, SearchToolbarEntries) {
  SUITE_REQUIRE_DISPLAY();
  EXPECT_STREQ("toolbar_search", gtk_widget_get_name(main_window.search_toolbar));
  // The trailing space is part of the expected text, here and in the next label.
  EXPECT_STREQ("Search for: ", gtk_label_get_text(GTK_LABEL(main_window.search_label)));
  EXPECT_STREQ("Go to line: ", gtk_label_get_text(GTK_LABEL(main_window.goto_label)));
  g_autofree gchar *search_tip = gtk_widget_get_tooltip_text(main_window.search_entry);
  g_autofree gchar *goto_tip = gtk_widget_get_tooltip_text(main_window.goto_entry);
  EXPECT_STREQ("Incremental search", search_tip);
  EXPECT_STREQ("Go to line", goto_tip);
  // Six characters allow line numbers up to 999999; the width of seven leaves room for one
  // character more than can be typed.
  EXPECT_EQ(6, gtk_entry_get_max_length(GTK_ENTRY(main_window.goto_entry)));
  EXPECT_EQ(7, gtk_entry_get_width_chars(GTK_ENTRY(main_window.goto_entry)));

  struct Hook {
    GtkWidget *entry;
    const char *signal;
    GCallback handler;
  } hooks[] = {
      {main_window.search_entry, "insert_text", G_CALLBACK(inc_search_typed)},
      {main_window.search_entry, "key_release_event", G_CALLBACK(inc_search_key_release_event)},
      {main_window.search_entry, "activate", G_CALLBACK(inc_search_activate)},
      {main_window.goto_entry, "activate", G_CALLBACK(goto_line_activate)},
  };
  for (const Hook &hook : hooks) {
    // Looked up from the entry's actual type, which also finds signals inherited from a parent
    // class or an interface, such as "insert_text". GLib treats the underscores in these names
    // like hyphens.
    const guint signal = g_signal_lookup(hook.signal, G_OBJECT_TYPE(hook.entry));
    EXPECT_NE(0u, g_signal_handler_find(hook.entry,
                                        GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC),
                                        signal, 0, nullptr,
                                        reinterpret_cast<gpointer>(hook.handler), nullptr))
        << hook.signal;
  }

  // The two toolbars and the menu bar sit above the panes, in that order.
  GtkWidget *contents = gtk_bin_get_child(GTK_BIN(main_window.window));
  const std::vector<GtkWidget *> rows = children_of(contents);
  // Guards the four reads below. More children may follow the panes, so the count is a minimum.
  ASSERT_GE(rows.size(), 4u);
  EXPECT_TRUE(GTK_IS_MENU_BAR(rows[0]));
  EXPECT_EQ(main_window.main_toolbar, rows[1]);
  EXPECT_EQ(main_window.search_toolbar, rows[2]);
  EXPECT_EQ(main_window.main_vertical_pane, rows[3]);
}

TEST(WindowPanes, LayoutStoresAndLabels) {
  SUITE_REQUIRE_DISPLAY();
  GtkPaned *vertical = GTK_PANED(main_window.main_vertical_pane);
  GtkPaned *horizontal = GTK_PANED(main_window.main_horizontal_pane);
  EXPECT_EQ(GTK_ORIENTATION_VERTICAL, gtk_orientable_get_orientation(GTK_ORIENTABLE(vertical)));
  // The panes are nested: the horizontal one fills the upper part of the vertical one, with the
  // syntax-check list below it, and itself holds the class browser on the left and the notebook on
  // the right.
  EXPECT_EQ(main_window.main_horizontal_pane, gtk_paned_get_child1(vertical));
  EXPECT_EQ(main_window.lint_scrolled_window, gtk_paned_get_child2(vertical));
  EXPECT_EQ(main_window.notebook, gtk_paned_get_child2(horizontal));

  // The class browser: five columns (string, int, string, int, int), one visible
  // column "Name" over the first, single selection, "FILE: " under the tree.
  GtkTreeModel *store = GTK_TREE_MODEL(main_window.classbrowser_store);
  const GType types[] = {G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING, G_TYPE_INT, G_TYPE_INT};
  // Stops on a different count, because asking for the type of a column that does not exist is an
  // error in itself.
  ASSERT_EQ(5, gtk_tree_model_get_n_columns(store));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(types[i], gtk_tree_model_get_column_type(store, i)) << i;
  EXPECT_EQ(store, gtk_tree_view_get_model(GTK_TREE_VIEW(main_window.classbrowser_view)));
  GtkTreeView *tree = GTK_TREE_VIEW(main_window.classbrowser_view);
  ASSERT_EQ(1u, gtk_tree_view_get_n_columns(tree));
  EXPECT_STREQ("Name", gtk_tree_view_column_get_title(gtk_tree_view_get_column(tree, 0)));
  EXPECT_EQ(GTK_SELECTION_SINGLE, gtk_tree_selection_get_mode(main_window.classbrowser_selection));
  EXPECT_STREQ("FILE: ", gtk_label_get_text(GTK_LABEL(main_window.classbrowser_label)));
  // Tests for an ancestor rather than the direct parent, so boxes or scrolled windows may lie
  // between the pane and the tree or its label.
  EXPECT_TRUE(gtk_widget_is_ancestor(main_window.classbrowser_view, gtk_paned_get_child1(horizontal)));
  EXPECT_TRUE(gtk_widget_is_ancestor(main_window.classbrowser_label, gtk_paned_get_child1(horizontal)));

  // The syntax-check list, hidden until a check runs.
  GtkTreeView *lint = GTK_TREE_VIEW(main_window.lint_view);
  ASSERT_EQ(1u, gtk_tree_view_get_n_columns(lint));
  // Compares the objects, not just the titles: the stored column has to be the one that the view
  // displays.
  EXPECT_EQ(main_window.lint_column, gtk_tree_view_get_column(lint, 0));
  EXPECT_STREQ("Syntax Check Output", gtk_tree_view_column_get_title(main_window.lint_column));
  EXPECT_EQ(GTK_SELECTION_SINGLE, gtk_tree_selection_get_mode(main_window.lint_selection));
  gint width = 0, height = 0;
  // An unset size request reads as -1, so a value of at least 80 shows that a minimum was really
  // set.
  gtk_widget_get_size_request(main_window.lint_view, &width, &height);
  EXPECT_GE(width, 80);
  EXPECT_GE(height, 80);
  // Relies on other tests hiding the pane again after they reveal it.
  EXPECT_FALSE(gtk_widget_get_visible(main_window.lint_scrolled_window));

  EXPECT_TRUE(gtk_notebook_get_scrollable(GTK_NOTEBOOK(main_window.notebook)));
  // No fixed size of its own: a 400-pixel minimum beside the class browser would not
  // fit the default 400 x 400 window (window_fit_test).
  gtk_widget_get_size_request(main_window.notebook, &width, &height);
  EXPECT_EQ(-1, width);
  EXPECT_EQ(-1, height);

  // The toolkit keeps one clipboard object per display and selection, so asking again gives the
  // same pointer and identity can be compared.
  EXPECT_EQ(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), main_window.clipboard);
  EXPECT_TRUE(gtk_widget_get_visible(main_window.window));
}

// Checks the connections without emitting the signals, so the delete and destroy handlers do not
// run and the window survives for other tests.
TEST(WindowPanes, SignalsReachTheirHandlers) {
  SUITE_REQUIRE_DISPLAY();
  struct Hook {
    // An untyped pointer, because the list also holds a tree selection, which is an object but not
    // a widget.
    gpointer object;
    const char *signal;
    GCallback handler;
  } hooks[] = {
      {main_window.window, "delete_event", G_CALLBACK(main_window_delete_event)},
      {main_window.window, "destroy", G_CALLBACK(main_window_destroy_event)},
      {main_window.window, "key_press_event", G_CALLBACK(main_window_key_press_event)},
      {main_window.window, "size_allocate", G_CALLBACK(main_window_resize)},
      {main_window.window, "size_allocate", G_CALLBACK(classbrowser_accept_size)},
      {main_window.notebook, "switch_page", G_CALLBACK(on_notebook_switch_page)},
      {main_window.lint_selection, "changed", G_CALLBACK(lint_row_activated)},
  };
  for (const Hook &hook : hooks) {
    const guint signal = g_signal_lookup(hook.signal, G_OBJECT_TYPE(hook.object));
    // Zero means that the type has no signal of this name, so a misspelt name is reported as such
    // and not as an unconnected handler.
    ASSERT_NE(0u, signal) << hook.signal;
    // The search is by function, so the two "size_allocate" rows are told apart: both handlers
    // must be connected, and one cannot stand in for the other.
    EXPECT_NE(0u, g_signal_handler_find(hook.object,
                                        GSignalMatchType(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC),
                                        signal, 0, nullptr,
                                        reinterpret_cast<gpointer>(hook.handler), nullptr))
        << hook.signal;
  }
}

}  // namespace
