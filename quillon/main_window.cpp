// The editor's application window: menus, toolbars, panes, notebook, status bar,
// the window title, the geometry kept between runs, the window-level shortcuts, the
// Force-highlighting commands and the About box.
#include "main_window.h"

#include <glib/gi18n.h>

#include <csignal>
#include <cstdio>

#include "classbrowser.h"
#include "completion.h"
#include "config_store.h"
#include "data_folders.h"
#include "editing_behaviours.h"
#include "editor.h"
#include "find_replace.h"
#include "goto_line.h"
#include "gtkscintilla.h"
#include "main_window_callbacks.h"
#include "menus.h"
#include "plugin.h"
#include "preferences.h"
#include "preferences_dialog.h"
#include "session.h"
#include "syntax_check.h"
#include "tab.h"
#include "templates.h"
#include "typing_triggers.h"

MainWindow main_window;

namespace {

// The fixed place of the icon; the installed copy and the build tree's copy are
// looked at after it.
constexpr const char *kFixedIconPath = "/usr/local/share/pixmaps/quillon.png";


// Longest selection Ctrl+I copies into the search entry, in bytes.
constexpr gint kSearchSelectionMax = 25;

bool editing_tab_current() {
  Editor *editor = main_window.current_editor;
  return editor != nullptr && editor->kind != KIND_HELP && editor->scintilla != nullptr;
}

GtkScintilla *current_scintilla() { return GTK_SCINTILLA(main_window.current_editor->scintilla); }

// ---------------------------------------------------------------- toolbars

struct ToolButton {
  // The current theme's icon for the stock image: gtk-new, gtk-open, gtk-save,
  // gtk-save-as, gtk-close, gtk-undo, gtk-redo, gtk-cut, gtk-copy, gtk-paste,
  // gtk-find and gtk-find-and-replace in turn.
  const char *icon_name;
  const char *tooltip;
  GCallback handler;
  GtkWidget *MainWindow::*field;
};

// A row with no icon is a space between groups of buttons.
const ToolButton main_toolbar_buttons[] = {
    {"document-new", N_("New File"), G_CALLBACK(on_new1_activate), &MainWindow::button_new},
    {"document-open", N_("Open File"), G_CALLBACK(on_open1_activate), &MainWindow::button_open},
    {"document-save", N_("Save File"), G_CALLBACK(on_save1_activate), &MainWindow::button_save},
    {"document-save-as", N_("Save File As..."), G_CALLBACK(on_save_as1_activate),
     &MainWindow::button_save_as},
    {"window-close", N_("Close File"), G_CALLBACK(on_close1_activate), &MainWindow::button_close},
    {nullptr, nullptr, nullptr, nullptr},
    {"edit-undo", N_("Undo last change"), G_CALLBACK(on_undo1_activate), &MainWindow::button_undo},
    {"edit-redo", N_("Redo last change"), G_CALLBACK(on_redo1_activate), &MainWindow::button_redo},
    {nullptr, nullptr, nullptr, nullptr},
    {"edit-cut", N_("Cut current selection"), G_CALLBACK(on_cut1_activate), &MainWindow::button_cut},
    {"edit-copy", N_("Copy current selection"), G_CALLBACK(on_copy1_activate),
     &MainWindow::button_copy},
    {"edit-paste", N_("Paste current selection"), G_CALLBACK(on_paste1_activate),
     &MainWindow::button_paste},
    {nullptr, nullptr, nullptr, nullptr},
    {"edit-find", N_("Find text"), G_CALLBACK(on_find1_activate), &MainWindow::button_find},
    {"edit-find-replace", N_("Find/Replace text"), G_CALLBACK(on_replace1_activate),
     &MainWindow::button_replace},
};

void toolbar_add_space(GtkToolbar *toolbar) {
  GtkToolItem *space = gtk_separator_tool_item_new();
  gtk_separator_tool_item_set_draw(GTK_SEPARATOR_TOOL_ITEM(space), FALSE);
  gtk_toolbar_insert(toolbar, space, -1);
}

void focus_toolbar_entry(GtkWidget *entry, GtkWidget *label);

void focus_entry_from_overflow(GtkMenuItem *, gpointer entry) {
  GtkWidget *label = entry == main_window.goto_entry ? main_window.goto_label : main_window.search_label;
  focus_toolbar_entry(GTK_WIDGET(entry), label);
}

// Adds a label and its entry to the toolbar as one item, so that when the toolbar is
// too narrow they go into its overflow together, never a label without its entry.
// The overflow menu lists the pair by its label; choosing it shows the entry.
void toolbar_add_labelled_entry(GtkToolbar *toolbar, GtkWidget *label, GtkWidget *entry) {
  GtkToolItem *holder = gtk_tool_item_new();
  GtkWidget *pair = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(pair), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(pair), entry, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(holder), pair);
  g_autofree gchar *name = g_strstrip(g_strdup(gtk_label_get_text(GTK_LABEL(label))));
  GtkWidget *proxy = gtk_menu_item_new_with_label(name);
  g_signal_connect(proxy, "activate", G_CALLBACK(focus_entry_from_overflow), entry);
  gtk_tool_item_set_proxy_menu_item(holder, "quillon-entry", proxy);
  gtk_toolbar_insert(toolbar, holder, -1);
}

