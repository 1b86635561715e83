// Help tabs driven with the pointer, as a user does: a click on a link goes through
// the page search (and a same-page anchor leaves the page), the link's context menu
// offers nothing that loads a page, and a selection dragged
// from inside one paragraph into the next is copied as that part of both.
#include <sys/stat.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "editor_test_fixture.h"
#include "help_tab_fixture.h"
#include "manual_browser.h"

using namespace editor_test;
using namespace help_test;

namespace {

// Whether the page is on screen and loaded (a click before that reaches no link).
bool painted(Editor *editor) {
  return suite_test::iterate_until(
      [&] {
        GdkWindow *window = gtk_widget_get_window(editor->help_view);
        return window && gdk_window_is_viewable(window) &&
               webkit_web_view_get_estimated_load_progress(view_of(editor)) >= 1.0;
      },
      20000);
}

class ManualPointerTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    ASSERT_EQ(mkdir(path("manual").c_str(), 0755), 0);
    g_setenv("QUILLON_MANUAL_DIR", path("manual").c_str(), TRUE);
    gtk_window_resize(GTK_WINDOW(main_window.window), 900, 700);
    gtk_window_present(GTK_WINDOW(main_window.window));
  }
  void TearDown() override {
    g_unsetenv("QUILLON_MANUAL_DIR");
    EditorFolderTest::TearDown();
  }


  // Runs xdotool with the pointer commands, at points (x, y) of the page turned
  // into screen positions, and lets the events arrive.
  void pointer(Editor *editor, const std::vector<std::string> &commands) {
    GtkWidget *toplevel = gtk_widget_get_toplevel(editor->help_view);
    gint left = 0, top = 0, origin_x = 0, origin_y = 0;
    ASSERT_TRUE(gtk_widget_translate_coordinates(editor->help_view, toplevel, 0, 0, &left, &top));
    gdk_window_get_origin(gtk_widget_get_window(toplevel), &origin_x, &origin_y);
    std::vector<std::string> argv = {"xdotool"};
    for (size_t i = 0; i < commands.size(); ++i) {
      if (commands[i] == "mousemove") {
        argv.push_back("mousemove");
        argv.push_back("--sync");
        argv.push_back(std::to_string(origin_x + left + std::stoi(commands[i + 1])));
        argv.push_back(std::to_string(origin_y + top + std::stoi(commands[i + 2])));
        i += 2;
      } else {
        argv.push_back(commands[i]);
      }
    }
    std::vector<gchar *> args;
    for (std::string &arg : argv) args.push_back(&arg[0]);
    args.push_back(nullptr);
    gint status = -1;
    ASSERT_TRUE(g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                             nullptr, nullptr, &status, nullptr));
    ASSERT_EQ(status, 0);
    suite_test::drain_events();
  }

  // Moves the pointer to (x, y) and waits until the page reports a link under it
  // whose target ends with `target_end`: the page is laid out and takes pointer
  // events from then on. The point must differ from where the pointer is.
  bool hover_link(Editor *editor, int x, int y, const std::string &target_end) {
    hovered_link.clear();
    if (!hover_watched) {
      g_signal_connect(editor->help_view, "mouse-target-changed",
                       G_CALLBACK(+[](WebKitWebView *, WebKitHitTestResult *hit, guint,
                                      gpointer data) {
                         const gchar *uri = webkit_hit_test_result_context_is_link(hit)
                                                ? webkit_hit_test_result_get_link_uri(hit)
                                                : nullptr;
                         *static_cast<std::string *>(data) = uri ? uri : "";
                       }),
                       &hovered_link);
      hover_watched = true;
    }
    pointer(editor, {"mousemove", std::to_string(x), std::to_string(y)});
    return suite_test::iterate_until(
        [&] { return g_str_has_suffix(hovered_link.c_str(), target_end.c_str()); }, 20000);
  }

  void click(Editor *editor, int x, int y, const std::string &target_end) {
    ASSERT_TRUE(hover_link(editor, x, y, target_end)) << hovered_link;
    pointer(editor, {"click", "1"});
  }

  std::string hovered_link;
  bool hover_watched = false;
};

// A link that fills the whole page, so that any click reaches it.
std::string whole_page_link(const std::string &title, const std::string &href) {
  return "<html><head><title>" + title +
         "</title></head><body><a href=\"" + href +
         "\" style=\"position: fixed; left: 0; top: 0; right: 0; bottom: 0; "
         "display: block\">follow</a></body></html>\n";
}

