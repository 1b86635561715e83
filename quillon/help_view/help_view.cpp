// The help tabs' page view on WebKitGTK: the view's settings and content policy, the
// navigation filter that lets through only the editor's own loads, the trimmed
// context menu, and Copy of the page's selection.
#include <webkit2/webkit2.h>

#include <vector>

#include "help_view_module.h"

namespace {

// What a help page may load: local files (pictures, style sheets, fonts) and
// inline styles, never scripts, frames, forms or anything from the network.
const char kHelpContentPolicy[] =
    "default-src 'none'; img-src file: data:; style-src file: 'unsafe-inline'; "
    "font-src file: data:; form-action 'none'; frame-ancestors 'none'";

// The object data key under which a view keeps the URI of the page it is being
// given by load_page, so that this one navigation is let through.
const char kOwnLoadKey[] = "quillon-help-own-load";
// The object data key of the view's link handler.
const char kLinkHandlerKey[] = "quillon-help-link-handler";
// The script world in which the editor asks a page about itself, apart from the
// page's own (empty) one.
const char kHelpScriptWorld[] = "quillon-help";

gboolean on_decide_policy(WebKitWebView *view, WebKitPolicyDecision *decision,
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
  auto on_link =
      reinterpret_cast<HelpLinkHandler>(g_object_get_data(G_OBJECT(view), kLinkHandlerKey));
  if (on_link && uri &&
      (how == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED || how == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
       how == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED ||
       type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION))
    on_link(G_OBJECT(view), uri);
  return TRUE;
}

// The view's own context menu keeps only its copy and select entries: the others
// (reload, back, open or download a link, inspect) would load pages around the
// page search or reach the network.
gboolean on_context_menu(WebKitWebView *, WebKitContextMenu *menu, GdkEvent *,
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

GtkWidget *view_new(HelpLinkHandler on_link) {
  // Scripting stays on for the editor's own questions to the page (see
  // copy_selection), which run in a world of their own; the page itself has no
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
  g_object_set_data(G_OBJECT(view), kLinkHandlerKey, reinterpret_cast<gpointer>(on_link));
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
  return view;
}

void load_page(GtkWidget *widget, GBytes *contents, const gchar *uri) {
  WebKitWebView *view = WEBKIT_WEB_VIEW(widget);
  g_object_set_data_full(G_OBJECT(view), kOwnLoadKey, g_strdup(uri), g_free);
  webkit_web_view_load_bytes(view, contents, "text/html", nullptr, uri);
}

void copy_selection(GtkWidget *widget) {
  if (!widget || !WEBKIT_IS_WEB_VIEW(widget)) return;
  // The view's copy command empties the clipboard when nothing is selected, and
  // the view's own "can copy" answer is yes also then. So the page is asked for its
  // selected text first, in the editor's own script world (page scripts cannot
  // reach or replace what it calls), and the copy runs only when there is some.
  // The request holds a reference on the view until the answer comes.
  static const char kSelectionIsNotEmpty[] = "window.getSelection().toString().length > 0";
  webkit_web_view_evaluate_javascript(
      WEBKIT_WEB_VIEW(widget), kSelectionIsNotEmpty, -1, kHelpScriptWorld, nullptr, nullptr,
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

const HelpViewInterface kInterface = {kHelpViewInterfaceVersion, view_new, load_page,
                                      copy_selection};

}  // namespace

extern "C" __attribute__((visibility("default"))) const HelpViewInterface *
quillon_help_view_interface(void) {
  return &kInterface;
}
