// The main window's contents fit inside the window at the default 400 x 400, at the
// smallest size the window allows and at a large size: no part runs past the right
// or bottom edge, and long lines wrap at the visible edge of the editing area.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>

#include "editor_test_fixture.h"
#include <algorithm>

namespace {

const auto *const environment =
    ::testing::AddGlobalTestEnvironment(new editor_test::MainWindowEnvironment);

struct Box {
  gint x, y, width, height;
};

// A widget's allocation in the coordinates of the window's contents.
Box in_window(GtkWidget *widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  gint x = 0, y = 0;
  GtkWidget *contents = gtk_bin_get_child(GTK_BIN(main_window.window));
  EXPECT_TRUE(gtk_widget_translate_coordinates(widget, contents, 0, 0, &x, &y));
  return {x, y, allocation.width, allocation.height};
}

void resize_and_wait(gint width, gint height) {
  GtkWindow *window = GTK_WINDOW(main_window.window);
  gtk_window_resize(window, width, height);
  // The window cannot get smaller than its contents' minimum: wait for either.
  gint min_width = 0, min_height = 0;
  GtkRequisition minimum;
  gtk_widget_get_preferred_size(main_window.window, &minimum, nullptr);
  min_width = std::max(width, minimum.width);
  min_height = std::max(height, minimum.height);
  ASSERT_TRUE(suite_test::iterate_until([&] {
    return gtk_widget_get_allocated_width(main_window.window) == min_width &&
           gtk_widget_get_allocated_height(main_window.window) == min_height;
  })) << "asked " << width << "x" << height << ", got " << gtk_widget_get_allocated_width(main_window.window)
      << "x" << gtk_widget_get_allocated_height(main_window.window);
  suite_test::drain_events();
}

class WindowFit : public editor_test::EditorFolderTest {};

TEST_F(WindowFit, EveryPartLiesInsideTheWindowAndLinesWrapAtTheVisibleEdge) {
  std::string text = "<?php\n";
  const std::string long_line =
      "// a comment line that is far longer than any narrow window is wide, so that it has to wrap "
      "several times over before it ends at last";
  for (int i = 0; i < 30; ++i) text += long_line + "\nfunction f" + std::to_string(i) + "() {}\n";
  editor_test::write_file(path("wide.php"), text);
  Editor *editor = open("wide.php");
  ASSERT_NE(editor, nullptr);
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  ASSERT_NE(gtk_scintilla_get_wrap_mode(sci), 0) << "the default settings wrap lines";
  GtkWidget *component = GTK_WIDGET(sci->scintilla);
  ASSERT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_allocated_width(component) > 1; }))
      << "the new tab is laid out";

  GtkWindow *window = GTK_WINDOW(main_window.window);
  gint old_width = 0, old_height = 0;
  gtk_window_get_size(window, &old_width, &old_height);

  struct Size {
    const char *what;
    gint width, height;
  } sizes[] = {{"default", 400, 400}, {"smallest allowed", 1, 1}, {"large", 1000, 700}};
  for (const Size &size : sizes) {
    SCOPED_TRACE(size.what);
    resize_and_wait(size.width, size.height);
    const gint width = gtk_widget_get_allocated_width(main_window.window);
    const gint height = gtk_widget_get_allocated_height(main_window.window);
    if (size.width > 1) {
      EXPECT_EQ(width, size.width) << "the window keeps the size it is given";
      EXPECT_EQ(height, size.height);
    }
    struct Part {
      const char *what;
      GtkWidget *widget;
    } parts[] = {{"editing area", component},
                 {"notebook", main_window.notebook},
                 {"main toolbar", main_window.main_toolbar},
                 {"search toolbar", main_window.search_toolbar},
                 {"status bar", main_window.appbar},
                 {"class browser", main_window.classbrowser_scrolled_window}};
    for (const Part &part : parts) {
      const Box box = in_window(part.widget);
      EXPECT_GE(box.x, 0) << part.what;
      EXPECT_GE(box.y, 0) << part.what;
      EXPECT_LE(box.x + box.width, width) << part.what << " at x " << box.x << " width " << box.width;
      EXPECT_LE(box.y + box.height, height) << part.what << " at y " << box.y << " height " << box.height;
    }

    // A label goes into the toolbar's overflow with its entry, never alone.
    EXPECT_EQ(gtk_widget_get_mapped(main_window.search_label), gtk_widget_get_mapped(main_window.search_entry));
    EXPECT_EQ(gtk_widget_get_mapped(main_window.goto_label), gtk_widget_get_mapped(main_window.goto_entry));
    if (width >= 1000) {
      EXPECT_TRUE(gtk_widget_get_mapped(main_window.goto_entry)) << "the toolbar has room for both entries";
    }

    // Every character of the long line lies left of the window's right edge, the
    // line wrapping where the editing area's visible part ends.
    const Box area = in_window(component);
    const gint line_start = gtk_scintilla_position_from_line(sci, 1);
    const gint line_end = gtk_scintilla_get_line_end_position(sci, 1);
    auto rightmost = [&] {
      gint x = 0;
      for (gint pos = line_start; pos <= line_end; ++pos)
        x = std::max(x, gtk_scintilla_point_x_from_position(sci, pos));
      return x;
    };
    // The component wraps again in the background after a resize.
    EXPECT_TRUE(suite_test::iterate_until([&] { return area.x + rightmost() <= width; }))
        << "the line ends at x " << area.x + rightmost() << " in the window";
    EXPECT_LE(rightmost(), area.width) << "the line runs past the editing area";
    if (width < 600) {
      EXPECT_GT(gtk_scintilla_wrap_count(sci, 1), 1) << "the long line wraps";
    }
  }
  resize_and_wait(old_width, old_height);
}

}  // namespace
