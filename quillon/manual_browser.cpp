// Help tabs on WebKitGTK: the page search, rendering a page, following links.
#include "manual_browser.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data_folders.h"
#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "manual_search.h"
#include "tab.h"

namespace {

// What a help page may load: local files (pictures, style sheets, fonts) and
// inline styles, never scripts, frames, forms or anything from the network.
const char kHelpContentPolicy[] =
    "default-src 'none'; img-src file: data:; style-src file: 'unsafe-inline'; "
    "font-src file: data:; form-action 'none'; frame-ancestors 'none'";

// The object data key under which a view keeps the URI of the page it is being
// given by tab_help_load_file, so that this one navigation is let through.
const char kOwnLoadKey[] = "quillon-help-own-load";
// The local path of the page a view shows (where its links are resolved from).
const char kPageKey[] = "quillon-help-page";
// The script world in which the editor asks a page about itself, apart from the
// page's own (empty) one.
const char kHelpScriptWorld[] = "quillon-help";

std::vector<ManualPlace> search_places() {
  const gchar *override_folder = g_getenv("QUILLON_MANUAL_DIR");
  std::vector<std::string> own;
  for (const std::string &data : quillon_data_folders()) own.push_back(data + "/manual");
  return manual_search_places(override_folder ? override_folder : "", own);
}

bool entry_exists(const std::string &name) {
  return g_file_test(name.c_str(), G_FILE_TEST_EXISTS);
}

void trace_candidate(const std::string &name) {
  if (DEBUG_MODE) printf("DEBUG: tab:tab_help_try_filename:long_filename->str: %s\n", name.c_str());
}

void set_help_title(Editor *editor, const std::string &text) {
  if (editor->file_fullname)
    g_string_assign(editor->file_fullname, text.c_str());
  else
    editor->file_fullname = g_string_new(text.c_str());
  // A help tab's short name is the text of its full name, not a copy.
  editor->file_shortname = editor->file_fullname->str;
}

gboolean on_help_decide_policy(WebKitWebView *view, WebKitPolicyDecision *decision,
                               WebKitPolicyDecisionType type, gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;

  WebKitNavigationAction *action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  WebKitURIRequest *request = webkit_navigation_action_get_request(action);
  const gchar *uri = webkit_uri_request_get_uri(request);
  const gchar *own = static_cast<const gchar *>(g_object_get_data(G_OBJECT(view), kOwnLoadKey));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own && g_strcmp0(own, uri) == 0) {
    g_object_set_data(G_OBJECT(view), kOwnLoadKey, nullptr);
    webkit_policy_decision_use(decision);
    return TRUE;
  }

  // Everything else the view would load by itself is refused; what the user asked
  // for (a link, a form) goes through the page search instead.
  const WebKitNavigationType how = webkit_navigation_action_get_navigation_type(action);
  webkit_policy_decision_ignore(decision);
  if (uri && (how == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED ||
              how == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
              how == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED ||
              type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION))
    tab_help_link_clicked(G_OBJECT(view), uri);
  return TRUE;
}

// The view's own context menu keeps only its copy and select entries: the others
// (reload, back, open or download a link, inspect) would load pages around the
// page search or reach the network.
gboolean on_help_context_menu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *,
                              WebKitHitTestResult *, gpointer) {
  std::vector<WebKitContextMenuItem *> unwanted;
  for (GList *node = webkit_context_menu_get_items(menu); node; node = node->next) {
    WebKitContextMenuItem *item = WEBKIT_CONTEXT_MENU_ITEM(node->data);
    switch (webkit_context_menu_item_get_stock_action(item)) {
      case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
        break;
      default:
        unwanted.push_back(item);
    }
  }
  for (WebKitContextMenuItem *item : unwanted) webkit_context_menu_remove(menu, item);
  return webkit_context_menu_get_n_items(menu) == 0;  // TRUE: no menu at all
}

GtkWidget *help_view_new() {
  // Scripting stays on for the editor's own questions to the page (see
  // tab_help_copy), which run in a world of their own; the page itself has no
  // scripts: the parser drops script elements, event handler attributes and
  // "javascript:" links, and the content policy allows no script source either.
  WebKitSettings *settings = webkit_settings_new_with_settings(
      "enable-javascript", TRUE, "enable-javascript-markup", FALSE, "enable-html5-database",
      FALSE, "enable-html5-local-storage", FALSE, "enable-developer-extras", FALSE,
      "enable-page-cache", FALSE, "javascript-can-open-windows-automatically", FALSE, nullptr);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                            "default-content-security-policy",
                                            kHelpContentPolicy, nullptr));
  g_object_unref(settings);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_help_context_menu), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_help_decide_policy), nullptr);
  return view;
}

}  // namespace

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

