// Help tabs: the page search, rendering a page, following links. The page view
// itself comes from the help view module, loaded when the first help tab is made.
#include "manual_browser.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data_folders.h"
#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "help_view_loader.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "manual_search.h"
#include "tab.h"

namespace {

// The local path of the page a view shows (where its links are resolved from).
const char kPageKey[] = "quillon-help-page";

// Gathers the folders handed to the page search: "/manual" below each data folder, in the order
// quillon_data_folders() gives them, plus the folder named by QUILLON_MANUAL_DIR. An unset
// variable is passed as "", since a std::string must not be built from a null pointer.
std::vector<ManualPlace> search_places() {
  const gchar *override_folder = g_getenv("QUILLON_MANUAL_DIR");
  std::vector<std::string> own;
  for (const std::string &data : quillon_data_folders()) own.push_back(data + "/manual");
  return manual_search_places(override_folder ? override_folder : "", own);
}

// The existence test the page search calls for its candidates. A folder passes it as well as a
// file.
bool entry_exists(const std::string &name) {
  return g_file_test(name.c_str(), G_FILE_TEST_EXISTS);
}

void trace_candidate(const std::string &name) {
  if (DEBUG_MODE) printf("DEBUG: tab:tab_help_try_filename:long_filename->str: %s\n", name.c_str());
}

// Assigning a longer text can move the GString's buffer, so the short name is taken again after
// each change. The short name must not be freed on its own in a help tab, because its memory
// belongs to file_fullname.
void set_help_title(Editor *editor, const std::string &text) {
  if (editor->file_fullname)
    g_string_assign(editor->file_fullname, text.c_str());
  else
    editor->file_fullname = g_string_new(text.c_str());
  // A help tab's short name is the text of its full name, not a copy.
  editor->file_shortname = editor->file_fullname->str;
}

// The page of a help tab whose view module cannot be loaded: says so (and why) where
// the page would be, so that the tab, its title and the session entry stay as usual.
GtkWidget *help_unavailable_page(const std::string &reason) {
  g_autofree gchar *text = g_strdup_printf(
      _("The help page cannot be shown: the help viewer could not be loaded (%s)."),
      reason.c_str());
  printf("WARNING: %s\n", text);
  GtkWidget *label = gtk_label_new(text);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  // The three setters share one signature, so the loop gives the start, end and top edges the same
  // 12 pixel margin.
  for (auto set_margin : {gtk_widget_set_margin_start, gtk_widget_set_margin_end,
                          gtk_widget_set_margin_top})
    set_margin(label, 12);
  return label;
}

}  // namespace

// Null parts become "" before they reach std::string. The caller owns the result and releases it
// with g_free.
gchar *tab_help_try_filename(const gchar *prefix, const gchar *topic, const gchar *suffix) {
  const std::string found = manual_try_place({prefix ? prefix : "", suffix ? suffix : ""},
                                             topic ? topic : "", entry_exists, trace_candidate);
  return found.empty() ? nullptr : g_strdup(found.c_str());
}

gchar *tab_help_find_helpfile(const gchar *topic) {
  const std::string found =
      manual_find_page(search_places(), topic ? topic : "", entry_exists, trace_candidate);
  if (found.empty()) {
    printf(_("Help for function not found: %s\n"), topic ? topic : "");
    return nullptr;
  }
  return g_strdup(found.c_str());
}

// The checks run in a fixed order: a path that cannot be examined, or a tab without a view,
// returns before anything in the tab has changed. Both a new help tab and a followed link come
// through here.
void tab_help_load_file(Editor *editor, const gchar *path) {
  GStatBuf info;
  if (g_stat(path, &info) != 0) {
    g_autofree gchar *message = g_strdup_printf(_("Could not stat the file %s"), path);
    printf("WARNING: %s\n", message);
    return;
  }
  // Without the page viewer the tab shows why instead of a page.
  const HelpViewInterface *viewer = editor->help_view ? help_view_module() : nullptr;
  if (!viewer) return;
  gchar *contents = nullptr;
  gsize length = 0;
  // A failed read still leads to a rendered page, an empty one. For a file of 5000 bytes the
  // length is then 0, so the size check below prints its warning too.
  if (!g_file_get_contents(path, &contents, &length, nullptr)) {
    contents = g_strdup("");
    length = 0;
  }
  // Just the short case is reported; a file that grew between the stat and the read passes without
  // a message.
  if (static_cast<goffset>(length) < static_cast<goffset>(info.st_size))
    printf("WARNING: %s\n", _("File size and loaded size not matching"));

  g_autofree gchar *uri = g_filename_to_uri(path, nullptr, nullptr);
  // The view owns this copy of the path, and storing a new one frees the copy before it. It is set
  // ahead of load_page so that links in the new page resolve against the new path.
  g_object_set_data_full(G_OBJECT(editor->help_view), kPageKey, g_strdup(path), g_free);
  // The GBytes takes over `contents`, so there is no g_free for it. The unref drops this
  // function's reference; a viewer that needs the data later has to hold its own.
  GBytes *bytes = g_bytes_new_take(contents, length);
  viewer->load_page(editor->help_view, bytes, uri);
  g_bytes_unref(bytes);
}

