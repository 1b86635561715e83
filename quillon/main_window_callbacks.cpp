// The File and Edit menu commands and the editor's start-up and shut-down steps.
#include "main_window_callbacks.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "classbrowser.h"
#include "config_store.h"
#include "dialogs.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "manual_browser.h"
#include "preferences.h"
#include "quillon_ipc.h"
#include "session.h"
#include "tab.h"
#include "template_db.h"

int is_app_closing = 0;
int DEBUG_MODE = 0;

namespace {

const char *const kLastFolderKey = "Quillon/general/last_opened_folder=NOTFOUND";

Editor *current() { return main_window.current_editor; }

// The current tab when it has an editing widget, otherwise none.
Editor *current_editing_tab() {
  Editor *editor = current();
  if (!editor || editor->kind == KIND_HELP || !editor->scintilla) return nullptr;
  return editor;
}

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

// The bytes selected in an editing tab; empty when nothing is selected.
std::string selected_text(Editor *editor) {
  gint start = gtk_scintilla_get_selection_start(sci(editor));
  gint end = gtk_scintilla_get_selection_end(sci(editor));
  if (start == end) return {};
  gint length = 0;
  g_autofree gchar *text = gtk_scintilla_get_text_range(sci(editor), start, end, &length);
  return std::string(text, static_cast<size_t>(length));
}

// The folder of a tab's full name, with its trailing "/".
std::string folder_of(const gchar *name) {
  GString *folder = get_folder(name);
  std::string text = folder->str;
  g_string_free(folder, TRUE);
  return text;
}

// Save As and Rename onto a file that exists ask first.
gint ask_overwrite() {
  return dialogs_ask_yes_no("", _("This file already exists, are you sure you want to overwrite it?"));
}

std::string last_opened_folder() {
  std::string folder = config_get_std_string(kLastFolderKey);
  return folder == "NOTFOUND" ? std::string() : folder;
}

GtkClipboard *clipboard() {
  return main_window.clipboard ? main_window.clipboard : gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

void make_unsaved_tab_current(Editor *editor) {
  gint page = g_slist_index(editors, editor);
  if (page >= 0 && main_window.current_editor != editor) set_active_tab(page);
}

// Gives the current tab a new name (Save As).
void rename_current_tab(const gchar *name) {
  Editor *editor = current();
  g_string_assign(editor->file_fullname, name);
  editor->untitled = 0;
  g_free(editor->file_shortname);
  editor->file_shortname = name_last_component(name);
  tab_forget_disk_state(editor);
  tab_show_name(editor);
}

void clear_opened_from(Editor *editor) {
  if (editor->opened_from) {
    g_string_free(editor->opened_from, TRUE);
    editor->opened_from = nullptr;
  }
}

// Set by Quit. A Quit can come before the main loop runs, from the events handled
// while a class-browser update reads the files of the command line; the loop must
// then not start at all.
bool quitting = false;

void quit_main_loop() {
  // A class-browser update handles events while it runs: it must not hold the
  // quit back until it has finished.
  classbrowser_stop_updates();
  quitting = true;
  if (gtk_main_level() > 0) gtk_main_quit();
}

}  // namespace

// ---- Start-up and shut-down ----

void force_config_folder() {
  g_autofree gchar *folder = g_build_filename(g_get_home_dir(), ".quillon", nullptr);
  if (g_mkdir(folder, 0700) != 0 && errno != EEXIST) {
    printf("Unable to create ~/.quillon/ (%d)", errno);
    fflush(stdout);
    exit(-1);
  }
  g_autofree gchar *plugins = g_build_filename(folder, "plugins", nullptr);
  if (g_mkdir(plugins, 0700) != 0 && errno != EEXIST) {
    printf("Unable to create ~/.quillon/plugins/ (%d)", errno);
    fflush(stdout);
    exit(-1);
  }
}

void main_window_open_command_line_files(char **argv, int argc) {
  if (argc < 2) return;
  classbrowser_hold_updates();
  for (int i = 1; i < argc && argv[i]; ++i) switch_to_file_or_open(argv[i], 0);
  classbrowser_release_updates();
}

bool main_window_quitting() { return quitting; }

void create_untitled_if_empty() {
  if (!editors) tab_create_new(KIND_PLAIN, nullptr);
}

void quit_application() {
  // Names handed over from here on would open tabs after the session is written
  // and the tabs are closed; without the pipe a later start opens its own editor.
  shutdown_ipc();
  preferences_save();
  if (DEBUG_MODE) printf("DEBUG: main_window_callbacks:quit_application:Saved preferences\n");
  template_db_close();
  session_save();
  close_all_tabs();
}

void close_all_tabs() {
  is_app_closing = 1;
  while (editors) close_page(static_cast<Editor *>(editors->data));
  editors = nullptr;
  is_app_closing = 0;
  main_window.current_editor = nullptr;
}

gboolean main_window_delete_event(GtkWidget *, GdkEvent *, gpointer) {
  if (!can_all_tabs_be_saved()) {
    update_app_title();
    return TRUE;
  }
  return FALSE;
}

void main_window_destroy_event(GtkWidget *, gpointer) {
  quit_application();
  quit_main_loop();
}

// ---- File menu ----

void on_new1_activate(GtkWidget *, gpointer) { tab_create_new(KIND_PLAIN, nullptr); }

void on_open1_activate(GtkWidget *, gpointer) {
  std::string folder;
  if (current() && current()->file_fullname) {
    folder = folder_of(current()->file_fullname->str);
  } else {
    folder = last_opened_folder();
  }
  std::vector<std::string> names = dialogs_choose_open(_("Please select files for editing"), folder);
  open_file_ok(names);
}

void open_file_ok(const std::vector<std::string> &names) {
  classbrowser_hold_updates();
  for (const std::string &name : names) switch_to_file_or_open(name.c_str(), 0);
  classbrowser_release_updates();
}

void on_openselected1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  // Without a selection every candidate would be a tab's folder itself.
  const std::string selected = selected_text(editor);
  if (selected.empty()) return;

