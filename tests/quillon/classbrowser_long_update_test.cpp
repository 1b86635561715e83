// A class-browser update that puts many rows into the tree lets the window handle its
// events while it does so, and ends at once when the program quits. The quit cannot be
// taken back, so these cases have a test program of their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classbrowser.h"
#include "editor_test_fixture.h"

namespace {

using namespace editor_test;

gint top_rows() {
  return gtk_tree_model_iter_n_children(GTK_TREE_MODEL(main_window.classbrowser_store), nullptr);
}

// Rows counted by a timer while an update runs (the update's pauses run timers and
// input, not idle work); it stops the updates once it has seen the tree partly filled
// (more rows than before, fewer than at the end) when asked to.
struct Watch {
  std::vector<gint> rows_seen;
  bool stop_when_partly_filled = false;
  gint before = 0;
  gint total = 0;
  guint source = 0;
};

gboolean watch_rows(gpointer data) {
  Watch *w = static_cast<Watch *>(data);
  gint rows = top_rows();
  w->rows_seen.push_back(rows);
  if (w->stop_when_partly_filled && rows > w->before && rows < w->total) classbrowser_stop_updates();
  return G_SOURCE_CONTINUE;
}

bool saw_partly_filled(const Watch &w) {
  for (gint rows : w.rows_seen)
    if (rows > w.before && rows < w.total) return true;
  return false;
}

std::string many_functions(const std::string &prefix, int count) {
  std::string text = "<?php\n";
  for (int i = 0; i < count; ++i) text += "function " + prefix + std::to_string(i) + "() {}\n";
  return text;
}

class LongUpdateTest : public EditorFolderTest {};

TEST_F(LongUpdateTest, EventsAreHandledWhileRowsGoInAndQuitEndsTheUpdate) {
  preferences.php_file_extensions = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS;
  const int count = 30000;  // several steps of rows
  write_file(path("big.php"), many_functions("f", count));
  if (gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)) == 0) classbrowser_show();

  // One file's rows: the window's events run between the steps, and every row is
  // there at the end, in the order found. Idle work (the editing widget's layout of a
  // long text is) waits until the update ends: a slice of it in every pause made a
  // long update several times slower.
  Watch first;
  first.total = count;
  first.source = g_timeout_add(1, watch_rows, &first);
  int idle_runs = 0;
  g_idle_add(
      [](gpointer data) -> gboolean {
        ++*static_cast<int *>(data);
        return G_SOURCE_REMOVE;
      },
      &idle_runs);
  switch_to_file_or_open(path("big.php").c_str(), 0);  // the tab's update fills the tree
  EXPECT_TRUE(saw_partly_filled(first));
  EXPECT_EQ(idle_runs, 0);
  ASSERT_TRUE(settle());
  suite_test::drain_events();
  EXPECT_EQ(idle_runs, 1);
  classbrowser_update();
  g_source_remove(first.source);
  ASSERT_EQ(top_rows(), count);
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(main_window.classbrowser_store), &iter, nullptr, count - 1));
  gchar *name = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(main_window.classbrowser_store), &iter, NAME_COLUMN, &name, -1);
  EXPECT_STREQ(name, ("f" + std::to_string(count - 1) + "()").c_str());
  g_free(name);

  // A second file of as many functions; Quit while its rows go in ends the update
  // before the rest of them, and no update runs afterwards.
  write_file(path("more.php"), many_functions("g", count));
  Watch quitting;
  quitting.before = count;
  quitting.total = 2 * count;
  quitting.stop_when_partly_filled = true;
  quitting.source = g_timeout_add(1, watch_rows, &quitting);
  classbrowser_update();
  g_source_remove(quitting.source);
  const gint left = top_rows();
  EXPECT_GT(left, count);
  EXPECT_LT(left, 2 * count);
  const unsigned runs = classbrowser_updates_run();
  classbrowser_update();
  EXPECT_EQ(classbrowser_updates_run(), runs);
}

}  // namespace
