// The main window at work: the title with its shortened name, the current tab
// following the notebook, the window-level shortcuts, the Force-highlighting
// commands, the About box and the icon.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <string>
#include <vector>

#include "editor_test_fixture.h"
#include "key_events.h"
#include "test_files.h"

// Last: the X headers' macros would rename what the headers above declare.
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace {

// ---------------------------------------------------------------- shortening

struct MatchCase {
  const char *a;
  const char *b;
  int expected;
};

TEST(TitleShortening, LongestMatchingLengthOfTheDirectories) {
  const MatchCase cases[] = {
      {"file:///home/u/a/x.txt", "file:///home/u/a/y.txt", 16},  // same directory: its length
      {"file:///home/u/a/x.txt", "file:///home/u/b/y.txt", 15},  // common prefix of the two
      {"/work/src", "file:///home/u/x.txt", 0},                  // first characters differ
      {"file:///home/u/x.txt", "Untitled", 0},                   // b has no directory
      {"Untitled", "file:///home/u/x.txt", 0},                   // a has none: "." vs "f"
      {"/x", "/y", 1},                                           // both directly under the root
      {"file:///home/u//x.txt", "file:///home/u/y.txt", 14},     // a run of "/" ends the directory
  };
  for (const MatchCase &c : cases)
    EXPECT_EQ(c.expected, get_longest_matching_length(c.a, c.b)) << c.a << " | " << c.b;
}

struct DifferingCase {
  const char *what;
  std::vector<std::string> names;
  const char *name;
  const char *expected;
};

TEST(TitleShortening, DifferingPartExamples) {
  const DifferingCase cases[] = {
      {"one plain tab alone", {"/work", "file:///home/u/notes.txt"}, "file:///home/u/notes.txt",
       "notes.txt"},
      {"two plain tabs, first",
       {"/work", "file:///home/u/a/x.txt", "file:///home/u/b/y.txt"},
       "file:///home/u/a/x.txt",
       "a/x.txt"},
      {"two plain tabs, second",
       {"/work", "file:///home/u/a/x.txt", "file:///home/u/b/y.txt"},
       "file:///home/u/b/y.txt",
       "b/y.txt"},
      {"untitled tab", {"/work", "Untitled"}, "Untitled", "Untitled"},
      {"no plain tab open", {"/work"}, "file:///home/u/p.php", "file:///home/u/p.php"},
      {"nested folders", {"/work", "file:///s/a/b/c.txt", "file:///s/a/d.txt"}, "file:///s/a/b/c.txt",
       "b/c.txt"},
      {"no list at all", {}, "file:///home/u/p.php", "file:///home/u/p.php"},
  };
  for (const DifferingCase &c : cases)
    EXPECT_EQ(c.expected, get_differing_part(c.names, c.name)) << c.what;
}

// ---------------------------------------------------------------- the window

const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new editor_test::MainWindowEnvironment);

using editor_test::text_of;
using editor_test::title;

std::string write_file(const std::string &relative, const std::string &text) {
  const std::string path = std::string(g_get_tmp_dir()) + "/" + relative;
  g_autofree gchar *dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0700);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Opens a file (of non-empty text) in a new tab and waits until it has loaded.
Editor *open_tab(const std::string &path) {
  g_autofree gchar *contents = nullptr;
  EXPECT_TRUE(g_file_get_contents(path.c_str(), &contents, nullptr, nullptr));
  const std::string expected = contents != nullptr ? contents : "";
  g_autoptr(GString) name = g_string_new(path.c_str());
  EXPECT_EQ(1, tab_create_new(KIND_PLAIN, name));
  Editor *editor = main_window.current_editor;
  EXPECT_TRUE(suite_test::iterate_until([&] { return text_of(editor) == expected; })) << path;
  suite_test::drain_events();
  return editor;
}

Editor *new_untitled_tab() {
  EXPECT_EQ(1, tab_create_new(KIND_PLAIN, nullptr));
  suite_test::drain_events();
  return main_window.current_editor;
}

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

class WindowShell : public ::testing::Test {
 protected:
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    close_all_tabs();
    update_app_title();
  }
  void TearDown() override {
    close_all_tabs();
    suite_test::drain_events();
  }
};