  // Tabs opened by this loop are tried as well: the list grows while it is walked.
  for (guint index = 0; index < g_slist_length(editors); ++index) {
    Editor *tab = static_cast<Editor *>(g_slist_nth_data(editors, index));
    if (!tab->file_fullname) continue;
    std::string folder;
    if (tab->opened_from) {
      folder = tab->opened_from->str;
      if (DEBUG_MODE)
        printf("DEBUG: main_window_callbacks:on_selected1_activate (opened_from) :file->str: %s\n",
               folder.c_str());
    } else {
      folder = folder_of(tab->file_fullname->str);
      if (DEBUG_MODE)
        printf("DEBUG: main_window_callbacks:on_selected1_activate:file->str: %s\n",
               folder.c_str());
    }
    std::string candidate =
        selected.find("://") != std::string::npos ? selected : folder + selected;
    if (name_exists(candidate.c_str())) switch_to_file_or_open(candidate.c_str(), 0);
  }
}

void on_reload1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  if (editor->saved) {
    tab_load_file(editor);
    return;
  }
  on_reload_confirm(
      dialogs_ask_yes_no("", _("Are you sure you wish to reload the current file, losing your changes?")));
}

void on_reload_confirm(gint reply) {
  Editor *editor = current_editing_tab();
  if (reply == DIALOG_YES && editor) tab_load_file(editor);
}

void on_save1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  if (editor->untitled) {
    on_save_as1_activate(nullptr, nullptr);
    return;
  }
  tab_file_save(editor);
}

void on_save_as1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  std::string folder, preset;
  if (editor->untitled)
    folder = last_opened_folder();
  else
    preset = editor->file_fullname->str;
  std::vector<std::string> names =
      dialogs_choose_save(_("Please type the filename to save as..."), folder, preset);
  if (!names.empty()) save_file_as_ok(names.front().c_str());
}