GtkWidget *create_main_toolbar() {
  GtkWidget *toolbar = gtk_toolbar_new();
  gtk_widget_set_name(toolbar, "toolbar1");
  gtk_container_set_border_width(GTK_CONTAINER(toolbar), 1);
  gtk_toolbar_set_style(GTK_TOOLBAR(toolbar), GTK_TOOLBAR_ICONS);
  for (const ToolButton &row : main_toolbar_buttons) {
    if (row.icon_name == nullptr) {
      toolbar_add_space(GTK_TOOLBAR(toolbar));
      continue;
    }
    GtkToolItem *button = gtk_tool_button_new(nullptr, nullptr);
    gtk_tool_button_set_icon_name(GTK_TOOL_BUTTON(button), row.icon_name);
    gtk_tool_item_set_tooltip_text(button, _(row.tooltip));
    g_signal_connect(button, "clicked", row.handler, nullptr);
    gtk_toolbar_insert(GTK_TOOLBAR(toolbar), button, -1);
    main_window.*row.field = GTK_WIDGET(button);
  }
  return toolbar;
}

GtkWidget *create_search_toolbar() {
  GtkWidget *toolbar = gtk_toolbar_new();
  gtk_widget_set_name(toolbar, "toolbar_search");
  gtk_container_set_border_width(GTK_CONTAINER(toolbar), 1);
  GtkToolbar *bar = GTK_TOOLBAR(toolbar);

  main_window.search_label = gtk_label_new(_("Search for: "));
  main_window.search_entry = gtk_entry_new();
  gtk_widget_set_tooltip_text(main_window.search_entry, _("Incremental search"));
  g_signal_connect_after(main_window.search_entry, "insert_text", G_CALLBACK(inc_search_typed),
                         nullptr);
  g_signal_connect_after(main_window.search_entry, "key_release_event",
                         G_CALLBACK(inc_search_key_release_event), nullptr);
  g_signal_connect_after(main_window.search_entry, "activate", G_CALLBACK(inc_search_activate),
                         nullptr);
  toolbar_add_labelled_entry(bar, main_window.search_label, main_window.search_entry);

  toolbar_add_space(bar);

  main_window.goto_label = gtk_label_new(_("Go to line: "));
  main_window.goto_entry = gtk_entry_new();
  gtk_entry_set_max_length(GTK_ENTRY(main_window.goto_entry), 6);
  gtk_entry_set_width_chars(GTK_ENTRY(main_window.goto_entry), 7);
  gtk_widget_set_tooltip_text(main_window.goto_entry, _("Go to line"));
  g_signal_connect_after(main_window.goto_entry, "activate", G_CALLBACK(goto_line_activate),
                         nullptr);
  toolbar_add_labelled_entry(bar, main_window.goto_label, main_window.goto_entry);
  return toolbar;
}

// A status area with a progress area beside it; the user cannot act on either.
GtkWidget *create_status_area() {
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget *progress = gtk_progress_bar_new();
  gtk_widget_set_valign(progress, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(box), progress, FALSE, FALSE, 4);
  main_window.appbar = gtk_statusbar_new();
  gtk_box_pack_start(GTK_BOX(box), main_window.appbar, TRUE, TRUE, 0);
  return box;
}