TEST_F(WindowShell, TitleFollowsTheCurrentTab) {
  EXPECT_EQ("Quillon", title());

  Editor *untitled = new_untitled_tab();
  ASSERT_NE(nullptr, untitled);
  EXPECT_EQ("Untitled - Quillon", title());
  gtk_scintilla_insert_text(sci(untitled), 0, "x");
  ASSERT_TRUE(suite_test::iterate_until([] { return title() == "Untitled (amended) - Quillon"; }))
      << title();
  gtk_scintilla_set_save_point(sci(untitled));
  ASSERT_TRUE(suite_test::iterate_until([] { return title() == "Untitled - Quillon"; })) << title();
  close_all_tabs();

  // Plain tabs are told apart by the shortest differing part of their names.
  const std::string x = write_file("titles/a/x.txt", "x\n");
  const std::string y = write_file("titles/b/y.txt", "y\n");
  open_tab(x);
  EXPECT_EQ("x.txt - Quillon", title());
  open_tab(y);
  EXPECT_EQ("b/y.txt - Quillon", title());
  gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), 0);
  EXPECT_EQ("a/x.txt - Quillon", title());
  close_all_tabs();

  // A PHP tab with no plain tab open shows its whole full name.
  const std::string php = write_file("titles/p.php", "<?php\n");
  Editor *php_tab = open_tab(php);
  ASSERT_NE(nullptr, php_tab);
  EXPECT_EQ(KIND_PHP, php_tab->kind);
  EXPECT_EQ(std::string(php_tab->file_fullname->str) + " - Quillon", title());

  // Closing the last tab leaves the bare program name.
  on_close1_activate(nullptr, nullptr);
  EXPECT_EQ(nullptr, main_window.current_editor);
  EXPECT_EQ("Quillon", title());
}

