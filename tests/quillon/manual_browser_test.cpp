// Help tabs against a small fixture manual: F1 on the selection, a topic found only
// with hyphens, links followed through the page search (and those that resolve
// nowhere), Copy from the page, scripts off, nothing loaded from the network, the
// help tab through a session save and reopen, the search trace, and the generated
// reference where no manual is installed.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <glib/gstdio.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "editor_test_fixture.h"
#include "help_tab_fixture.h"
#include "gtkscintilla.h"
#include "manual_browser.h"
#include "session.h"
#include "session_file.h"

using namespace editor_test;
using namespace help_test;

namespace {

const std::string kManual = kFixtureManual;
const std::string kReference = TEST_BINARY_DIR "/data/quillon/manual";

std::string page_title(Editor *editor) {
  const gchar *title = webkit_web_view_get_title(view_of(editor));
  return title ? title : "";
}

// Runs one request through the page's process and back: everything sent to the
// view before it has been handled when this returns.
bool round_trip(Editor *editor) { return page_can_copy(editor) >= 0; }

class ManualBrowserTest : public ManualFolderTest {
 protected:
  // Opens a PHP file holding `text`, selects `selected` in it and presses F1.
  Editor *help_for_selection(const std::string &text, const std::string &selected) {
    write_file(path("page.php"), text);
    Editor *editor = open(path("page.php"));
    EXPECT_NE(editor, nullptr);
    if (!editor) return nullptr;
    const size_t at = text.find(selected);
    EXPECT_NE(at, std::string::npos);
    gtk_scintilla_set_sel(GTK_SCINTILLA(editor->scintilla), static_cast<gint>(at),
                          static_cast<gint>(at + selected.size()));
    context_help(nullptr, nullptr);
    return main_window.current_editor;
  }

};

TEST_F(ManualBrowserTest, F1OnSelectedFunctionOpensItsPage) {
  Editor *shown = help_for_selection("<?php echo strlen($text); ?>\n", "strlen");
  ASSERT_EQ(tab_count(), 2u);
  Editor *help = tab(1);
  EXPECT_EQ(shown, help);
  EXPECT_EQ(main_window.current_editor, help);
  EXPECT_EQ(tab(0)->kind, KIND_PHP);
  EXPECT_EQ(help->kind, KIND_HELP);
  EXPECT_EQ(help->scintilla, nullptr);
  EXPECT_STREQ(help->file_fullname->str, "Help: strlen");
  EXPECT_EQ(help->file_shortname, help->file_fullname->str);
  EXPECT_STREQ(help->help_function, "strlen");
  EXPECT_EQ(help->saved, 1);
  EXPECT_EQ(help->untitled, 0);
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(help->label)), "Help: strlen");
  EXPECT_EQ(gtk_notebook_get_nth_page(GTK_NOTEBOOK(main_window.notebook), 1),
            help->help_scrolled_window);
  EXPECT_EQ(gtk_notebook_get_current_page(GTK_NOTEBOOK(main_window.notebook)), 1);
  EXPECT_NE(title().find("Help: strlen"), std::string::npos) << title();
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  // The page's script would have renamed it.
  EXPECT_EQ(page_title(help), "strlen");
}

TEST_F(ManualBrowserTest, TopicFoundOnlyWithHyphens) {
  Editor *help = help_for_selection("<?php mysql_connect(); ?>\n", "mysql_connect");
  ASSERT_EQ(tab_count(), 2u);
  EXPECT_STREQ(help->file_fullname->str, "Help: mysql_connect");
  EXPECT_STREQ(help->help_function, "mysql_connect");
  EXPECT_TRUE(shows_page(help, kManual + "/function.mysql-connect.html"));
}

TEST_F(ManualBrowserTest, F1DoesNothingWithoutSelectionOrInAHelpTab) {
  write_file(path("page.php"), "<?php echo strlen($a); ?>\n");
  Editor *code = open(path("page.php"));
  ASSERT_NE(code, nullptr);
  context_help(nullptr, nullptr);
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(main_window.current_editor, code);

  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_EQ(tab_count(), 2u);
  context_help(nullptr, nullptr);
  EXPECT_EQ(tab_count(), 2u);
  EXPECT_TRUE(asked.empty());
}