// ---------------------------------------------------------------- shortcuts

constexpr guint kShift = GDK_SHIFT_MASK;
constexpr guint kCtrl = GDK_CONTROL_MASK;

// Each returns whether the key was handled.
gboolean shortcut_previous_page() {
  gtk_notebook_prev_page(GTK_NOTEBOOK(main_window.notebook));
  return TRUE;
}

gboolean shortcut_next_page() {
  gtk_notebook_next_page(GTK_NOTEBOOK(main_window.notebook));
  return TRUE;
}

// Gives the keyboard focus to an entry of the search toolbar. A toolbar too narrow
// for its items hides the last ones in its overflow menu, where an entry cannot take
// the focus: the entry is then shown in a small popover under the toolbar for as
// long as it is used, and goes back to its place (the end of the box it shares with
// its label) when the popover closes.
gboolean destroy_popover(gpointer popover) {
  gtk_widget_destroy(GTK_WIDGET(popover));
  return G_SOURCE_REMOVE;
}

void entry_back_to_toolbar(GtkPopover *popover, gpointer home) {
  GtkWidget *box = gtk_bin_get_child(GTK_BIN(popover));
  GList *children = gtk_container_get_children(GTK_CONTAINER(box));
  GtkWidget *entry = GTK_WIDGET(g_list_last(children)->data);
  g_list_free(children);
  g_object_ref(entry);
  gtk_container_remove(GTK_CONTAINER(box), entry);
  gtk_container_add(GTK_CONTAINER(home), entry);
  g_object_unref(entry);
  // The popover still works through its own closing once this signal returns.
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, destroy_popover, g_object_ref(popover), g_object_unref);
}

void popdown_after_activate(GtkEntry *, gpointer popover) { gtk_popover_popdown(GTK_POPOVER(popover)); }

void focus_toolbar_entry(GtkWidget *entry, GtkWidget *label) {
  GtkWidget *home = gtk_widget_get_parent(entry);
  GtkWidget *item = home ? gtk_widget_get_parent(home) : nullptr;
  GtkWidget *toolbar = item ? gtk_widget_get_parent(item) : nullptr;
  if (gtk_widget_get_mapped(entry) || !GTK_IS_TOOL_ITEM(item) || !toolbar ||
      !gtk_widget_get_mapped(toolbar)) {
    gtk_widget_grab_focus(entry);
    return;
  }
  GtkWidget *popover = gtk_popover_new(toolbar);
  gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(box), 4);
  gtk_box_pack_start(GTK_BOX(box), gtk_label_new(gtk_label_get_text(GTK_LABEL(label))), FALSE, FALSE, 0);
  g_object_ref(entry);
  gtk_container_remove(GTK_CONTAINER(home), entry);
  gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);
  g_object_unref(entry);
  gtk_container_add(GTK_CONTAINER(popover), box);
  g_signal_connect(popover, "closed", G_CALLBACK(entry_back_to_toolbar), home);
  // Go to line is done once it is activated; the search goes on until Escape or a click elsewhere.
  if (entry == main_window.goto_entry)
    g_signal_connect_object(entry, "activate", G_CALLBACK(popdown_after_activate), popover,
                            G_CONNECT_AFTER);
  gtk_widget_show_all(box);
  gtk_popover_popup(GTK_POPOVER(popover));
  gtk_widget_grab_focus(entry);
}

gboolean shortcut_search_selection() {
  if (!editing_tab_current()) return TRUE;
  GtkScintilla *sci = current_scintilla();
  const gint start = gtk_scintilla_get_selection_start(sci);
  const gint end = gtk_scintilla_get_selection_end(sci);
  const gint length = end - start;
  if (length >= 1 && length <= kSearchSelectionMax) {
    g_autofree gchar *text = gtk_scintilla_get_text_range(sci, start, end, nullptr);
    gtk_entry_set_text(GTK_ENTRY(main_window.search_entry), text);
  }
  focus_toolbar_entry(main_window.search_entry, main_window.search_label);
  return TRUE;
}

gboolean shortcut_pass_to_menus() { return FALSE; }

gboolean shortcut_goto_line() {
  focus_toolbar_entry(main_window.goto_entry, main_window.goto_label);
  return TRUE;
}