// The window's title as another client of the X server reads it.
std::string title_on_server(Display *display, Window window) {
  const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  std::string text;
  if (XGetWindowProperty(display, window, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data != nullptr) {
    text.assign(reinterpret_cast<char *>(data), count);
  }
  if (data != nullptr) XFree(data);
  return text;
}

// The first change to a tab shows as "(amended)" to the window manager as soon as it
// has been handled, not only once the window next has work for the X server: the
// title is read from a second connection while this one's main loop does not run.
TEST_F(WindowShell, AmendedTitleReachesTheServerAtOnce) {
  GdkWindow *window = gtk_widget_get_window(main_window.window);
  ASSERT_NE(nullptr, window);
  ASSERT_TRUE(GDK_IS_X11_WINDOW(window));
  const Window xid = GDK_WINDOW_XID(window);
  Display *other = XOpenDisplay(gdk_display_get_name(gtk_widget_get_display(main_window.window)));
  ASSERT_NE(nullptr, other);

  Editor *untitled = new_untitled_tab();
  ASSERT_NE(nullptr, untitled);
  ASSERT_TRUE(suite_test::poll_until([&] { return title_on_server(other, xid) == "Untitled - Quillon"; }, 5000, 5))
      << title_on_server(other, xid);
  gtk_scintilla_insert_text(sci(untitled), 0, "x");
  ASSERT_EQ("Untitled (amended) - Quillon", title());
  EXPECT_TRUE(
      suite_test::poll_until([&] { return title_on_server(other, xid) == "Untitled (amended) - Quillon"; }, 2000, 5))
      << title_on_server(other, xid);
  XCloseDisplay(other);
}

TEST_F(WindowShell, CurrentTabFollowsTheNotebook) {
  const std::string a = write_file("switch/a.txt", "a\n");
  const std::string b = write_file("switch/b.txt", "b\n");
  Editor *first = open_tab(a);
  Editor *second = open_tab(b);
  GtkNotebook *notebook = GTK_NOTEBOOK(main_window.notebook);
  ASSERT_EQ(second, main_window.current_editor);

  gtk_notebook_set_current_page(notebook, 0);
  EXPECT_EQ(first, main_window.current_editor);
  EXPECT_EQ("a.txt - Quillon", title());

  // While the program closes its tabs, switching does not touch the title.
  is_app_closing = 1;
  gtk_notebook_set_current_page(notebook, 1);
  is_app_closing = 0;
  EXPECT_EQ(second, main_window.current_editor);
  EXPECT_EQ("a.txt - Quillon", title());

  // A page without a tab record leaves the current tab as it was.
  GtkWidget *stranger = gtk_label_new("stranger");
  gtk_widget_show(stranger);
  const gint page = gtk_notebook_append_page(notebook, stranger, nullptr);
  gtk_notebook_set_current_page(notebook, page);
  EXPECT_EQ(second, main_window.current_editor);
  gtk_notebook_remove_page(notebook, page);
}

// ---------------------------------------------------------------- shortcuts

// Delivers a key press to the main window as the toolkit would; returns whether
// the window (its own shortcuts, the menus or the focus widget) took it.
gboolean press(guint keyval, guint state) {
  const gboolean handled =
      suite_test::send_key(main_window.window, keyval, state, /*release=*/false);
  suite_test::drain_events();
  return handled;
}

TEST_F(WindowShell, TabKeysMoveBetweenPagesAndStopThere) {
  Editor *first = open_tab(write_file("keys/one.txt", "one\n"));
  Editor *second = open_tab(write_file("keys/two.txt", "two\n"));
  ASSERT_EQ(second, main_window.current_editor);
  // Keys the window does not take reach the editing widget.
  gtk_scintilla_grab_focus(sci(second));
  press(GDK_KEY_z, 0);
  ASSERT_EQ("ztwo\n", text_of(second));
  gtk_scintilla_set_text(sci(second), "two\n");

  EXPECT_TRUE(press(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK | GDK_CONTROL_MASK));
  EXPECT_EQ(first, main_window.current_editor);
  EXPECT_TRUE(press(GDK_KEY_Tab, GDK_CONTROL_MASK));
  EXPECT_EQ(second, main_window.current_editor);
  // Other modifiers do not matter.
  EXPECT_TRUE(press(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK));
  EXPECT_EQ(first, main_window.current_editor);
  EXPECT_EQ("one\n", text_of(first));
  EXPECT_EQ("two\n", text_of(second));
}

struct KeyCase {
  const char *what;
  guint keyval;
  guint state;
  gboolean handled;
};

TEST_F(WindowShell, WhichKeysTheWindowTakes) {
  Editor *editor = new_untitled_tab();
  ASSERT_NE(nullptr, editor);
  const KeyCase cases[] = {
      {"Ctrl+Shift+I goes to the menus", GDK_KEY_I, GDK_SHIFT_MASK | GDK_CONTROL_MASK, FALSE},
      {"Ctrl+G", GDK_KEY_g, GDK_CONTROL_MASK, TRUE},
      {"Ctrl+Shift+G", GDK_KEY_G, GDK_SHIFT_MASK | GDK_CONTROL_MASK, TRUE},
      {"Ctrl+J", GDK_KEY_j, GDK_CONTROL_MASK, TRUE},
      {"Shift+Ctrl+Space", GDK_KEY_space, GDK_SHIFT_MASK | GDK_CONTROL_MASK, TRUE},
      {"Ctrl+Space in an editing tab", GDK_KEY_space, GDK_CONTROL_MASK, TRUE},
      {"a plain letter", GDK_KEY_a, 0, FALSE},
      {"Tab without Control", GDK_KEY_Tab, 0, FALSE},
      {"Alt+G is not Ctrl+G", GDK_KEY_g, GDK_MOD1_MASK, FALSE},
  };
  for (const KeyCase &c : cases) {
    GdkEventKey key{};
    key.type = GDK_KEY_PRESS;
    key.keyval = c.keyval;
    key.state = c.state;
    EXPECT_EQ(c.handled, main_window_key_press_event(main_window.window, &key, nullptr)) << c.what;
  }
  gtk_scintilla_grab_focus(sci(editor));
  press(GDK_KEY_g, GDK_CONTROL_MASK);
  EXPECT_TRUE(gtk_widget_is_focus(main_window.goto_entry));

  // With no tab, Ctrl+Space is left alone.
  close_all_tabs();
  GdkEventKey key{};
  key.type = GDK_KEY_PRESS;
  key.keyval = GDK_KEY_space;
  key.state = GDK_CONTROL_MASK;
  EXPECT_FALSE(main_window_key_press_event(main_window.window, &key, nullptr));
}

TEST_F(WindowShell, CtrlIPutsShortSelectionsIntoTheSearchEntry) {
  Editor *editor = new_untitled_tab();
  ASSERT_NE(nullptr, editor);
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  gtk_scintilla_set_text(sci(editor), text.c_str());
  GtkEntry *search = GTK_ENTRY(main_window.search_entry);

  struct SelectionCase {
    gint length;
    const char *entry_after;
  } cases[] = {
      {25, "abcdefghijklmnopqrstuvwxy"},  // fits: copied
      {26, "abcdefghijklmnopqrstuvwxy"},  // one byte too long: entry unchanged
      {0, "abcdefghijklmnopqrstuvwxy"},   // nothing selected: entry unchanged
      {1, "a"},
  };
  gtk_entry_set_text(search, "");
  for (const SelectionCase &c : cases) {
    gtk_scintilla_grab_focus(sci(editor));
    gtk_scintilla_set_sel(sci(editor), 0, c.length);
    EXPECT_TRUE(press(GDK_KEY_i, GDK_CONTROL_MASK)) << c.length;
    EXPECT_STREQ(c.entry_after, gtk_entry_get_text(search)) << c.length;
    EXPECT_TRUE(gtk_widget_is_focus(main_window.search_entry)) << c.length;
  }
  EXPECT_EQ(text, text_of(editor));
}

// At the default 400 x 400 the toolbar has no room for its entries, which go into
// its overflow menu: Ctrl+G and Ctrl+I show them in a popover instead, and they go
// back to the toolbar when it closes.
TEST_F(WindowShell, CtrlGAndCtrlIReachTheirEntriesAtEverySize) {
  Editor *editor = new_untitled_tab();
  ASSERT_NE(nullptr, editor);
  gtk_scintilla_set_text(sci(editor), "one\ntwo\nthree\n");
  // Showing and closing the popovers draws no complaint from the toolkit.
  const guint handler = g_log_set_handler(
      "Gtk", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
      [](const gchar *, GLogLevelFlags, const gchar *message, gpointer) { ADD_FAILURE() << message; },
      nullptr);
  GtkWindow *window = GTK_WINDOW(main_window.window);
  gint old_width = 0, old_height = 0;
  gtk_window_get_size(window, &old_width, &old_height);
  gtk_window_resize(window, 400, 400);
  ASSERT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_allocated_width(main_window.window) == 400; }));
  // The toolbar moves its last items into the overflow once it is laid out at that width.
  ASSERT_TRUE(suite_test::iterate_until([&] { return !gtk_widget_get_mapped(main_window.goto_entry); }))
      << "the toolbar has room at 400 pixels";

  // Back in the box it shares with its label, in its tool item.
  auto in_toolbar = [](GtkWidget *entry) {
    return GTK_IS_TOOL_ITEM(gtk_widget_get_parent(gtk_widget_get_parent(entry)));
  };
  struct Case {
    const char *what;
    guint key;
    GtkWidget *entry;
  } cases[] = {{"Ctrl+G", GDK_KEY_g, main_window.goto_entry}, {"Ctrl+I", GDK_KEY_i, main_window.search_entry}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gtk_scintilla_grab_focus(sci(editor));
    EXPECT_TRUE(press(c.key, GDK_CONTROL_MASK));
    EXPECT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_mapped(c.entry); }));
    EXPECT_TRUE(gtk_widget_is_focus(c.entry));
    // An entry the toolbar has room for is used where it is.
    GtkWidget *popover = gtk_widget_get_ancestor(c.entry, GTK_TYPE_POPOVER);
    if (c.entry == main_window.goto_entry) {
      ASSERT_NE(popover, nullptr);
      // Going to the line closes the popover.
      gtk_entry_set_text(GTK_ENTRY(c.entry), "3");
      gtk_widget_activate(c.entry);
      EXPECT_EQ(gtk_scintilla_line_from_position(sci(editor), gtk_scintilla_get_current_pos(sci(editor))), 2);
    } else if (popover) {
      gtk_popover_popdown(GTK_POPOVER(popover));
    }
    EXPECT_TRUE(suite_test::iterate_until([&] { return in_toolbar(c.entry); }));
  }
  // The overflow menu lists the entry by its label; choosing it shows the entry too.
  GtkToolItem *goto_item = GTK_TOOL_ITEM(gtk_widget_get_ancestor(main_window.goto_entry, GTK_TYPE_TOOL_ITEM));
  GtkWidget *proxy = gtk_tool_item_get_proxy_menu_item(goto_item, "quillon-entry");
  ASSERT_NE(proxy, nullptr);
  EXPECT_STREQ("Go to line:", gtk_menu_item_get_label(GTK_MENU_ITEM(proxy)));
  // The entry back in its item is shown until the toolbar lays itself out again and
  // finds no room for it; the menu lists it only once it is in the overflow.
  ASSERT_TRUE(suite_test::iterate_until([&] { return !gtk_widget_get_mapped(main_window.goto_entry); }));
  gtk_scintilla_grab_focus(sci(editor));
  gtk_menu_item_activate(GTK_MENU_ITEM(proxy));
  EXPECT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_mapped(main_window.goto_entry); }));
  EXPECT_TRUE(gtk_widget_is_focus(main_window.goto_entry));
  ASSERT_NE(gtk_widget_get_ancestor(main_window.goto_entry, GTK_TYPE_POPOVER), nullptr);
  gtk_popover_popdown(GTK_POPOVER(gtk_widget_get_ancestor(main_window.goto_entry, GTK_TYPE_POPOVER)));
  EXPECT_TRUE(suite_test::iterate_until([&] { return in_toolbar(main_window.goto_entry); }));

  // Narrower still, the search entry has no room either.
  gtk_window_resize(window, 150, 400);
  suite_test::iterate_until([&] { return !gtk_widget_get_mapped(main_window.search_entry); });
  gtk_scintilla_grab_focus(sci(editor));
  EXPECT_TRUE(press(GDK_KEY_i, GDK_CONTROL_MASK));
  EXPECT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_mapped(main_window.search_entry); }));
  EXPECT_TRUE(gtk_widget_is_focus(main_window.search_entry));
  GtkWidget *popover = gtk_widget_get_ancestor(main_window.search_entry, GTK_TYPE_POPOVER);
  ASSERT_NE(popover, nullptr);
  gtk_popover_popdown(GTK_POPOVER(popover));
  EXPECT_TRUE(suite_test::iterate_until([&] { return in_toolbar(main_window.search_entry); }));

  gtk_window_resize(window, old_width, old_height);
  suite_test::iterate_until([&] { return gtk_widget_get_allocated_width(main_window.window) >= old_width; });
  g_log_remove_handler("Gtk", handler);
}