TEST_F(ManualPointerTest, ClickedLinkIsFollowedThroughThePageSearch) {
  write_file(path("manual/function.start.html"), whole_page_link("start", "function.next.html"));
  write_file(path("manual/function.next.html"), whole_page_link("next", "#nowhere"));
  Editor *help = help_tab("start");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, path("manual/function.start.html")));
  ASSERT_TRUE(painted(help));

  click(help, 100, 100, "/function.next.html");
  const std::string next = path("manual/function.next.html");
  ASSERT_TRUE(suite_test::iterate_until(
      [&] { return help->file_fullname->str == "Help: " + next; }, 20000))
      << help->file_fullname->str;
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(help->label)), "Help: " + next);
  ASSERT_TRUE(shows_page(help, next));
  EXPECT_EQ(tab_count(), 1u);

  // The link's context menu offers copying, nothing that would load a page.
  std::vector<int> offered;
  bool menu_asked = false;
  struct MenuProbe {
    std::vector<int> *offered;
    bool *asked;
  } probe{&offered, &menu_asked};
  const gulong probe_id = g_signal_connect(
      help->help_view, "context-menu",
      G_CALLBACK(+[](WebKitWebView *, WebKitContextMenu *menu, GdkEvent *, WebKitHitTestResult *,
                     gpointer data) -> gboolean {
        MenuProbe *probe = static_cast<MenuProbe *>(data);
        for (GList *node = webkit_context_menu_get_items(menu); node; node = node->next)
          probe->offered->push_back(
              webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(node->data)));
        *probe->asked = true;
        return TRUE;  // shows nothing
      }),
      &probe);
  ASSERT_TRUE(hover_link(help, 120, 140, "#nowhere"));
  pointer(help, {"click", "3"});
  ASSERT_TRUE(suite_test::iterate_until([&] { return menu_asked; }, 20000));
  g_signal_handler_disconnect(help->help_view, probe_id);
  EXPECT_EQ(offered, std::vector<int>{WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD});

  // The anchor of the next page scrolls at most; the page stays.
  ASSERT_TRUE(painted(help));
  pointer(help, {"click", "1"});  // still over the link
  suite_test::iterate_until([&] { return !webkit_web_view_is_loading(view_of(help)); }, 20000);
  EXPECT_EQ(help->file_fullname->str, "Help: " + next);
  EXPECT_EQ(webkit_web_view_get_uri(view_of(help)), uri_of(next));
  EXPECT_STREQ(help->help_function, "start");
}

TEST_F(ManualPointerTest, DraggedSelectionAcrossTwoParagraphsIsCopied) {
  // Two lines of large fixed-width letters at known places.
  write_file(path("manual/function.two.html"),
             "<html><head><title>two</title><style>body { margin: 0 } p { margin: 0; "
             "font: 40px/60px monospace; padding-left: 20px }</style></head><body>"
             "<p>AAAA BBBB CCCC</p><p>DDDD EEEE FFFF</p>"
             "<p><a href=\"#probe\">probe</a></p></body></html>\n");
  Editor *help = help_tab("two");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, path("manual/function.two.html")));
  ASSERT_TRUE(painted(help));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "before", -1);
  // The link on the third line answers once the page takes pointer events.
  ASSERT_TRUE(hover_link(help, 40, 150, "#probe")) << hovered_link;

  // From the middle of "BBBB" on the first line to the middle of "EEEE" on the
  // second, each step taken once the page has seen the one before.
  const int x = 20 + 7 * 24;  // a 40px monospace letter is about 24px wide
  pointer(help, {"mousemove", std::to_string(x), "30"});
  ASSERT_TRUE(suite_test::iterate_until([&] { return hovered_link.empty(); }, 20000));
  pointer(help, {"mousedown", "1", "mousemove", std::to_string(x + 10), "60", "mousemove",
                 std::to_string(x), "90"});
  ASSERT_TRUE(suite_test::iterate_until([&] { return page_can_copy(help) == 1; }, 20000));
  pointer(help, {"mouseup", "1"});

  on_copy1_activate(nullptr, nullptr);
  const std::string copied = clipboard_text_other_than("before");
  ASSERT_FALSE(copied.empty());
  // The end of the first box and the start of the second, nothing outside them.
  EXPECT_NE(copied.find("CCCC"), std::string::npos) << copied;
  EXPECT_NE(copied.find("DDDD"), std::string::npos) << copied;
  EXPECT_NE(copied.find('\n'), std::string::npos) << copied;
  EXPECT_EQ(copied.find("AAAA"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("FFFF"), std::string::npos) << copied;
  EXPECT_LT(copied.find("CCCC"), copied.find("DDDD")) << copied;
  // It begins inside "BBBB" and ends inside "EEEE" (about "BB CCCC\nDDDD EE").
  EXPECT_EQ(copied.front(), 'B') << copied;
  EXPECT_EQ(copied.back(), 'E') << copied;
}

}  // namespace