gboolean shortcut_call_tip() {
  if (editing_tab_current()) {
    GtkScintilla *sci = current_scintilla();
    show_call_tip(GTK_WIDGET(sci), gtk_scintilla_get_current_pos(sci));
  }
  return TRUE;
}

gboolean shortcut_template() {
  template_find_and_insert();
  return TRUE;
}

gboolean shortcut_complete() {
  if (!editing_tab_current()) return FALSE;
  Editor *editor = main_window.current_editor;
  GtkScintilla *sci = current_scintilla();
  const gint pos = gtk_scintilla_get_current_pos(sci);
  const gint line = gtk_scintilla_line_from_position(sci, pos);
  if (offer_line_state(sci, line) != kPhpSectionLineState) return TRUE;
  const gint word_start = gtk_scintilla_word_start_position(sci, pos - 1, TRUE);
  const gint word_end = gtk_scintilla_word_end_position(sci, pos - 1, TRUE);
  if (pos >= 2 && gtk_scintilla_get_char_at(sci, pos - 2) == '-' &&
      gtk_scintilla_get_char_at(sci, pos - 1) == '>') {
    autocomplete_member_function(GTK_WIDGET(sci), word_start, word_end);
    return TRUE;
  }
  switch (editor->kind) {
    case KIND_PHP: autocomplete_word(GTK_WIDGET(sci), word_start, word_end); break;
    case KIND_CSS: css_autocomplete_word(GTK_WIDGET(sci), word_start, word_end); break;
    case KIND_SQL: sql_autocomplete_word(GTK_WIDGET(sci), word_start, word_end); break;
    default: break;
  }
  return TRUE;
}

struct Shortcut {
  guint key;        // key value; also matched: `other_key`
  guint other_key;  // the other case of a letter, or the key itself
  guint held;       // modifiers (of Shift and Control) that must be held
  guint not_held;   // modifiers (of Shift and Control) that must not be held
  gboolean (*action)();
};

// Tried from top to bottom; the first row that matches decides.
const Shortcut window_shortcuts[] = {
    {GDK_KEY_ISO_Left_Tab, GDK_KEY_ISO_Left_Tab, kShift | kCtrl, 0, shortcut_previous_page},
    {GDK_KEY_Tab, GDK_KEY_Tab, kCtrl, 0, shortcut_next_page},
    {GDK_KEY_i, GDK_KEY_I, kCtrl, kShift, shortcut_search_selection},
    {GDK_KEY_i, GDK_KEY_I, kCtrl | kShift, 0, shortcut_pass_to_menus},
    {GDK_KEY_g, GDK_KEY_G, kCtrl, 0, shortcut_goto_line},
    {GDK_KEY_space, GDK_KEY_space, kShift | kCtrl, 0, shortcut_call_tip},
    {GDK_KEY_j, GDK_KEY_J, kCtrl, 0, shortcut_template},
    {GDK_KEY_space, GDK_KEY_space, kCtrl, 0, shortcut_complete},
};

// ---------------------------------------------------------------- helpers

void force_language(void (*set_language)(Editor *)) {
  if (editing_tab_current()) set_language(main_window.current_editor);
}

}  // namespace

// ---------------------------------------------------------------- window

std::string main_window_icon_path() {
  const char *override_path = g_getenv("QUILLON_ICON");
  if (override_path != nullptr && *override_path != '\0') return override_path;
  std::vector<std::string> candidates = {kFixedIconPath};
  for (const std::string &pixmaps : quillon_pixmap_folders()) candidates.push_back(pixmaps + "/quillon.png");
  for (const std::string &path : candidates)
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  return kFixedIconPath;
}

