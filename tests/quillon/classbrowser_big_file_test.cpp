// A class-browser update reading one long file lets the window handle its events while
// it scans it; a new update asked for meanwhile starts over at once, and a quit ends the
// scan where it is. The quit cannot be taken back, so these cases have a test program of
// their own, the quit last.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "classbrowser.h"
#include "editor_test_fixture.h"
#include "main_window_callbacks.h"

namespace {

using namespace editor_test;

std::string many_functions(const std::string &prefix, int count) {
  std::string text = "<?php\n";
  for (int i = 0; i < count; ++i) text += "function " + prefix + std::to_string(i) + "($a) {}\n";
  return text;
}

size_t records_found() { return classbrowser_lists().functionlist().size(); }

gint top_rows() {
  return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(main_window.classbrowser_store), nullptr);
}

// A 1 ms timer: it can only fire while the window handles its events. It counts the
// rounds in which the records of the long file were partly found (the scan of that one
// file had begun and not ended) and acts once on the first of them.
struct ScanWatch {
  size_t before = 0;  // records before the long file
  size_t total = 0;   // and once it is scanned
  int partial_rounds = 0;
  size_t found_at_first = 0;
  std::function<void()> at_first;
};

gboolean watch_scan(gpointer data) {
  ScanWatch *w = static_cast<ScanWatch *>(data);
  size_t found = records_found();
  if (found > w->before && found < w->total && ++w->partial_rounds == 1) {
    w->found_at_first = found;
    if (w->at_first) w->at_first();
  }
  return G_SOURCE_CONTINUE;
}

std::string row_name(gint n) {
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(main_window.classbrowser_store), &iter, nullptr, n)) return "";
  gchar *name = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(main_window.classbrowser_store), &iter, NAME_COLUMN, &name, -1);
  std::string text = name ? name : "";
  g_free(name);
  return text;
}

class BigFileTest : public EditorFolderTest {
 protected:
  void SetUp() override {
    EditorFolderTest::SetUp();
    preferences.php_file_extensions = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS;
    if (gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0) classbrowser_show();
  }
  // Many pieces of scanning, with several rounds of events among them on any machine.
  static constexpr int kFunctions = 100000;
};

TEST_F(BigFileTest, EventsRunWhileOneFileIsScannedAndANewRequestStartsOver) {
  write_file(path("a_small.php"), "<?php\nfunction small() {}\n");
  open(path("a_small.php"));
  ASSERT_EQ(records_found(), 1u);
  write_file(path("big.php"), many_functions("f", kFunctions));

  // In the middle of big.php the file changes on disk and a second, new file is
  // opened, which asks for an update: the running one reads no further, the new one
  // reads the files as they are now.
  ScanWatch watch;
  watch.before = 1;
  watch.total = 1 + kFunctions;
  watch.at_first = [this] {
    write_file(path("big.php"), many_functions("g", kFunctions));
    write_file(path("c_other.php"), "<?php\nfunction other() {}\n");
    switch_to_file_or_open(path("c_other.php").c_str(), 0);
  };
  const int ids_before = classbrowser_lists().identifierid();
  const unsigned runs_before = classbrowser_updates_run();
  guint timer = g_timeout_add(1, watch_scan, &watch);
  classbrowser_update();
  g_source_remove(timer);
  ASSERT_TRUE(settle());

  // The timer fired in the middle of the long file, in the first update and in the
  // one that started over.
  EXPECT_GE(watch.partial_rounds, 2);
  ASSERT_GT(watch.found_at_first, 1u);
  EXPECT_EQ(classbrowser_updates_run(), runs_before + 2);
  EXPECT_EQ(tab_count(), 2u);
  // New records: those of big.php found before the stop, then the new big.php and
  // c_other.php; finishing the first update before the second would have made all
  // of the old big.php's.
  EXPECT_EQ(size_t(classbrowser_lists().identifierid() - ids_before),
            (watch.found_at_first - 1) + kFunctions + 1);
  // What is shown is the files as they are now: the old records went, and every new
  // row is there once, in the order found.
  ASSERT_EQ(records_found(), size_t(kFunctions) + 2);
  ASSERT_EQ(top_rows(), kFunctions + 2);
  EXPECT_EQ(row_name(0), "small()");
  // The folder lists big.php and c_other.php in either order.
  const gint first_g = row_name(1) == "other()" ? 2 : 1;
  EXPECT_EQ(row_name(first_g == 1 ? kFunctions + 1 : 1), "other()");
  EXPECT_EQ(row_name(first_g), "g0($a)");
  EXPECT_EQ(row_name(first_g + kFunctions - 1), "g" + std::to_string(kFunctions - 1) + "($a)");
  for (const auto &f : classbrowser_lists().functionlist()) ASSERT_NE(f->functionname()[0], 'f') << f->functionname();
}

// Last: no update runs in this process after it. The update runs outside the main
// loop, as the first one of the command line's files does at start-up.
TEST_F(BigFileTest, QuitInTheMiddleOfALongFileEndsTheScanThere) {
  write_file(path("a_small.php"), "<?php\nfunction small() {}\n");
  open(path("a_small.php"));
  const gint rows_before = top_rows();
  write_file(path("big.php"), many_functions("f", kFunctions));

  ScanWatch watch;
  watch.before = records_found();
  watch.total = watch.before + kFunctions;
  watch.at_first = [] { on_quit1_activate(nullptr, nullptr); };
  ASSERT_EQ(gtk_main_level(), 0u);
  ASSERT_FALSE(main_window_quitting());
  guint timer = g_timeout_add(1, watch_scan, &watch);
  classbrowser_update();
  g_source_remove(timer);

  // The quit is remembered for start-up, which then does not enter the main loop;
  // the tabs are closed.
  EXPECT_TRUE(main_window_quitting());
  EXPECT_EQ(tab_count(), 0u);
  // Nothing more was scanned after the quit, and no row went in.
  ASSERT_GT(watch.found_at_first, watch.before);
  EXPECT_EQ(records_found(), watch.found_at_first);
  EXPECT_LT(records_found(), watch.total);
  EXPECT_EQ(top_rows(), rows_before);
  const unsigned runs = classbrowser_updates_run();
  classbrowser_update();
  EXPECT_EQ(classbrowser_updates_run(), runs);
}

}  // namespace
