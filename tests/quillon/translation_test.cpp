// The editor's German catalogue: with LANGUAGE=de the menus of a new window carry the
// translated labels, read through the text domain binding the program itself uses.
#include <gtest/gtest.h>

#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <clocale>
#include <string>
#include <vector>

#include "data_folders.h"
#include "gui_test_util.h"
#include "main_window.h"

namespace {

// Walks the widget tree depth first. A submenu is not among the children its menu item reports, so
// it is followed separately; a menu item is a container too, so both branches run for it.
void collect_menu_labels(GtkWidget *widget, std::vector<std::string> *labels) {
  if (GTK_IS_MENU_ITEM(widget)) {
    const gchar *label = gtk_menu_item_get_label(GTK_MENU_ITEM(widget));
    if (label) labels->push_back(label);
    if (GtkWidget *submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
      collect_menu_labels(submenu, labels);
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList *child = children; child; child = child->next)
      collect_menu_labels(GTK_WIDGET(child->data), labels);
    // The list belongs to the caller, the widgets in it do not, so only the list is freed.
    g_list_free(children);
  }
}

bool has(const std::vector<std::string> &labels, const std::string &label) {
  for (const std::string &l : labels)
    if (l == label) return true;
  return false;
}

TEST(GermanCatalogue, MenuBarAndItemsAreTranslated) {
  SUITE_REQUIRE_DISPLAY();
  g_setenv("LANGUAGE", "de", TRUE);
  // gettext ignores LANGUAGE in the C locale.
  ASSERT_NE(setlocale(LC_ALL, "en_US.UTF-8"), nullptr) << "the en_US.UTF-8 locale is not installed";
  quillon_init_text_domain();
  EXPECT_STREQ("_Datei", _("_File"));

  // Labels are translated while the window is built, so language, locale and text domain have to
  // be set before this.
  main_window_create();
  std::vector<std::string> labels;
  collect_menu_labels(main_window.window, &labels);
  for (const char *label : {"_Datei", "_Bearbeiten", "_Hilfe", "_Speichern", "_Einstellungen"})
    EXPECT_TRUE(has(labels, label)) << label;
  EXPECT_FALSE(has(labels, "_File"));
}

// No catalogue matches "xx", so gettext hands back the message id itself, which is the English
// text.
TEST(GermanCatalogue, UnknownLanguageKeepsTheEnglishTexts) {
  g_setenv("LANGUAGE", "xx", TRUE);
  ASSERT_NE(setlocale(LC_ALL, "en_US.UTF-8"), nullptr);
  quillon_init_text_domain();
  EXPECT_STREQ("_File", _("_File"));
}

}  // namespace