void main_window_create() {
  // A write past the file-size limit then fails with EFBIG and is reported like a
  // full disk, instead of the signal ending the editor with every unsaved tab.
  signal(SIGXFSZ, SIG_IGN);
  {
    g_autoptr(GError) error = nullptr;
    if (!gtk_window_set_default_icon_from_file(main_window_icon_path().c_str(), &error))
      printf("WARNING: cannot load the window icon: %s\n", error->message);
  }

  main_window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(main_window.window, "Quillon");
  gtk_window_set_title(GTK_WINDOW(main_window.window), _("Quillon"));
  preferences_apply();

  GtkWidget *contents = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(main_window.window), contents);

  GtkAccelGroup *accel_group = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(main_window.window), accel_group);
  g_object_unref(accel_group);
  std::vector<MenuHint> hints;
  GtkWidget *menu_bar = menus_create(accel_group, &hints);
  gtk_box_pack_start(GTK_BOX(contents), menu_bar, FALSE, FALSE, 0);

  GtkWidget *status_area = create_status_area();
  menus_install_hints(hints, GTK_STATUSBAR(main_window.appbar));

  main_window_update_reopen_menu();
  plugin_setup_menu_at_start(main_window.window);

  main_window.main_toolbar = create_main_toolbar();
  gtk_box_pack_start(GTK_BOX(contents), main_window.main_toolbar, FALSE, FALSE, 0);
  main_window.search_toolbar = create_search_toolbar();
  gtk_box_pack_start(GTK_BOX(contents), main_window.search_toolbar, FALSE, FALSE, 0);

  main_window_create_panes();
  gtk_box_pack_start(GTK_BOX(contents), main_window.main_vertical_pane, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(contents), status_area, FALSE, FALSE, 0);
  main_window_fill_panes();

  function_list_prepare();

  g_signal_connect(main_window.window, "delete_event", G_CALLBACK(main_window_delete_event),
                   nullptr);
  g_signal_connect(main_window.window, "destroy", G_CALLBACK(main_window_destroy_event), nullptr);
  g_signal_connect(main_window.window, "key_press_event", G_CALLBACK(main_window_key_press_event),
                   nullptr);
  g_signal_connect(main_window.window, "size_allocate", G_CALLBACK(main_window_resize), nullptr);
  g_signal_connect(main_window.window, "size_allocate", G_CALLBACK(classbrowser_accept_size),
                   nullptr);

  main_window.clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gtk_widget_show_all(main_window.window);
  // The syntax-check output appears when a check runs and goes with its Clear command.
  gtk_widget_hide(main_window.lint_scrolled_window);
  update_app_title();
}

void main_window_create_panes() {
  main_window.main_vertical_pane = gtk_paned_new(GTK_ORIENTATION_VERTICAL);
  main_window.main_horizontal_pane = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
  // A pane gives a child that may shrink less room than its minimum but still lays
  // it out at that minimum, so the part beyond its share is cut off. The browser and
  // the tabs above the syntax-check output therefore keep their minimum height, which
  // also counts in the window's own smallest size.
  gtk_paned_pack1(GTK_PANED(main_window.main_vertical_pane), main_window.main_horizontal_pane,
                  FALSE, FALSE);
}

