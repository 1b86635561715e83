// What the help-tab tests share: the tab's view, waiting for a page, opening a help
// tab as the session does, and reading the clipboard.
#ifndef QUILLON_TESTS_HELP_TAB_FIXTURE_H
#define QUILLON_TESTS_HELP_TAB_FIXTURE_H

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "editor_test_fixture.h"
#include "help_topic_fixture.h"

namespace help_test {

inline WebKitWebView *view_of(Editor *editor) { return WEBKIT_WEB_VIEW(editor->help_view); }

inline std::string uri_of(const std::string &path) {
  g_autofree gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  return uri;
}

// Waits until the help tab shows the page at `path` completely (with its title).
inline bool shows_page(Editor *editor, const std::string &path) {
  const std::string uri = uri_of(path);
  return suite_test::iterate_until(
      [&] {
        WebKitWebView *view = view_of(editor);
        const gchar *shown = webkit_web_view_get_uri(view);
        const gchar *title = webkit_web_view_get_title(view);
        return shown && uri == shown && !webkit_web_view_is_loading(view) && title && *title;
      },
      20000);
}

// Asks the page's process whether it has a selection to copy: 1 yes, 0 no, -1 no
// answer within `timeout_ms`. Everything sent to the view before has been handled
// by then. The answer may still come after the wait gave up, so the callback owns
// the place it writes to (shared with this wait), never this stack frame.
inline int page_can_copy(Editor *editor, int timeout_ms = 20000) {
  auto answer = std::make_shared<int>(-1);
  webkit_web_view_can_execute_editing_command(
      view_of(editor), WEBKIT_EDITING_COMMAND_COPY, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<std::shared_ptr<int>> slot(static_cast<std::shared_ptr<int> *>(data));
        **slot = webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(source),
                                                                    result, nullptr);
      },
      new std::shared_ptr<int>(answer));
  suite_test::iterate_until([&] { return *answer >= 0; }, timeout_ms);
  return *answer;
}

inline std::string clipboard_text() {
  g_autofree gchar *text = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  return text ? text : "";
}

// Waits until the clipboard holds text other than `before`; returns it ("" when
// none came).
inline std::string clipboard_text_other_than(const std::string &before) {
  std::string copied;
  suite_test::iterate_until(
      [&] {
        copied = clipboard_text();
        return copied != before && !copied.empty();
      },
      20000);
  return copied != before ? copied : "";
}

// Waits up to `timeout_ms` for the clipboard to hold anything but `before`: true
// when it changed (an emptied clipboard counts). Without a change the whole time
// passes, so callers keep `timeout_ms` short.
inline bool clipboard_changes_from(const std::string &before, int timeout_ms) {
  return suite_test::iterate_until([&] { return clipboard_text() != before; }, timeout_ms);
}

// Runs `script` in a script world of the tests' own in the page of `view` and
// returns its result as text; "" when no answer came (or the answer was "").
inline std::string evaluate_in_page(WebKitWebView *view, const std::string &script) {
  auto answer = std::make_shared<std::pair<bool, std::string>>(false, "");
  webkit_web_view_evaluate_javascript(
      view, script.c_str(), -1, "quillon-tests", nullptr, nullptr,
      [](GObject *source, GAsyncResult *result, gpointer data) {
        std::unique_ptr<std::shared_ptr<std::pair<bool, std::string>>> slot(
            static_cast<std::shared_ptr<std::pair<bool, std::string>> *>(data));
        JSCValue *value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value) {
          g_autofree gchar *text = jsc_value_to_string(value);
          (*slot)->second = text ? text : "";
          g_object_unref(value);
        }
        (*slot)->first = true;
      },
      new std::shared_ptr<std::pair<bool, std::string>>(answer));
  suite_test::iterate_until([&] { return answer->first; }, 20000);
  return answer->second;
}

}  // namespace help_test

#endif