void save_file_as_ok(const gchar *uri) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  if (name_exists(uri)) {
    save_file_as_confirm_overwrite(ask_overwrite(), uri);
    return;
  }
  rename_current_tab(uri);
  tab_check_php_file(editor);
  tab_check_css_file(editor);
  on_save1_activate(nullptr, nullptr);
  clear_opened_from(editor);
}

void save_file_as_confirm_overwrite(gint reply, const gchar *uri) {
  Editor *editor = current_editing_tab();
  if (reply != DIALOG_YES || !editor) return;
  rename_current_tab(uri);
  tab_check_php_file(editor);
  clear_opened_from(editor);
  on_save1_activate(nullptr, nullptr);
}

void on_saveall1_activate(GtkWidget *, gpointer) {
  for (GSList *item = editors; item; item = item->next) {
    Editor *editor = static_cast<Editor *>(item->data);
    if (editor->kind == KIND_HELP || !editor->scintilla) continue;
    if (strcmp(editor->file_fullname->str, "Untitled") == 0) continue;
    // A tab without changes would only replace what others wrote to the file since.
    if (editor->saved) continue;
    tab_file_save(editor);
  }
  classbrowser_update();
}

void on_rename1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  std::vector<std::string> names = dialogs_choose_save(
      _("Please type the filename to rename this file to..."), {}, editor->file_fullname->str);
  if (!names.empty()) rename_file_ok(names.front().c_str());
}

void rename_file_ok(const gchar *uri) {
  if (name_exists(uri)) {
    rename_file_overwrite_confirm(ask_overwrite(), uri);
    return;
  }
  rename_file(uri);
}

void rename_file_overwrite_confirm(gint reply, const gchar *uri) {
  if (reply == DIALOG_YES) rename_file(uri);
}

void rename_file(const gchar *uri) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  std::string old_name = editor->file_fullname->str;
  g_string_assign(editor->file_fullname, uri);
  g_free(editor->file_shortname);
  editor->file_shortname = name_last_component(uri);
  tab_forget_disk_state(editor);
  // The label and title name the file from now on, also when the write below fails
  // or the Save As that an untitled tab gets is cancelled.
  tab_show_name(editor);
  // An untitled tab has no old file; Save then asks for a name as Save As does.
  if (editor->untitled)
    on_save1_activate(nullptr, nullptr);
  else
    tab_file_save(editor, old_name.c_str());
}

void on_close1_activate(GtkWidget *, gpointer) {
  Editor *editor = current();
  if (!editor) return;
  try_close_page(editor);
  classbrowser_update();
  update_app_title();
  if (main_window.classbrowser_selection && main_window.classbrowser_label &&
      gtk_tree_selection_count_selected_rows(main_window.classbrowser_selection) == 0)
    gtk_label_set_text(GTK_LABEL(main_window.classbrowser_label), _("FILE:"));
}

gint try_close_page(Editor *editor) {
  if (!editor->saved && editor->kind != KIND_HELP) return try_save_page(editor, 1);
  close_page(editor);
  if (!editors) main_window.current_editor = nullptr;
  return 1;
}

gint try_save_page(Editor *editor, gint close) {
  g_autofree gchar *text = g_strdup_printf(
      _("The file '%s' has not been saved since your last changes, are you sure you want to close "
        "it and lose these changes?"),
      editor->file_shortname);
  g_autofree gchar *title =
      g_strdup_printf(_("Unsaved changes to '%s'"), editor->file_fullname->str);
  switch (dialogs_ask_unsaved(title, text)) {
    case UNSAVED_LOSE:
      if (close) {
        close_page(editor);
        if (!editors) main_window.current_editor = nullptr;
      }
      return 1;
    case UNSAVED_SAVE:
      make_unsaved_tab_current(editor);
      on_save1_activate(nullptr, nullptr);
      return 0;
    default:
      return 0;
  }
}