void main_window_fill_panes() {
  // Syntax-check output below the work area.
  main_window.lint_scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(main_window.lint_scrolled_window),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_paned_pack2(GTK_PANED(main_window.main_vertical_pane), main_window.lint_scrolled_window,
                  FALSE, TRUE);
  main_window.lint_view = gtk_tree_view_new();
  gtk_widget_set_size_request(main_window.lint_view, 80, 80);
  gtk_container_add(GTK_CONTAINER(main_window.lint_scrolled_window), main_window.lint_view);
  main_window.lint_renderer = gtk_cell_renderer_text_new();
  main_window.lint_column = gtk_tree_view_column_new_with_attributes(
      _("Syntax Check Output"), main_window.lint_renderer, "text", 0, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(main_window.lint_view), main_window.lint_column);
  main_window.lint_selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(main_window.lint_view));
  gtk_tree_selection_set_mode(main_window.lint_selection, GTK_SELECTION_SINGLE);
  g_signal_connect(main_window.lint_selection, "changed", G_CALLBACK(lint_row_activated), nullptr);

  // Class browser on the left: the tree over its five-column store, and the
  // label under it.
  GtkWidget *browser_box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_paned_pack1(GTK_PANED(main_window.main_horizontal_pane), browser_box, FALSE, TRUE);
  main_window.classbrowser_scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(main_window.classbrowser_scrolled_window),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_box_pack_start(GTK_BOX(browser_box), main_window.classbrowser_scrolled_window, TRUE, TRUE, 0);
  main_window.classbrowser_store = gtk_tree_store_new(
      CLASSBROWSER_N_COLUMNS, G_TYPE_STRING, G_TYPE_INT, G_TYPE_STRING, G_TYPE_INT, G_TYPE_INT);
  main_window.classbrowser_view =
      gtk_tree_view_new_with_model(GTK_TREE_MODEL(main_window.classbrowser_store));
  g_object_unref(main_window.classbrowser_store);  // the view keeps it for the whole run
  gtk_container_add(GTK_CONTAINER(main_window.classbrowser_scrolled_window),
                    main_window.classbrowser_view);
  GtkTreeViewColumn *name_column = gtk_tree_view_column_new_with_attributes(
      _("Name"), gtk_cell_renderer_text_new(), "text", NAME_COLUMN, nullptr);
  // Every row has the height of the first: the view then measures only the rows it
  // shows. Measuring each row of a large tree costs time quadratic in their number
  // (the tree store finds a row's path by walking its siblings). The column's
  // width follows the widest name (classbrowser_update).
  gtk_tree_view_column_set_sizing(name_column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(name_column, 100);
  gtk_tree_view_append_column(GTK_TREE_VIEW(main_window.classbrowser_view), name_column);
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(main_window.classbrowser_view), TRUE);
  main_window.classbrowser_selection =
      gtk_tree_view_get_selection(GTK_TREE_VIEW(main_window.classbrowser_view));
  gtk_tree_selection_set_mode(main_window.classbrowser_selection, GTK_SELECTION_SINGLE);

  GtkWidget *label_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_end(GTK_BOX(browser_box), label_box, FALSE, FALSE, 4);
  main_window.classbrowser_label = gtk_label_new(_("FILE: "));
  gtk_label_set_xalign(GTK_LABEL(main_window.classbrowser_label), 0.0f);
  gtk_label_set_justify(GTK_LABEL(main_window.classbrowser_label), GTK_JUSTIFY_LEFT);
  // A long name gives way in the middle, keeping "FILE: " and the line, so the label
  // never makes the pane wider than the user set it (the tree would be cut off).
  gtk_label_set_ellipsize(GTK_LABEL(main_window.classbrowser_label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(label_box), main_window.classbrowser_label, FALSE, FALSE, 4);

  // The notebook of document tabs on the right. It asks for no size of its own: at
  // the default 400 x 400 a 400-pixel minimum beside the class browser made it run
  // past the window's right edge, cutting wrapped lines off there. It keeps its own
  // minimum (the tab row), the divider stopping short of it, so at any window size
  // the editing area lies inside the window and lines wrap at its visible edge.
  main_window.notebook = gtk_notebook_new();
  gtk_notebook_set_scrollable(GTK_NOTEBOOK(main_window.notebook), TRUE);
  gtk_paned_pack2(GTK_PANED(main_window.main_horizontal_pane), main_window.notebook, TRUE, FALSE);
  g_signal_connect(main_window.notebook, "switch_page", G_CALLBACK(on_notebook_switch_page),
                   nullptr);

  move_classbrowser_position();
  if (config_get_int("Quillon/main_window/classbrowser_hidden=0") == 1) classbrowser_hide();
}

// ---------------------------------------------------------------- title

std::string get_differing_part_editor(Editor *editor) {
  std::vector<std::string> names;
  g_autofree gchar *cwd = g_get_current_dir();
  names.emplace_back(cwd);
  for (GSList *node = editors; node != nullptr; node = node->next) {
    const Editor *tab = static_cast<const Editor *>(node->data);
    if (tab->kind == KIND_PLAIN && tab->file_fullname != nullptr)
      names.emplace_back(tab->file_fullname->str);
  }
  return get_differing_part(names, editor->file_fullname->str);
}

void update_app_title() {
  if (main_window.window == nullptr) return;
  Editor *editor = main_window.current_editor;
  std::string title;
  if (editor != nullptr && editor->file_fullname != nullptr) {
    title = get_differing_part_editor(editor);
    title += editor->saved ? _(" - Quillon") : _(" (amended) - Quillon");
  } else {
    title = _("Quillon");
  }
  gtk_window_set_title(GTK_WINDOW(main_window.window), title.c_str());
  // Sent to the window system now rather than with whatever the window does next
  // (the paint of the changed line, the class browser's next step, the editing
  // widget's layout in idle time): the first key typed into a tab shows as
  // "(amended)" as soon as it has been handled.
  gdk_display_flush(gtk_widget_get_display(main_window.window));
}