TEST_F(ManualBrowserTest, UnknownTopicShowsTheMessageAndMakesNoTab) {
  help_for_selection("<?php no_such_function(); ?>\n", "no_such_function");
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(main_window.current_editor, tab(0));
  ASSERT_EQ(count_asked(DialogKind::ModalError), 1u);
  EXPECT_EQ(asked.back().text, "Could not find the required command in the online help");
}

TEST_F(ManualBrowserTest, LinkToAnotherPageReplacesThePageInTheSameTab) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));

  tab_help_link_clicked(help->help_document, uri_of(kManual + "/function.substr.html").c_str());
  const std::string shown = "Help: " + kManual + "/function.substr.html";
  EXPECT_EQ(tab_count(), 1u);
  EXPECT_EQ(help->file_fullname->str, shown);
  EXPECT_EQ(help->file_shortname, help->file_fullname->str);
  EXPECT_EQ(gtk_label_get_text(GTK_LABEL(help->label)), shown);
  EXPECT_NE(title().find("function.substr.html"), std::string::npos) << title();
  // The session keeps the topic the tab was made for.
  EXPECT_STREQ(help->help_function, "strlen");
  ASSERT_TRUE(shows_page(help, kManual + "/function.substr.html"));
  EXPECT_EQ(page_title(help), "substr");

  // And on from there, back to the first page.
  tab_help_link_clicked(help->help_document, uri_of(kManual + "/function.strlen.html").c_str());
  EXPECT_EQ(help->file_fullname->str, "Help: " + kManual + "/function.strlen.html");
  EXPECT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
}

TEST_F(ManualBrowserTest, LinksThatResolveNowhereLeaveThePage) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  const char *targets[] = {
      "http://www.php.net/manual/en/function.strlen.php",
      "file://" TEST_SOURCE_DIR "/manual/function.strlen.html#notes",
      "file://" TEST_SOURCE_DIR "/manual/function.nowhere.html",
  };
  for (const char *target : targets) {
    tab_help_link_clicked(help->help_document, target);
    EXPECT_STREQ(help->file_fullname->str, "Help: strlen") << target;
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(help->label)), "Help: strlen") << target;
    EXPECT_FALSE(webkit_web_view_is_loading(view_of(help))) << target;
    EXPECT_EQ(webkit_web_view_get_uri(view_of(help)), uri_of(kManual + "/function.strlen.html"));
  }
  EXPECT_TRUE(asked.empty());
}

TEST_F(ManualBrowserTest, APageThatCannotBeExaminedLeavesTheTabAsItIs) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  tab_help_load_file(help, path("gone.html").c_str());
  ASSERT_TRUE(round_trip(help));
  EXPECT_FALSE(webkit_web_view_is_loading(view_of(help)));
  EXPECT_EQ(webkit_web_view_get_uri(view_of(help)), uri_of(kManual + "/function.strlen.html"));
  EXPECT_EQ(page_title(help), "strlen");
}

TEST_F(ManualBrowserTest, ThePageCannotNavigateByItself) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  // A load the page or the view starts on its own (not a followed link) is refused.
  webkit_web_view_load_uri(view_of(help), uri_of(kManual + "/function.substr.html").c_str());
  ASSERT_TRUE(round_trip(help));
  suite_test::iterate_until([&] { return !webkit_web_view_is_loading(view_of(help)); }, 20000);
  EXPECT_EQ(webkit_web_view_get_uri(view_of(help)), uri_of(kManual + "/function.strlen.html"));
  EXPECT_EQ(page_title(help), "strlen");
  EXPECT_STREQ(help->file_fullname->str, "Help: strlen");
}

