// The size dialog keeps the aspect ratio from either spin button, and the two spins
// settle on one pair of sizes when rounding makes them answer each other.
#include <gtest/gtest.h>

#include <string>

#include "app.h"
#include "geometry_exec.h"
#include "gui_test_util.h"
#include "paint_fixtures.h"
#include "window_fixtures.h"

using namespace fixture;

namespace {

// Shows a noisy picture of w x h pixels in the window and opens the size dialog on it.
GtkWidget *size_dialog_on(int w, int h) {
  Picture src = noisy(w, h);
  const std::string path = tmp_path("size.png");
  EXPECT_TRUE(gdk_pixbuf_save(src.get(), path.c_str(), "png", nullptr, nullptr));
  display_image_file(path.c_str());
  suite_test::drain_events();
  on_scale_image_size_activate(nullptr, nullptr);
  return scale_dialog();
}

TEST(GeometryWindow, SizeDialogFollowsTheAspectFromEitherSide) {
  SUITE_REQUIRE_DISPLAY();
  show_app_window();
  GtkWidget *d = size_dialog_on(400, 300);
  ASSERT_NE(d, nullptr);
  GtkSpinButton *xs = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_xsize"));
  GtkSpinButton *ys = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_ysize"));
  const ScaleSettings *msi = get_scale_settings();
  ASSERT_EQ(msi->keep_aspect, 1);
  struct Step {
    GtkSpinButton *spin;
    int value, want_x, want_y;
  } steps[] = {
      {ys, 150, 200, 150},  // 400 / 300 x 150
      // 0.75 x 301 + 0.5 gives 226; 4/3 x 226 + 0.5 gives 301 again, so it settles.
      {xs, 301, 301, 226},
      {ys, 7, 9, 7},  // 4/3 x 7 + 0.5 = 9.83
  };
  for (const Step &s : steps) {
    gtk_spin_button_set_value(s.spin, s.value);
    EXPECT_EQ(msi->x_size, s.want_x) << s.value;
    EXPECT_EQ(msi->y_size, s.want_y) << s.value;
    EXPECT_EQ(gtk_spin_button_get_value_as_int(xs), s.want_x) << s.value;
    EXPECT_EQ(gtk_spin_button_get_value_as_int(ys), s.want_y) << s.value;
  }
  gtk_spin_button_set_value(xs, 301);
  gtk_button_clicked(GTK_BUTTON(g_object_get_data(G_OBJECT(d), "btn_ok")));
  EXPECT_EQ(scale_dialog(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(get_pbuf()), 301);
  EXPECT_EQ(gdk_pixbuf_get_height(get_pbuf()), 226);
  EXPECT_EQ(std::string(appbar_text()), "Size changed: (301 x 226)");
}

TEST(GeometryWindow, SizeDialogAtTheEndOfItsRangeKeepsWhatItShows) {
  // The spins end at 10000: a side that the aspect ratio puts past that, even past
  // INT_MAX (a picture 1 x 250000 pixels made 10000 wide), stops at the spin's end, and
  // the sizes the OK button uses are the ones the dialog shows.
  SUITE_REQUIRE_DISPLAY();
  show_app_window();
  struct Case {
    int w, h, x_value, want_x, want_y;
  } cases[] = {
      {100, 200, 6000, 5000, 10000},
      {1, 250000, 10000, 10000, 10000},
  };
  for (const Case &c : cases) {
    GtkWidget *d = size_dialog_on(c.w, c.h);
    ASSERT_NE(d, nullptr);
    GtkSpinButton *xs = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_xsize"));
    GtkSpinButton *ys = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_ysize"));
    const ScaleSettings *msi = get_scale_settings();
    gtk_spin_button_set_value(xs, c.x_value);
    EXPECT_EQ(gtk_spin_button_get_value_as_int(xs), c.want_x) << c.w << " x " << c.h;
    EXPECT_EQ(gtk_spin_button_get_value_as_int(ys), c.want_y) << c.w << " x " << c.h;
    EXPECT_EQ(msi->x_size, c.want_x) << c.w << " x " << c.h;
    EXPECT_EQ(msi->y_size, c.want_y) << c.w << " x " << c.h;
    gtk_button_clicked(GTK_BUTTON(g_object_get_data(G_OBJECT(d), "btn_cancel")));
    EXPECT_EQ(scale_dialog(), nullptr);
  }
}

}  // namespace