TEST_F(WindowShell, CtrlSpaceAfterArrowOffersMethodsOnlyInsidePhp) {
  const std::string text =
      "<?php\n"
      "class Cart { function add($item) {} }\n"
      "$c->\n"
      "?>\n"
      "<p>a-></p>\n";
  Editor *editor = open_tab(write_file("complete/cart.php", text));
  ASSERT_EQ(KIND_PHP, editor->kind);
  GtkScintilla *s = sci(editor);
  gtk_scintilla_colourise(s, 0, -1);
  struct ArrowCase {
    gint line;     // 0-based line of the "->"
    gint column;   // caret just after it
    bool offered;  // the member-function list shows
  } cases[] = {
      {2, 4, true},   // "$c->" inside the PHP section
      {4, 6, false},  // "a->" in the HTML after it: another line state
  };
  for (const ArrowCase &c : cases) {
    const gint pos = gtk_scintilla_position_from_line(s, c.line) + c.column;
    ASSERT_EQ(c.offered, gtk_scintilla_get_line_state(s, c.line) == 274) << c.line;
    gtk_scintilla_goto_pos(s, pos);
    GdkEventKey key{};
    key.type = GDK_KEY_PRESS;
    key.keyval = GDK_KEY_space;
    key.state = GDK_CONTROL_MASK;
    EXPECT_TRUE(main_window_key_press_event(main_window.window, &key, nullptr)) << c.line;
    EXPECT_EQ(c.offered, gtk_scintilla_autoc_active(s) != 0) << c.line;
    gtk_scintilla_autoc_cancel(s);
  }
  EXPECT_EQ(text, text_of(editor));
}