TEST_F(ManualBrowserTest, CopyPutsTheSelectedTextOfThePageOnTheClipboard) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  GtkClipboard *clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);

  // Without a selection nothing is put: the clipboard still holds its text when a
  // copy, had one run, would long have emptied it.
  gtk_clipboard_set_text(clipboard, "before", -1);
  on_copy1_activate(nullptr, nullptr);
  EXPECT_FALSE(clipboard_changes_from("before", 3000)) << "now: \"" << clipboard_text() << '"';
  EXPECT_EQ(clipboard_text(), "before");

  // A selection over several text boxes arrives whole, in page order.
  webkit_web_view_execute_editing_command(view_of(help), WEBKIT_EDITING_COMMAND_SELECT_ALL);
  on_copy1_activate(nullptr, nullptr);
  const std::string copied = clipboard_text_other_than("before");
  ASSERT_FALSE(copied.empty());
  const size_t first = copied.find("Get string length");
  const size_t second = copied.find("Returns the length of the given string");
  ASSERT_NE(first, std::string::npos) << copied;
  ASSERT_NE(second, std::string::npos) << copied;
  EXPECT_LT(first, second);
  EXPECT_NE(copied.find("Counts bytes, not characters."), std::string::npos) << copied;
}

// Each way a page may carry a script, with the word it adds to the page's title
// when it runs. The link is followed by a click from outside the page.
struct PageScript {
  const char *markup;
  const char *word;
};
const PageScript kPageScripts[] = {
    {"<script>document.title += ' element';</script>", "element"},
    {"<svg onload=\"document.title += ' handler'\"></svg>", "handler"},
    {"<img src=\"missing.png\" onerror=\"document.title += ' error'\">", "error"},
    {"<a id=\"run\" href=\"javascript:document.title += ' link'\">run</a>", "link"},
};

TEST_F(ManualBrowserTest, NoScriptOfThePageRuns) {
  ASSERT_EQ(mkdir(path("manual").c_str(), 0755), 0);
  const std::string page = path("manual/function.scripted.html");
  std::string body;
  for (const PageScript &script : kPageScripts) body += script.markup;
  write_file(page, "<html><head><title>untouched</title></head><body>" + body +
                       "<p>text</p></body></html>\n");
  const std::string click = "document.getElementById('run').click(); 'clicked'";

  // In a plain view every one of them runs: the checks below would see one that did.
  {
    GtkWidget *plain = webkit_web_view_new();
    g_object_ref_sink(plain);
    WebKitWebView *view = WEBKIT_WEB_VIEW(plain);
    webkit_web_view_load_uri(view, uri_of(page).c_str());
    suite_test::iterate_until([&] { return !webkit_web_view_is_loading(view); }, 20000);
    EXPECT_EQ(evaluate_in_page(view, click), "clicked");
    for (const PageScript &script : kPageScripts)
      EXPECT_TRUE(suite_test::iterate_until(
          [&] {
            const gchar *title = webkit_web_view_get_title(view);
            return title && strstr(title, script.word);
          },
          20000))
          << script.markup;
    gtk_widget_destroy(plain);
    g_object_unref(plain);
  }

  g_setenv("QUILLON_MANUAL_DIR", path("manual").c_str(), TRUE);
  Editor *help = help_tab("scripted");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, page));
  evaluate_in_page(view_of(help), click);
  ASSERT_TRUE(round_trip(help));
  suite_test::drain_events();
  EXPECT_EQ(page_title(help), "untouched");
  // The page's text is there; only its scripts are gone.
  EXPECT_NE(evaluate_in_page(view_of(help), "document.body.innerText").find("text"),
            std::string::npos);
}

// The session keeps the topic the tab was made for, also after links were
// followed, and the next start shows that topic's page again.
TEST_F(ManualBrowserTest, SessionReopensTheHelpTabForItsTopic) {
  force_config_folder();
  preferences.save_session = TRUE;
  write_file(path("page.php"), "<?php\n");
  open(path("page.php"));
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  tab_help_link_clicked(help->help_document, uri_of(kManual + "/ref.strings.html").c_str());
  ASSERT_TRUE(shows_page(help, kManual + "/ref.strings.html"));

  session_save();
  EXPECT_EQ(read_file(session_file_path()), full(path("page.php")) + "\n*phphelp:strlen\n");
  close_all_tabs();
  ASSERT_EQ(tab_count(), 0u);
  session_reopen();
  ASSERT_TRUE(settle());

  ASSERT_EQ(tab_count(), 2u);
  Editor *again = tab(1);
  EXPECT_EQ(again->kind, KIND_HELP);
  EXPECT_EQ(main_window.current_editor, again);
  EXPECT_STREQ(again->file_fullname->str, "Help: strlen");
  EXPECT_STREQ(again->help_function, "strlen");
  EXPECT_TRUE(shows_page(again, kManual + "/function.strlen.html"));
  g_remove(session_file_path().c_str());
}

