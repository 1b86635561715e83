// The word entry window's widgets, built in-process: the object data other code
// reaches them by, and the reading shown from the locale's code set.
#include "wordentry_window.h"

#include "gui_test_util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Builds the word entry window inside the test process and inspects its widgets, reaching the
// label and the entry by the object data set on the window. The EUC-JP locale is set before the
// window is made, because readings are converted from the locale's code set. The locale belongs to
// the whole process, so TearDown puts "C" back after destroying the window.
class WordEntryWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    SUITE_REQUIRE_DISPLAY();
    ASSERT_TRUE(std::setlocale(LC_ALL, "ja_JP.EUC-JP")) << "the ja_JP.EUC-JP locale is missing";
    window_ = wordentry_window_new();
  }
  void TearDown() override {
    if (window_)
      gtk_widget_destroy(window_);
    std::setlocale(LC_ALL, "C");
  }

  // A key that was never set gives null, which the GTK_IS_ checks in the test report as a failure.
  GtkWidget *data(const char *key) const {
    return GTK_WIDGET(g_object_get_data(G_OBJECT(window_), key));
  }

  GtkWidget *window_ = nullptr;
};

TEST_F(WordEntryWindow, LabelAndEntryAreReachedThroughTheWindow) {
  GtkWidget *label = data("direction_word");
  GtkWidget *entry = data("entry");
  ASSERT_TRUE(GTK_IS_LABEL(label));
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(label)), "FUGA");
  EXPECT_EQ(gtk_widget_get_toplevel(label), window_);
  EXPECT_EQ(gtk_widget_get_toplevel(entry), window_);
  EXPECT_EQ(gtk_window_get_title(GTK_WINDOW(window_)), nullptr);

  GtkWidget *notebook = gtk_bin_get_child(GTK_BIN(window_));
  ASSERT_TRUE(GTK_IS_NOTEBOOK(notebook));
  ASSERT_EQ(gtk_notebook_get_n_pages(GTK_NOTEBOOK(notebook)), 1);
  GtkWidget *page = gtk_notebook_get_nth_page(GTK_NOTEBOOK(notebook), 0);
  EXPECT_STREQ(gtk_notebook_get_tab_label_text(GTK_NOTEBOOK(notebook), page),
               "Add word to dictionary");
  EXPECT_TRUE(gtk_widget_is_ancestor(entry, page));

  // The dictionary icon beside the reading.
  GtkWidget *row = gtk_widget_get_parent(label);
  // The list is the caller's to free, but its widgets are not, and the pixbuf taken from the image
  // is borrowed too. The icon has to be the row's first child.
  GList *children = gtk_container_get_children(GTK_CONTAINER(row));
  ASSERT_TRUE(children && GTK_IS_IMAGE(children->data));
  GdkPixbuf *icon = gtk_image_get_pixbuf(GTK_IMAGE(children->data));
  g_list_free(children);
  ASSERT_TRUE(icon) << "the compiled-in icon did not load";
  EXPECT_EQ(gdk_pixbuf_get_width(icon), 22);
  EXPECT_EQ(gdk_pixbuf_get_height(icon), 22);
}

TEST_F(WordEntryWindow, ReadingIsShownConvertedFromTheLocalesCodeSet) {
  const struct {
    const char *what;
    std::string reading;  // in EUC-JP, as dictbridge passes it
    const char *shown;
  } cases[] = {
      {"kana", "\xa4\xbf\xa4\xf3\xa4\xb4", "たんご"},
      {"ascii", "abc 123", "abc 123"},
      {"not EUC-JP: the label stays empty", "\xa4\xbf\xff\xfe", ""},
  };
  // The cases share one window, so their order matters: the invalid reading follows "abc 123", and
  // an empty label proves that the old text was cleared. Its valid first two bytes are not shown
  // either.
  for (const auto &c : cases) {
    wordentry_window_set_reading(window_, c.reading);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(data("direction_word"))), c.shown) << c.what;
  }
}

}  // namespace