void tab_help_copy(Editor *editor) {
  if (!editor || !editor->help_view) return;
  // A help tab has a view only once the module is loaded.
  if (const HelpViewInterface *viewer = help_view_module()) viewer->copy_selection(editor->help_view);
}

void tab_help_link_clicked(GObject *document, const gchar *target) {
  Editor *editor = editor_find_from_help(document);
  if (!editor || !target) return;
  // This string belongs to the object data and is freed when tab_help_load_file stores the next
  // path. It is therefore used up in working out the topic, before the load.
  const gchar *page = static_cast<const gchar *>(g_object_get_data(document, kPageKey));
  const std::string topic = manual_link_topic(target, page ? page : "");
  g_autofree gchar *path = tab_help_find_helpfile(topic.c_str());
  // Nothing was found, so page, title and label all stay as they are.
  if (!path) return;
  tab_help_load_file(editor, path);
  // A new help tab is titled with its topic, but after a followed link the title shows the path of
  // the page found. The label holds its own copy of the text and has to be set again.
  set_help_title(editor, std::string(_("Help: ")) + path);
  gtk_label_set_text(GTK_LABEL(editor->label), editor->file_fullname->str);
  update_app_title();
}

gboolean tab_create_help(Editor *editor, GString *topic) {
  // The search comes before the first change to `editor`, so a failure returns an untouched
  // record.
  g_autofree gchar *path = topic && topic->len ? tab_help_find_helpfile(topic->str) : nullptr;
  if (!path) {
    // The search prints this message itself for a topic it cannot find; an empty topic never
    // reaches the search, so it is printed here.
    if (!topic || !topic->len) printf(_("Help for function not found: %s\n"), "");
    dialogs_show_modal_error(_("Could not find the required command in the online help"));
    return FALSE;
  }

  editor->kind = KIND_HELP;
  set_help_title(editor, std::string(_("Help: ")) + topic->str);
  g_free(editor->help_function);
  editor->help_function = g_strdup(topic->str);
  editor->saved = 1;
  editor->untitled = 0;
  editor->label = gtk_label_new(editor->file_fullname->str);

  std::string reason;
  const HelpViewInterface *viewer = help_view_module(&reason);
  // A null view is a valid state for the tab: loading and copying both test help_view, and the
  // scrolled window then holds the explaining label.
  editor->help_view = viewer ? viewer->view_new(tab_help_link_clicked) : nullptr;
  editor->help_document = editor->help_view ? G_OBJECT(editor->help_view) : nullptr;
  editor->help_scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(editor->help_scrolled_window),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(editor->help_scrolled_window),
                    editor->help_view ? editor->help_view : help_unavailable_page(reason));
  tab_help_load_file(editor, path);
  // GtkNotebook refuses to switch to a page whose child is hidden, so the page is shown before it
  // is made current below.
  gtk_widget_show_all(editor->help_scrolled_window);
  gtk_widget_show(editor->label);

  GtkNotebook *notebook = GTK_NOTEBOOK(main_window.notebook);
  gtk_notebook_append_page(notebook, editor->help_scrolled_window, editor->label);
  // Page -1 means the last one, which is the page just appended.
  gtk_notebook_set_current_page(notebook, -1);
  main_window.current_editor = editor;
  return TRUE;
}

void context_help(GtkWidget *, gpointer) {
  Editor *editor = main_window.current_editor;
  if (!editor || editor->kind == KIND_HELP || !editor->scintilla) return;
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  const gint start = gtk_scintilla_get_selection_start(sci);
  const gint end = gtk_scintilla_get_selection_end(sci);
  if (start == end) return;
  gint length = 0;
  g_autofree gchar *text = gtk_scintilla_get_text_range(sci, start, end, &length);
  // The topic is built from the length the widget reports. This function keeps ownership of the
  // string and frees it after the call, while tab_create_help makes its own copies.
  GString *topic = g_string_new_len(text, length);
  tab_create_new(KIND_HELP, topic);
  g_string_free(topic, TRUE);
}