// ---------------------------------------------------------------- force highlighting

TEST_F(WindowShell, ForceHighlightingSwitchesTheLanguage) {
  // No tab: nothing to switch, nothing breaks.
  force_css(nullptr, nullptr);

  Editor *editor = new_untitled_tab();
  ASSERT_NE(nullptr, editor);
  ASSERT_EQ(KIND_PLAIN, editor->kind);
  struct ForceCase {
    void (*command)(GtkWidget *, gpointer);
    gint kind;
    gint lexer;  // the editing component's language number
  } cases[] = {
      {force_css, KIND_CSS, 38},  {force_sql, KIND_SQL, 7},     {force_cxx, KIND_CXX, 3},
      {force_perl, KIND_PERL, 6}, {force_python, KIND_PYTHON, 2}, {force_php, KIND_PHP, 4},
  };
  for (const ForceCase &c : cases) {
    c.command(nullptr, nullptr);
    EXPECT_EQ(c.kind, editor->kind) << c.kind;
    EXPECT_EQ(c.lexer, gtk_scintilla_get_lexer(sci(editor))) << c.kind;
  }
  // Whatever the file is called: a .txt file forced to SQL. (The untitled tab
  // gets text first, so that opening the file does not replace it.)
  gtk_scintilla_insert_text(sci(editor), 0, "x");
  Editor *named = open_tab(write_file("force/notes.txt", "select 1;\n"));
  ASSERT_EQ(KIND_PLAIN, named->kind);
  force_sql(nullptr, nullptr);
  EXPECT_EQ(KIND_SQL, named->kind);
  EXPECT_EQ(KIND_PHP, editor->kind);  // the other tab is left alone
}