// ---------------------------------------------------------------- handlers

// The tab that became current, if it still is, offers Reload when its file changed.
static gboolean offer_reload_of_current(gpointer data) {
  Editor *editor = static_cast<Editor *>(data);
  if (g_slist_find(editors, editor) && main_window.current_editor == editor)
    tab_offer_reload_if_changed(editor);
  return G_SOURCE_REMOVE;
}

void on_notebook_switch_page(GtkNotebook *notebook, GtkWidget *, guint page_num, gpointer) {
  GtkWidget *page = gtk_notebook_get_nth_page(notebook, static_cast<gint>(page_num));
  if (Editor *editor = editor_find_from_scintilla(page)) {
    gtk_scintilla_grab_focus(GTK_SCINTILLA(page));
    main_window.current_editor = editor;
    // Asked once the switch is over, not from inside the notebook's signal.
    if (!is_app_closing) g_idle_add(offer_reload_of_current, editor);
  } else if (Editor *help = editor_find_from_help(page)) {
    main_window.current_editor = help;
  } else {
    printf(_("Unable to get data for page %d\n"), static_cast<gint>(page_num));
  }
  if (!is_app_closing) update_app_title();
}

gboolean main_window_key_press_event(GtkWidget *, GdkEventKey *event, gpointer) {
  if (main_window.notebook == nullptr) return FALSE;
  const guint state = event->state & (kShift | kCtrl);
  for (const Shortcut &row : window_shortcuts) {
    if (event->keyval != row.key && event->keyval != row.other_key) continue;
    if ((state & row.held) != row.held || (state & row.not_held) != 0) continue;
    return row.action();
  }
  return FALSE;
}

void main_window_resize(GtkWidget *, GdkRectangle *allocation, gpointer) {
  main_window_size_save_details(allocation->x, allocation->y, allocation->width,
                                allocation->height);
}

void classbrowser_accept_size(GtkWidget *, GdkRectangle *, gpointer) {
  save_classbrowser_position();
}

void force_php(GtkWidget *, gpointer) { force_language(set_editor_to_php); }
void force_css(GtkWidget *, gpointer) { force_language(set_editor_to_css); }
void force_sql(GtkWidget *, gpointer) { force_language(set_editor_to_sql); }
void force_cxx(GtkWidget *, gpointer) { force_language(set_editor_to_cxx); }
void force_perl(GtkWidget *, gpointer) { force_language(set_editor_to_perl); }
void force_python(GtkWidget *, gpointer) { force_language(set_editor_to_python); }

void on_preferences1_activate(GtkWidget *, gpointer) {
  preferences_dialog_create();
  if (preferences_dialog.window == nullptr) return;
  if (gtk_dialog_run(GTK_DIALOG(preferences_dialog.window)) == GTK_RESPONSE_ACCEPT)
    apply_preferences();
  gtk_widget_destroy(preferences_dialog.window);
  preferences_dialog.window = nullptr;
}

void on_about1_activate(GtkWidget *, gpointer) {
  static const gchar *authors[] = {"The Quillon developers", nullptr};
  g_autoptr(GError) error = nullptr;
  g_autoptr(GdkPixbuf) logo = gdk_pixbuf_new_from_file(main_window_icon_path().c_str(), &error);
  if (logo == nullptr) g_warning("main_window_callbacks:1182: cannot open icon: %s", error->message);

  GtkWidget *about = gtk_about_dialog_new();
  GtkAboutDialog *box = GTK_ABOUT_DIALOG(about);
  gtk_about_dialog_set_program_name(box, "Quillon");
  gtk_about_dialog_set_version(box, QUILLON_VERSION);
  gtk_about_dialog_set_comments(
      box, _("A source editor for PHP web scripts and the HTML, CSS, JavaScript and SQL "
             "that travel with them."));
  gtk_about_dialog_set_authors(box, authors);
  gtk_about_dialog_set_copyright(box, _("Copyright \xc2\xa9 The Quillon developers"));
  if (logo != nullptr) gtk_about_dialog_set_logo(box, logo);
  gtk_window_set_transient_for(GTK_WINDOW(about), nullptr);
  g_signal_connect(about, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show(about);
}
