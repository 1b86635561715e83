// The help tabs' page view comes from a module loaded when the first help tab is
// made: the editor window, an open file and typing in it never load the web engine;
// a module that cannot be loaded gives a help tab that says so, and the editor goes
// on; the real module, found in the build tree, then shows the page.
//
// This program links the editor's code without the web engine, so what its memory
// maps show is what the editor itself loaded. The steps share that one process (a
// loaded module stays loaded), so they run in order in one test.
#include <fstream>
#include <string>

#include "editor_test_fixture.h"
#include "help_topic_fixture.h"
#include "help_view_loader.h"
#include "manual_browser.h"

using namespace editor_test;
using namespace help_test;

namespace {

// True when a shared object whose name holds `part` is mapped into this process.
bool mapped(const std::string &part) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(part) != std::string::npos) return true;
  return false;
}

bool web_engine_loaded() { return mapped("libwebkit2gtk") || mapped("libjavascriptcoregtk"); }

// The text of the first label inside `widget`; "" when there is none.
std::string label_inside(GtkWidget *widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  if (!GTK_IS_CONTAINER(widget)) return "";
  std::string found;
  GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList *node = children; node && found.empty(); node = node->next)
    found = label_inside(GTK_WIDGET(node->data));
  g_list_free(children);
  return found;
}

std::string string_property(GObject *object, const char *name) {
  g_autofree gchar *value = nullptr;
  g_object_get(object, name, &value, nullptr);
  return value ? value : "";
}

class HelpViewModuleTest : public ManualFolderTest {
 protected:
  void TearDown() override {
    g_unsetenv("QUILLON_HELP_VIEW_MODULE");
    ManualFolderTest::TearDown();
  }
};

TEST_F(HelpViewModuleTest, LoadedOnlyForTheFirstHelpTab) {
  ASSERT_FALSE(web_engine_loaded()) << "the test program itself links the web engine";

  // The window, a PHP file and typing in it.
  write_file(path("page.php"), "<?php echo strlen($text); ?>\n");
  Editor *php = open(path("page.php"));
  ASSERT_NE(php, nullptr);
  gtk_scintilla_insert_text(GTK_SCINTILLA(php->scintilla), 0, "// ");
  settle();
  EXPECT_FALSE(web_engine_loaded());

  // Modules that cannot serve: none there, a file that is no shared object, a shared
  // object without the entry point. Each help tab says why, no box pops up, and the
  // editor goes on.
  write_file(path("not-a-module.so"), "text, not a shared object\n");
  struct Case {
    std::string module, reason;
  } cases[] = {{path("missing.so"), "missing.so"},
               {path("not-a-module.so"), "not-a-module.so"},
               {"libc.so.6", "quillon_help_view_interface"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.module);
    g_setenv("QUILLON_HELP_VIEW_MODULE", c.module.c_str(), TRUE);
    EXPECT_EQ(help_view_module_path(), c.module);
    const guint before = tab_count();
    Editor *help = help_tab("strlen");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(tab_count(), before + 1);
    EXPECT_STREQ(help->file_fullname->str, "Help: strlen");
    EXPECT_EQ(help->help_view, nullptr);
    const std::string message = label_inside(help->help_scrolled_window);
    EXPECT_NE(message.find("The help page cannot be shown"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_TRUE(asked.empty());
    tab_help_copy(help);  // no view to copy from: nothing happens
  }
  EXPECT_FALSE(web_engine_loaded());

  // The editor still works: back in the file, keys go into it.
  gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), 0);
  settle();
  ASSERT_EQ(main_window.current_editor, php);
  gtk_scintilla_insert_text(GTK_SCINTILLA(php->scintilla), 0, "x");
  EXPECT_EQ(text_of(php), "x// <?php echo strlen($text); ?>\n");

  // The build tree's module: the web engine comes in with it, and the page shows.
  g_unsetenv("QUILLON_HELP_VIEW_MODULE");
  EXPECT_EQ(help_view_module_path(), std::string(TEST_BINARY_DIR) + "/quillon/quillon-help-view.so");
  Editor *help = help_tab("strlen");
  ASSERT_NE(help, nullptr);
  ASSERT_NE(help->help_view, nullptr);
  EXPECT_TRUE(web_engine_loaded());
  EXPECT_STREQ(G_OBJECT_TYPE_NAME(help->help_view), "WebKitWebView");
  EXPECT_EQ(help->help_document, G_OBJECT(help->help_view));
  g_autofree gchar *uri = g_filename_to_uri((kFixtureManual + "/function.strlen.html").c_str(), nullptr,
                                            nullptr);
  EXPECT_TRUE(suite_test::iterate_until(
      [&] {
        gboolean loading = TRUE;
        g_object_get(help->help_view, "is-loading", &loading, nullptr);
        return !loading && string_property(G_OBJECT(help->help_view), "uri") == uri &&
               string_property(G_OBJECT(help->help_view), "title") == "strlen";
      },
      20000));
}

}  // namespace