void close_page(Editor *editor) {
  GtkWidget *page_widget = editor->scintilla ? editor->scintilla : editor->help_scrolled_window;
  GtkNotebook *notebook = GTK_NOTEBOOK(main_window.notebook);
  gint page = page_widget ? gtk_notebook_page_num(notebook, page_widget) : -1;
  // Continuations of loads and writes still in flight must not reach this record.
  tab_cancel_io(editor);
  set_active_tab(page > 0 ? page - 1 : 0);
  // The page goes before the record: removing it switches pages, and the switch
  // handler looks the new page up in `editors`.
  if (page >= 0) gtk_notebook_remove_page(notebook, page);
  editors = g_slist_remove(editors, editor);
  if (main_window.current_editor == editor) {
    gint now = gtk_notebook_get_current_page(notebook);
    main_window.current_editor =
        now >= 0 ? static_cast<Editor *>(g_slist_nth_data(editors, static_cast<guint>(now))) : nullptr;
  }
  tab_free_editor(editor);
}

void set_active_tab(gint page_num) {
  Editor *editor = page_num >= 0 ? static_cast<Editor *>(g_slist_nth_data(editors, page_num)) : nullptr;
  if (editor) gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), page_num);
  main_window.current_editor = editor;
}

void on_quit1_activate(GtkWidget *, gpointer) {
  if (main_window_delete_event(nullptr, nullptr, nullptr)) return;
  quit_application();
  quit_main_loop();
}

gint can_all_tabs_be_saved() {
  is_app_closing = 1;
  for (guint index = 0; index < g_slist_length(editors); ++index) {
    Editor *editor = static_cast<Editor *>(g_slist_nth_data(editors, index));
    if (editor->saved || editor->kind == KIND_HELP) continue;
    if (!try_save_page(editor, 0)) {
      is_app_closing = 0;
      return 0;
    }
  }
  is_app_closing = 0;
  return 1;
}

// ---- Edit menu ----

void on_undo1_activate(GtkWidget *, gpointer) {
  if (Editor *editor = current_editing_tab()) gtk_scintilla_undo(sci(editor));
}

void on_redo1_activate(GtkWidget *, gpointer) {
  if (Editor *editor = current_editing_tab()) gtk_scintilla_redo(sci(editor));
}

void on_selectall1_activate(GtkWidget *, gpointer) {
  if (Editor *editor = current_editing_tab()) gtk_scintilla_select_all(sci(editor));
}

void on_cut1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  const std::string text = selected_text(editor);
  if (text.empty()) return;
  gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
  gtk_scintilla_replace_sel(sci(editor), "");
}

void on_copy1_activate(GtkWidget *, gpointer) {
  Editor *editor = current();
  if (!editor) return;
  if (editor->kind == KIND_HELP) {
    tab_help_copy(editor);
    return;
  }
  if (!editor->scintilla) return;
  const std::string text = selected_text(editor);
  if (!text.empty()) gtk_clipboard_set_text(clipboard(), text.data(), static_cast<gint>(text.size()));
}

namespace {
// The editing widget a paste was asked for; cleared when that widget goes away
// before the clipboard answers.
struct PasteTarget {
  GtkWidget *widget;
};
}  // namespace

void on_paste1_activate(GtkWidget *, gpointer) {
  Editor *editor = current_editing_tab();
  if (!editor) return;
  PasteTarget *target = new PasteTarget{editor->scintilla};
  g_object_add_weak_pointer(G_OBJECT(target->widget), reinterpret_cast<gpointer *>(&target->widget));
  gtk_clipboard_request_text(clipboard(), on_paste_got_from_cliboard, target);
}

void on_paste_got_from_cliboard(GtkClipboard *, const gchar *text, gpointer data) {
  PasteTarget *target = static_cast<PasteTarget *>(data);
  GtkWidget *widget = target->widget;
  if (widget)
    g_object_remove_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer *>(&target->widget));
  delete target;
  if (!text || !widget) return;
  gtk_scintilla_replace_sel(GTK_SCINTILLA(widget), text);
  if (Editor *editor = current_editing_tab()) gtk_scintilla_colourise(sci(editor), 0, -1);
}