void tab_help_load_file(Editor *editor, const gchar *path) {
  GStatBuf info;
  if (g_stat(path, &info) != 0) {
    g_autofree gchar *message = g_strdup_printf(_("Could not stat the file %s"), path);
    printf("WARNING: %s\n", message);
    return;
  }
  gchar *contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(path, &contents, &length, nullptr)) {
    contents = g_strdup("");
    length = 0;
  }
  if (static_cast<goffset>(length) < static_cast<goffset>(info.st_size))
    printf("WARNING: %s\n", _("File size and loaded size not matching"));

  g_autofree gchar *uri = g_filename_to_uri(path, nullptr, nullptr);
  WebKitWebView *view = WEBKIT_WEB_VIEW(editor->help_view);
  g_object_set_data_full(G_OBJECT(view), kOwnLoadKey, g_strdup(uri), g_free);
  g_object_set_data_full(G_OBJECT(view), kPageKey, g_strdup(path), g_free);
  GBytes *bytes = g_bytes_new_take(contents, length);
  webkit_web_view_load_bytes(view, bytes, "text/html", nullptr, uri);
  g_bytes_unref(bytes);
}

void tab_help_copy(Editor *editor) {
  if (!editor || !editor->help_view || !WEBKIT_IS_WEB_VIEW(editor->help_view)) return;
  // The view's copy command empties the clipboard when nothing is selected, and
  // the view's own "can copy" answer is yes also then. So the page is asked for its
  // selected text first, in the editor's own script world (page scripts cannot
  // reach or replace what it calls), and the copy runs only when there is some.
  // The request holds a reference on the view until the answer comes.
  static const char kSelectionIsNotEmpty[] = "window.getSelection().toString().length > 0";
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(editor->help_view), kSelectionIsNotEmpty, -1, kHelpScriptWorld, nullptr,
      nullptr,
      [](GObject *source, GAsyncResult *result, gpointer) {
        WebKitWebView *view = WEBKIT_WEB_VIEW(source);
        JSCValue *answer = webkit_web_view_evaluate_javascript_finish(view, result, nullptr);
        if (!answer) return;
        const bool selected = jsc_value_is_boolean(answer) && jsc_value_to_boolean(answer);
        g_object_unref(answer);
        if (selected) webkit_web_view_execute_editing_command(view, WEBKIT_EDITING_COMMAND_COPY);
      },
      nullptr);
}

void tab_help_link_clicked(GObject *document, const gchar *target) {
  Editor *editor = editor_find_from_help(document);
  if (!editor || !target) return;
  const gchar *page = static_cast<const gchar *>(g_object_get_data(document, kPageKey));
  const std::string topic = manual_link_topic(target, page ? page : "");
  g_autofree gchar *path = tab_help_find_helpfile(topic.c_str());
  if (!path) return;
  tab_help_load_file(editor, path);
  set_help_title(editor, std::string(_("Help: ")) + path);
  gtk_label_set_text(GTK_LABEL(editor->label), editor->file_fullname->str);
  update_app_title();
}

gboolean tab_create_help(Editor *editor, GString *topic) {
  g_autofree gchar *path = topic && topic->len ? tab_help_find_helpfile(topic->str) : nullptr;
  if (!path) {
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

  editor->help_view = help_view_new();
  editor->help_document = G_OBJECT(editor->help_view);
  editor->help_scrolled_window = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(editor->help_scrolled_window),
                                 GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(editor->help_scrolled_window), editor->help_view);
  tab_help_load_file(editor, path);
  gtk_widget_show_all(editor->help_scrolled_window);
  gtk_widget_show(editor->label);

  GtkNotebook *notebook = GTK_NOTEBOOK(main_window.notebook);
  gtk_notebook_append_page(notebook, editor->help_scrolled_window, editor->label);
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
  GString *topic = g_string_new_len(text, length);
  tab_create_new(KIND_HELP, topic);
  g_string_free(topic, TRUE);
}