// A listening socket on the loopback interface that notices connections.
class LoopbackListener {
 public:
  LoopbackListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        listen(fd_, 16) != 0 || getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (fd_ >= 0) close(fd_);
  }
  int port() const { return port_; }
  bool contacted() const {
    pollfd entry{fd_, POLLIN, 0};
    return poll(&entry, 1, 0) == 1;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST_F(ManualBrowserTest, APageNamingRemoteFilesLoadsNothingFromTheNetwork) {
  LoopbackListener server;
  ASSERT_NE(server.port(), 0);
  const std::string remote = "http://127.0.0.1:" + std::to_string(server.port());
  ASSERT_EQ(mkdir(path("manual").c_str(), 0755), 0);
  const std::string page = path("manual/function.remote.html");
  write_file(page, "<html><head><title>remote</title><link rel=\"stylesheet\" href=\"" + remote +
                       "/style.css\"></head><body><img src=\"" + remote +
                       "/picture.png\"><iframe src=\"" + remote +
                       "/frame.html\"></iframe><p>text</p></body></html>\n");

  // The same page in a plain view does reach the listener: the check below can see
  // a request when one is made.
  {
    GtkWidget *plain = webkit_web_view_new();
    g_object_ref_sink(plain);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(plain), uri_of(page).c_str());
    EXPECT_TRUE(suite_test::iterate_until([&] { return server.contacted(); }, 20000));
    webkit_web_view_stop_loading(WEBKIT_WEB_VIEW(plain));
    gtk_widget_destroy(plain);
    g_object_unref(plain);
  }
  LoopbackListener fresh;
  ASSERT_NE(fresh.port(), 0);
  const std::string fresh_remote = "http://127.0.0.1:" + std::to_string(fresh.port());
  write_file(page, "<html><head><title>remote</title><link rel=\"stylesheet\" href=\"" +
                       fresh_remote + "/style.css\"></head><body><img src=\"" + fresh_remote +
                       "/picture.png\"><iframe src=\"" + fresh_remote +
                       "/frame.html\"></iframe><p>text</p></body></html>\n");

  g_setenv("QUILLON_MANUAL_DIR", path("manual").c_str(), TRUE);
  Editor *help = help_tab("remote");
  ASSERT_NE(help, nullptr);
  // A request would hold the load open (the listener never answers): wait for
  // whichever comes first.
  suite_test::iterate_until(
      [&] {
        const gchar *shown = webkit_web_view_get_uri(view_of(help));
        return fresh.contacted() ||
               (shown && uri_of(page) == shown && !webkit_web_view_is_loading(view_of(help)));
      },
      20000);
  ASSERT_TRUE(round_trip(help));
  EXPECT_FALSE(fresh.contacted());
  EXPECT_TRUE(shows_page(help, page));
}