// ---------------------------------------------------------------- about and icon

GtkAboutDialog *find_about_box() {
  GtkAboutDialog *found = nullptr;
  GList *windows = gtk_window_list_toplevels();
  for (GList *node = windows; node != nullptr; node = node->next)
    if (GTK_IS_ABOUT_DIALOG(node->data)) found = GTK_ABOUT_DIALOG(node->data);
  g_list_free(windows);
  return found;
}

std::vector<std::string> warnings;

void keep_warning(const gchar *, GLogLevelFlags, const gchar *message, gpointer) {
  warnings.emplace_back(message);
}

TEST_F(WindowShell, AboutBoxWithAndWithoutItsLogo) {
  on_about1_activate(nullptr, nullptr);
  GtkAboutDialog *about = find_about_box();
  ASSERT_NE(nullptr, about);
  EXPECT_STREQ("Quillon", gtk_about_dialog_get_program_name(about));
  EXPECT_STREQ(QUILLON_VERSION, gtk_about_dialog_get_version(about));
  EXPECT_NE(nullptr, gtk_about_dialog_get_comments(about));
  EXPECT_NE(nullptr, gtk_about_dialog_get_authors(about));
  EXPECT_NE(nullptr, gtk_about_dialog_get_logo(about));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(about)));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(about)));
  EXPECT_EQ(nullptr, gtk_window_get_transient_for(GTK_WINDOW(about)));
  gtk_dialog_response(GTK_DIALOG(about), GTK_RESPONSE_CLOSE);
  suite_test::drain_events();
  EXPECT_EQ(nullptr, find_about_box());

  // A missing logo is reported and the box opens without one.
  g_setenv("QUILLON_ICON", "/nonexistent/quillon.png", TRUE);
  warnings.clear();
  const guint handler = g_log_set_handler(nullptr, G_LOG_LEVEL_WARNING, keep_warning, nullptr);
  on_about1_activate(nullptr, nullptr);
  g_log_remove_handler(nullptr, handler);
  g_unsetenv("QUILLON_ICON");
  about = find_about_box();
  ASSERT_NE(nullptr, about);
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(about)));
  ASSERT_EQ(1u, warnings.size());
  EXPECT_EQ(0u, warnings[0].find("main_window_callbacks:1182: cannot open icon: ")) << warnings[0];
  gtk_widget_destroy(GTK_WIDGET(about));
}

TEST(WindowIcon, OverrideThenShippedCopy) {
  SUITE_REQUIRE_DISPLAY();
  g_setenv("QUILLON_ICON", "/somewhere/else.png", TRUE);
  EXPECT_EQ("/somewhere/else.png", main_window_icon_path());
  g_unsetenv("QUILLON_ICON");
  // Without the override the fixed path, the installed copy or the build tree's
  // copy is used, whichever exists first; here at least the build tree has one.
  const std::string path = main_window_icon_path();
  EXPECT_TRUE(g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) << path;
  g_autoptr(GdkPixbuf) icon = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(64, gdk_pixbuf_get_width(icon));
  // The window took it as the default icon.
  GList *icons = gtk_window_get_default_icon_list();
  EXPECT_NE(nullptr, icons);
  g_list_free(icons);
}

}  // namespace