// With debug output on, every candidate is traced; a topic found nowhere says so.
TEST_F(ManualBrowserTest, SearchTracesEveryCandidateWithDebugOutputOn) {
  DEBUG_MODE = 1;
  testing::internal::CaptureStdout();
  g_autofree gchar *found = tab_help_find_helpfile("no_page");
  const std::string out = testing::internal::GetCapturedStdout();
  DEBUG_MODE = 0;
  EXPECT_EQ(found, nullptr);
  const std::string trace = "DEBUG: tab:tab_help_try_filename:long_filename->str: ";
  EXPECT_EQ(out.rfind(trace + kManual + "/function.no_page.html\n" + trace + kManual +
                          "/function.no-page.html\n" + trace + kManual + "/ref.no_page.html\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find(trace + "/usr/share/doc/phpmanual/function.no_page.html\n"), std::string::npos);
  EXPECT_TRUE(g_str_has_suffix(out.c_str(), "Help for function not found: no_page\n")) << out;

  testing::internal::CaptureStdout();
  g_autofree gchar *quiet = tab_help_find_helpfile("strlen");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::string(quiet), kManual + "/function.strlen.html");
}

// Where no manual is installed, the generated reference answers.
TEST_F(ManualBrowserTest, GeneratedReferenceFoundForStrlenWithoutAManual) {
  for (const char *folder : {"/usr/share/doc/phpmanual", "/usr/share/doc/phpdoc/html",
                             "/usr/doc/php-docs-200403/html", "/usr/share/doc/php-docs-20050822/html",
                             "/usr/doc/php-docs-4.2.3/html"})
    if (file_exists(folder)) GTEST_SKIP() << "a PHP manual is installed in " << folder;
  g_unsetenv("QUILLON_MANUAL_DIR");

  g_autofree gchar *found = tab_help_find_helpfile("strlen");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(g_str_has_suffix(found, "/quillon/manual/function.strlen.html")) << found;

  Editor *help = help_for_selection("<?php echo strlen($a); ?>\n", "strlen");
  ASSERT_EQ(tab_count(), 2u);
  ASSERT_TRUE(shows_page(help, found));
  EXPECT_EQ(page_title(help).rfind("strlen", 0), 0u) << page_title(help);

  // Its link to the extension page is followed through the search as well.
  const std::string folder = std::string(found).substr(0, std::string(found).rfind('/') + 1);
  tab_help_link_clicked(help->help_document, uri_of(folder + "ref.core.html").c_str());
  EXPECT_EQ(help->file_fullname->str, "Help: " + folder + "ref.core.html");
  EXPECT_TRUE(shows_page(help, folder + "ref.core.html"));
}

}  // namespace

// Copy, and the tab closed before the page answers: the request keeps the view
// until the answer comes, and then the view goes. Nothing crashes, and the clipboard
// holds what it held or the page's text whole.
TEST_F(ManualBrowserTest, CopyAnsweredAfterTheTabClosedIsHarmless) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "before", -1);
  webkit_web_view_execute_editing_command(view_of(help), WEBKIT_EDITING_COMMAND_SELECT_ALL);
  // Set when the view is finalized; the flag outlives this test if the view does.
  auto gone = std::make_shared<bool>(false);
  g_object_weak_ref(
      G_OBJECT(help->help_view),
      [](gpointer data, GObject *) {
        std::unique_ptr<std::shared_ptr<bool>> flag(static_cast<std::shared_ptr<bool> *>(data));
        **flag = true;
      },
      new std::shared_ptr<bool>(gone));
  on_copy1_activate(nullptr, nullptr);
  close_all_tabs();

  ASSERT_TRUE(suite_test::iterate_until([&] { return *gone; }, 20000));
  suite_test::drain_events();
  const std::string now = clipboard_text();
  EXPECT_TRUE(now == "before" || (now.find("Get string length") != std::string::npos &&
                                  now.find("Counts bytes, not characters.") != std::string::npos))
      << now;
}

// Asks the page and gives up at once, as a wait that times out on a loaded machine
// does; then fills the stack where that wait's frame was.
void ask_and_give_up(Editor *editor) { EXPECT_EQ(page_can_copy(editor, 0), -1); }
void overwrite_the_stack() {
  volatile char area[4096];
  for (size_t i = 0; i < sizeof area; ++i) area[i] = 0x55;
}

// The answer that comes after its wait gave up lands in memory of its own, not in
// the returned frame (the sanitizer build reports a write there).
TEST_F(ManualBrowserTest, AnAnswerAfterTheWaitGaveUpIsHarmless) {
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(shows_page(help, kManual + "/function.strlen.html"));
  ask_and_give_up(help);
  overwrite_the_stack();
  EXPECT_TRUE(round_trip(help));
}
