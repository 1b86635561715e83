// The workbench window driven in-process under the virtual X server: menu states,
// loading, the rubber-band selection, zoom, filters on an area, saving, drops,
// scrolling, dragging and the unsaved-changes question.
#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app.h"
#include "arrange_exec.h"
#include "dialogs.h"
#include "filters.h"
#include "geometry_exec.h"
#include "gui_test_util.h"
#include "menus.h"
#include "paint_cocktails.h"
#include "paint_fixtures.h"
#include "tone.h"
#include "window_fixtures.h"

using fixture::file_bytes;
using fixture::tmp_path;

namespace {

struct Shown {
  DialogKind kind;
  std::string text;
};
std::vector<Shown> shown_boxes;
int next_answer = UNSAVED_CANCEL;

int answer_box(DialogKind kind, const char *text) {
  shown_boxes.push_back({kind, text});
  return next_answer;
}

// Writes a PNG whose pixel (x, y) is colour(x, y).
template <typename F>
std::string write_picture(const std::string &name, int w, int h, F colour, const char *type = "png") {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      auto c = colour(x, y);
      p[0] = c[0];
      p[1] = c[1];
      p[2] = c[2];
    }
  std::string path = tmp_path(name);
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), type, nullptr, nullptr));
  g_object_unref(pb);
  return path;
}

std::string solid_picture(const std::string &name, int w, int h, int r, int g, int b) {
  return write_picture(name, w, h, [=](int, int) { return std::array<int, 3>{r, g, b}; });
}

ImageInfo *mii() { return get_image_info(); }

// Lets the window take the displayed picture's size, so the centring offsets settle.
void settle() {
  bool fits = suite_test::iterate_until([] {
    return gtk_widget_get_allocated_width(drawing_area) >= mii()->width &&
           gtk_widget_get_allocated_height(drawing_area) == mii()->height;
  }, 2000);
  EXPECT_TRUE(fits) << "drawing area " << gtk_widget_get_allocated_width(drawing_area) << "x"
                    << gtk_widget_get_allocated_height(drawing_area) << " for " << mii()->width << "x" << mii()->height;
  suite_test::drain_events();
}

void load(const std::string &path) {
  display_image_file(path.c_str());
  settle();
}

void zoom_to(const char *text) {
  view_zoom(nullptr, text);
  settle();
}

GdkEvent *button_event(GdkEventType type, int x, int y, int button, guint state) {
  GdkEvent *ev = gdk_event_new(type);
  ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(drawing_area)));
  ev->button.x = x;
  ev->button.y = y;
  ev->button.button = button;
  ev->button.state = state;
  return ev;
}

void press(int x, int y, int button = 1, guint state = 0) {
  GdkEvent *ev = button_event(GDK_BUTTON_PRESS, x, y, button, state);
  on_drawing_area_button_press(drawing_area, &ev->button, nullptr);
  gdk_event_free(ev);
}

void release(int x, int y, int button = 1, guint state = 0) {
  GdkEvent *ev = button_event(GDK_BUTTON_RELEASE, x, y, button, state);
  on_drawing_area_button_release(drawing_area, &ev->button, nullptr);
  gdk_event_free(ev);
}

void motion(int x, int y) {
  GdkEvent *ev = gdk_event_new(GDK_MOTION_NOTIFY);
  ev->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(drawing_area)));
  ev->motion.x = x;
  ev->motion.y = y;
  ev->motion.is_hint = FALSE;
  on_drawing_area_motion(drawing_area, &ev->motion, nullptr);
  gdk_event_free(ev);
}

// A band dragged from (x0, y0) to (x1, y1) in drawing-area coordinates.
void band(int x0, int y0, int x1, int y1) {
  press(x0, y0);
  motion((x0 + x1) / 2, (y0 + y1) / 2);
  motion(x1, y1);
  release(x1, y1);
}

void key(guint keyval, guint state = 0, bool press_key = true) {
  GdkEvent *ev = gdk_event_new(press_key ? GDK_KEY_PRESS : GDK_KEY_RELEASE);
  ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(app)));
  ev->key.keyval = keyval;
  ev->key.state = state;
  if (press_key)
    on_app_key_press(app, &ev->key, nullptr);
  else
    on_app_key_release(app, &ev->key, nullptr);
  gdk_event_free(ev);
}

void leave() {
  GdkEvent *ev = gdk_event_new(GDK_LEAVE_NOTIFY);
  on_drawing_area_leave(drawing_area, &ev->crossing, nullptr);
  gdk_event_free(ev);
}

bool sensitive(const char *id) {
  GtkWidget *w = menu_widget(id);
  EXPECT_NE(w, nullptr) << id;
  return w && gtk_widget_get_sensitive(w);
}

struct Area {
  int x, y, w, h;
  bool operator==(const Area &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};
std::ostream &operator<<(std::ostream &os, const Area &a) {
  return os << "(" << a.x << ", " << a.y << ")-(" << a.w << " x " << a.h << ")";
}

bool clip(Area *a) { return get_clip_rect_area(&a->x, &a->y, &a->w, &a->h) == 1; }

// The drawing area's contents as painted now: (red, green, blue) at (x, y).
struct Painted {
  cairo_surface_t *surface;
  Painted() {
    int w = gtk_widget_get_allocated_width(drawing_area), h = gtk_widget_get_allocated_height(drawing_area);
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t *cr = cairo_create(surface);
    paint_drawing_area(cr, w, h);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
  }
  ~Painted() { cairo_surface_destroy(surface); }
  int red(int x, int y) const {
    const unsigned char *d = cairo_image_surface_get_data(surface);
    const guint32 *p = reinterpret_cast<const guint32 *>(d + y * cairo_image_surface_get_stride(surface)) + x;
    return (*p >> 16) & 0xff;
  }
  std::vector<unsigned char> bytes() const {
    const unsigned char *d = cairo_image_surface_get_data(surface);
    return {d, d + cairo_image_surface_get_stride(surface) * cairo_image_surface_get_height(surface)};
  }
};

std::array<int, 3> pixel(GdkPixbuf *pb, int x, int y) {
  const guchar *p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
  return {p[0], p[1], p[2]};
}

// Where the drawing area's top left corner is on the screen.
void area_screen_origin(int *x, int *y) {
  gdk_window_get_origin(gtk_widget_get_window(drawing_area), x, y);
  if (!gtk_widget_get_has_window(drawing_area)) {
    GtkAllocation a;
    gtk_widget_get_allocation(drawing_area, &a);
    *x += a.x;
    *y += a.y;
  }
}

// The region the window painted straight onto the screen while painted_straight_by runs.
cairo_region_t *painted_now = nullptr;
void note_painted_now(const cairo_region_t *painted) {
  if (painted_now) cairo_region_union(painted_now, painted);
}

// What `run` painted straight onto the window instead of queueing it for a frame,
// in the drawing area's own coordinates. The caller destroys the region.
template <typename Run>
cairo_region_t *painted_straight_by(Run run) {
  painted_now = cairo_region_create();
  tinto_set_painted_now_hook(note_painted_now);
  run();
  tinto_set_painted_now_hook(nullptr);
  cairo_region_t *painted = painted_now;
  painted_now = nullptr;
  return painted;
}

// What `run` has the drawing area draw again, in the coordinates of the area's window:
// the parts painted straight onto the window, the parts it painted meanwhile (an
// operation turns the main loop for its status, and on a busy machine the next frame
// may come then) and what still waits to be drawn, which is handed back to the area.
// The caller destroys the region.
template <typename Run>
cairo_region_t *queued_by(Run run) {
  cairo_region_t *queued = cairo_region_create();
  auto on_draw = +[](GtkWidget *w, cairo_t *cr, gpointer data) -> gboolean {
    GdkRectangle r;
    if (!gdk_cairo_get_clip_rectangle(cr, &r)) return FALSE;
    GtkAllocation a{};
    if (!gtk_widget_get_has_window(w)) gtk_widget_get_allocation(w, &a);
    r.x += a.x;
    r.y += a.y;
    cairo_region_union_rectangle(static_cast<cairo_region_t *>(data), &r);
    return FALSE;
  };
  const gulong id = g_signal_connect(drawing_area, "draw", G_CALLBACK(on_draw), queued);
  cairo_region_t *straight = painted_straight_by(run);
  g_signal_handler_disconnect(drawing_area, id);
  GtkAllocation a{};
  if (!gtk_widget_get_has_window(drawing_area)) gtk_widget_get_allocation(drawing_area, &a);
  cairo_region_translate(straight, a.x, a.y);
  cairo_region_union(queued, straight);
  cairo_region_destroy(straight);
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  if (cairo_region_t *pending = gdk_window_get_update_area(win)) {
    cairo_region_union(queued, pending);
    gdk_window_invalidate_region(win, pending, TRUE);
    cairo_region_destroy(pending);
  }
  return queued;
}

class Window : public fixture::AppWindowTest<answer_box> {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    shown_boxes.clear();
    next_answer = UNSAVED_CANCEL;
  }
};

TEST_F(Window, StartsEmptyWithOnlyOpenQuitAndAboutUsable) {
  EXPECT_EQ(get_pbuf(), nullptr);
  for (const char *id : {"save", "save_as", "revert", "view", "process", "filter", "image_info"})
    EXPECT_FALSE(sensitive(id)) << id;
  for (const char *id : {"open", "quit", "about"}) EXPECT_TRUE(sensitive(id)) << id;
  int w = 0, h = 0;
  suite_test::iterate_until([&] {
    gtk_window_get_size(GTK_WINDOW(app), &w, &h);
    return h == 300;
  }, 2000);
  EXPECT_EQ(h, 300);
  int min_w = 0;
  gtk_widget_get_preferred_width(app, &min_w, nullptr);
  EXPECT_EQ(w, min_w) << "as narrow as the menu bar allows";
  // Without a picture the operations do nothing.
  filter_exec(nullptr, "Reverse");
  EXPECT_EQ(mii()->busy, 0);
  EXPECT_EQ(get_pbuf(), nullptr);
}

TEST_F(Window, LoadInstallsThePictureAndMakesTheMenusUsable) {
  std::string path = solid_picture("load.png", 200, 120, 10, 20, 30);
  load(path);
  ASSERT_NE(get_pbuf(), nullptr);
  EXPECT_STREQ(get_current_filename(), path.c_str());
  for (const char *id : {"open", "save", "save_as", "revert", "view", "process", "filter", "image_info", "zoom"})
    EXPECT_TRUE(sensitive(id)) << id;
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(app))), path + "(200x120)");
  EXPECT_EQ(std::string(appbar_text()), "Loaded: " + path);
  EXPECT_EQ(mii()->zoom, 1.0);
  EXPECT_EQ(mii()->modified, 0);
  EXPECT_EQ(mii()->offset_x, (gtk_widget_get_allocated_width(drawing_area) - 200) / 2);
}

TEST_F(Window, LoadFailureKeepsThePicture) {
  load(solid_picture("keep.png", 50, 40, 1, 2, 3));
  GdkPixbuf *before = get_pbuf();
  display_image_file("/nonexistent/picture.png");
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].kind, DialogKind::Error);
  EXPECT_EQ(shown_boxes[0].text, "Can't load image: /nonexistent/picture.png\nNo such file or directory");
  EXPECT_EQ(get_pbuf(), before);
  // The reason also for a picture above the pixel limit, refused from its header.
  std::string big = solid_picture("over-limit.png", 50, 40, 1, 2, 3);
  g_setenv("TINTO_MAX_PIXELS", "1999", TRUE);
  display_image_file(big.c_str());
  g_unsetenv("TINTO_MAX_PIXELS");
  ASSERT_EQ(shown_boxes.size(), 2u);
  EXPECT_EQ(shown_boxes[1].text, "Can't load image: " + big +
                                     "\ntoo large: 50 x 40 pixels, more than the limit of 1999 (TINTO_MAX_PIXELS)");
  EXPECT_EQ(get_pbuf(), before);
}

TEST_F(Window, AJpegThatEndsEarlySaysSoInTheStatusBar) {
  std::string whole = file_bytes(write_picture("cut.jpg", 160, 120, [](int x, int y) {
    return std::array<int, 3>{x, y, (x * y) % 256};
  }, "jpeg"));
  std::string path = tmp_path("cut.jpg");
  ASSERT_TRUE(g_file_set_contents(path.c_str(), whole.data(), static_cast<gssize>(whole.size() * 2 / 3), nullptr));
  load(path);
  EXPECT_STREQ(get_current_filename(), path.c_str());
  EXPECT_EQ(std::string(appbar_text()),
            "Loaded: " + path + " (WARNING: the picture data ends early; the missing part is grey)");
  EXPECT_TRUE(shown_boxes.empty());
}

TEST_F(Window, SmallBandsAreCancelledOnRelease) {
  load(solid_picture("band.png", 200, 120, 90, 90, 90));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  struct Case {
    int dx, dy;
    bool cancelled;
  } cases[] = {{0, 0, true}, {19, 19, true}, {-19, 19, true}, {19, -19, true},
               {20, 0, false}, {0, -20, false}, {40, 30, false}};
  for (const Case &c : cases) {
    put_string_to_appbar("");
    band(ox + 60, oy + 50, ox + 60 + c.dx, oy + 50 + c.dy);
    EXPECT_EQ(mii()->area_active, c.cancelled ? 0 : 1) << c.dx << "," << c.dy;
    if (c.cancelled) {
      EXPECT_STREQ(appbar_text(), "Area: CANCEL") << c.dx << "," << c.dy;
    }
  }
  // A 20 x 0 band stays but selects nothing, so operations act on the whole picture.
  band(ox + 60, oy + 50, ox + 80, oy + 50);
  EXPECT_EQ(mii()->area_active, 1);
  Area a{};
  EXPECT_FALSE(clip(&a));
}

TEST_F(Window, BandsInAnyDirectionSelectTheSameArea) {
  load(solid_picture("dir.png", 200, 120, 90, 90, 90));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  Area usual{}, backwards{}, upwards{};
  band(ox + 10, oy + 20, ox + 70, oy + 90);
  ASSERT_TRUE(clip(&usual));
  EXPECT_EQ(usual, (Area{10, 20, 60, 70}));
  EXPECT_STREQ(appbar_text(), "Area: (10, 20)-(60 x 70)");
  band(ox + 70, oy + 90, ox + 10, oy + 20);
  ASSERT_TRUE(clip(&backwards));
  band(ox + 10, oy + 90, ox + 70, oy + 20);
  ASSERT_TRUE(clip(&upwards));
  EXPECT_EQ(backwards, usual);
  EXPECT_EQ(upwards, usual);
  // A band reaching past the picture is cut at its edge.
  Area cut{};
  band(ox + 150, oy + 100, ox + 260, oy + 160);
  ASSERT_TRUE(clip(&cut));
  EXPECT_EQ(cut, (Area{150, 100, 50, 20}));
}

TEST_F(Window, ABandOutsideThePictureSelectsAndDrawsNothing) {
  load(solid_picture("outside.png", 200, 120, 90, 90, 90));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  Painted before;
  band(ox - 60, oy - 50, ox - 5, oy - 5);
  Area a{};
  EXPECT_EQ(mii()->area_active, 1);
  EXPECT_FALSE(clip(&a));
  EXPECT_EQ(mii()->drawn_w, 0);
  Painted after;
  EXPECT_EQ(after.bytes(), before.bytes());
  // A band on the picture is drawn.
  band(ox + 10, oy + 10, ox + 60, oy + 60);
  Painted with_band;
  EXPECT_NE(with_band.bytes(), before.bytes());
}

TEST_F(Window, ABandAtHalfZoomSelectsTwiceItsSizeInThePicture) {
  load(solid_picture("zoom50.png", 400, 240, 90, 90, 90));
  zoom_to("50%");
  EXPECT_EQ(mii()->width, 200);
  EXPECT_EQ(mii()->height, 120);
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  band(ox, oy, ox + 100, oy + 60);
  Area a{};
  ASSERT_TRUE(clip(&a));
  EXPECT_EQ(a, (Area{0, 0, 200, 120}));
}

// The first bytes of a file, which tell its format.
std::string magic_of(const std::string &path, size_t n) { return file_bytes(path).substr(0, n); }

const char png_magic[] = "\x89PNG";
const char jpeg_magic[] = "\xff\xd8\xff";

// A 1 x 1 GIF: a format the image library reads but cannot write.
std::string one_pixel_gif(const std::string &name) {
  static const unsigned char gif[] = {
      'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, '!', 0xf9, 4, 1, 0, 0, 0,
      0, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  std::string path = tmp_path(name);
  EXPECT_TRUE(g_file_set_contents(path.c_str(), reinterpret_cast<const char *>(gif), sizeof gif, nullptr));
  return path;
}

TEST_F(Window, SavingAtAnyZoomWritesTheFullSizePicture) {
  std::string path = write_picture("half.png", 400, 240, [](int x, int y) {
    return std::array<int, 3>{x % 256, y, (x + y) % 256};
  });
  for (const char *zoom : {"50%", "25%", "150%"}) {
    load(path);
    view_zoom(nullptr, zoom);
    std::string out = tmp_path("half-out.png");
    mii()->modified = 1;
    ASSERT_TRUE(save_current_image_as(out.c_str())) << zoom;
    GdkPixbuf *saved = gdk_pixbuf_new_from_file(out.c_str(), nullptr);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(saved), 400) << zoom;
    EXPECT_EQ(gdk_pixbuf_get_height(saved), 240) << zoom;
    EXPECT_EQ(pixel(saved, 399, 239), pixel(get_pbuf(), 399, 239)) << zoom;
    g_object_unref(saved);
    EXPECT_STREQ(get_current_filename(), out.c_str());
    EXPECT_EQ(mii()->modified, 0);
    EXPECT_EQ(std::string(appbar_text()), "Saved: " + out);
  }
  // Save over the file at a zoom likewise.
  load(path);
  zoom_to("50%");
  ASSERT_TRUE(tinto_save());
  GdkPixbuf *saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(saved), 400);
  g_object_unref(saved);
}

std::string save_as_answer;
bool save_as_by_answer() { return save_current_image_as(save_as_answer.c_str()); }

TEST_F(Window, SaveAsTakesTheFormatFromTheChosenName) {
  std::string png = solid_picture("format.png", 30, 20, 40, 80, 120);
  struct Case {
    std::string loaded, name, magic;
  } cases[] = {
      {png, "format-out.jpg", jpeg_magic},
      {png, "format-out.JPEG", jpeg_magic},
      {png, "format-out.bmp", "BM"},
      {png, "format-out.png", png_magic},
      {png, "format-out.unknown", png_magic},  // no writable format: the loaded one
      {one_pixel_gif("format.gif"), "format-out.gif", png_magic},  // unwritable loaded format: PNG
      {one_pixel_gif("format.gif"), "format-out.jpg", jpeg_magic},
  };
  for (const Case &c : cases) {
    load(c.loaded);
    std::string out = tmp_path(c.name);
    g_unlink(out.c_str());
    ASSERT_TRUE(save_current_image_as(out.c_str())) << c.name;
    EXPECT_EQ(magic_of(out, c.magic.size()), c.magic) << c.name;
    GdkPixbuf *back = gdk_pixbuf_new_from_file(out.c_str(), nullptr);
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(gdk_pixbuf_get_width(back), gdk_pixbuf_get_width(get_pbuf()));
    g_object_unref(back);
    // Save afterwards writes the same format over the same name.
    image_changed();
    std::string before = magic_of(out, c.magic.size());
    ASSERT_TRUE(tinto_save()) << c.name;
    EXPECT_EQ(magic_of(out, c.magic.size()), before) << c.name;
  }
  EXPECT_TRUE(shown_boxes.empty());
}

TEST_F(Window, SaveOnAPictureThatCannotBeWrittenInItsFormatAsksForAName) {
  std::string gif = one_pixel_gif("ask-name.gif");
  std::string before = file_bytes(gif);
  load(gif);
  image_changed();
  save_as_answer = tmp_path("ask-name-saved.gif");
  g_unlink(save_as_answer.c_str());
  tinto_set_save_as_hook(save_as_by_answer);
  EXPECT_TRUE(tinto_save());
  tinto_set_save_as_hook(nullptr);
  EXPECT_EQ(file_bytes(gif), before) << "the GIF itself is never overwritten with other bytes";
  EXPECT_EQ(magic_of(save_as_answer, 4), png_magic);
  EXPECT_STREQ(get_current_filename(), save_as_answer.c_str());
  EXPECT_EQ(mii()->modified, 0);
}

TEST_F(Window, RevertWithUnsavedChangesAsksFirst) {
  std::string path = solid_picture("revert.png", 20, 10, 50, 50, 50);
  load(path);
  revert_image();
  EXPECT_TRUE(shown_boxes.empty()) << "nothing to ask without changes";

  filter_exec(nullptr, "Reverse");
  GdkPixbuf *changed = get_pbuf();
  next_answer = UNSAVED_CANCEL;
  key(GDK_KEY_BackSpace);
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].kind, DialogKind::Revert);
  EXPECT_EQ(shown_boxes[0].text, "The image has unsaved changes:\n" + path + "\n\nRevert to the saved file and lose them?");
  EXPECT_EQ(get_pbuf(), changed) << "Cancel keeps the changes";
  EXPECT_EQ(mii()->modified, 1);
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{205, 205, 205}));

  next_answer = 1;  // Revert
  on_revert1_activate(nullptr, nullptr);
  EXPECT_EQ(shown_boxes.size(), 2u);
  EXPECT_EQ(mii()->modified, 0);
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{50, 50, 50}));
}

TEST_F(Window, JpegIsSavedAtQuality85) {
  std::string in = write_picture("photo.jpg", 64, 48, [](int x, int y) {
    return std::array<int, 3>{x * 4, y * 5, (x * y) % 256};
  }, "jpeg");
  load(in);
  std::string out = tmp_path("photo-out.jpg");
  ASSERT_TRUE(save_current_image_as(out.c_str()));
  auto encoded = [](const char *quality) {
    gchar *buf = nullptr;
    gsize len = 0;
    gdk_pixbuf_save_to_buffer(get_pbuf(), &buf, &len, "jpeg", nullptr, "quality", quality, nullptr);
    std::string s(buf, len);
    g_free(buf);
    return s;
  };
  EXPECT_EQ(file_bytes(out), encoded("85"));
  EXPECT_NE(file_bytes(out), encoded("75"));
}

TEST_F(Window, SaveFailuresAreReportedAndChangeNothing) {
  std::string path = solid_picture("fail.png", 30, 20, 5, 5, 5);
  load(path);
  image_changed();
  EXPECT_FALSE(save_current_image_as("/nonexistent-dir/out.png"));
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].text, "Image save FAILED: /nonexistent-dir/out.png");
  EXPECT_STREQ(get_current_filename(), path.c_str());
  EXPECT_EQ(mii()->modified, 1);

  // Over a file in a format the image library reads but cannot write.
  std::string gif_path = one_pixel_gif("one.gif");
  load(gif_path);
  ASSERT_STREQ(get_current_filename(), gif_path.c_str());
  shown_boxes.clear();
  EXPECT_FALSE(save_current_image_as("OVERWRITE"));
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].text, "Image can't be saved: OVERWRITE");
}

TEST_F(Window, SaveAsRefusesAnExistingFile) {
  load(solid_picture("saveas.png", 30, 20, 5, 5, 5));
  std::string existing = solid_picture("exists.png", 4, 4, 0, 0, 0);
  std::string old_bytes = file_bytes(existing);
  EXPECT_FALSE(save_as_chosen(nullptr, existing.c_str())) << "the selector stays open";
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].text, "File exists!");
  EXPECT_EQ(file_bytes(existing), old_bytes);
  std::string fresh = tmp_path("saveas-new.png");
  g_unlink(fresh.c_str());
  EXPECT_TRUE(save_as_chosen(nullptr, fresh.c_str()));
  EXPECT_TRUE(g_file_test(fresh.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_STREQ(get_current_filename(), fresh.c_str());
}

TEST_F(Window, ANewFileAfterZoomingShowsAtFullSize) {
  load(solid_picture("first.png", 100, 60, 1, 1, 1));
  view_zoom(nullptr, "200%");
  EXPECT_EQ(mii()->width, 200);
  load(solid_picture("second.png", 80, 50, 2, 2, 2));
  EXPECT_EQ(mii()->zoom, 1.0);
  EXPECT_EQ(mii()->width, 80);
  EXPECT_EQ(mii()->height, 50);
}

TEST_F(Window, AFilterOnABandChangesOnlyThatAreaAndKeepsTheZoom) {
  load(solid_picture("area.png", 200, 120, 10, 20, 30));
  zoom_to("90%");
  ASSERT_EQ(mii()->width, 180);
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  band(ox + 9, oy + 9, ox + 54, oy + 36);
  Area a{};
  ASSERT_TRUE(clip(&a));
  ASSERT_EQ(a, (Area{10, 10, 50, 30}));
  filter_exec(nullptr, "Reverse");
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 200; x += 3) {
      bool in = x >= 10 && x < 60 && y >= 10 && y < 40;
      ASSERT_EQ(pixel(get_pbuf(), x, y), (in ? std::array<int, 3>{245, 235, 225} : std::array<int, 3>{10, 20, 30}))
          << x << "," << y;
    }
  EXPECT_FLOAT_EQ(mii()->zoom, 0.9f);
  EXPECT_EQ(mii()->width, 180);
  {
    settle();
    Painted shown;  // the screen shows the result, not the picture from before
    EXPECT_EQ(shown.red(mii()->offset_x + 30, mii()->offset_y + 20), 245);
    EXPECT_EQ(shown.red(mii()->offset_x + 100, mii()->offset_y + 80), 10);
  }
  EXPECT_EQ(mii()->area_active, 1) << "the band stays";
  EXPECT_STREQ(appbar_text(), "Reverse: DONE");
  EXPECT_EQ(mii()->modified, 1);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(app))).rfind("** ", 0), 0u);
  EXPECT_EQ(mii()->busy, 0);
  EXPECT_TRUE(sensitive("filter"));
  EXPECT_EQ(current_cursor_type(), GDK_TOP_LEFT_ARROW);
}

// After a filter at 100% the screen shows the result, whether the view was the
// picture itself (as after loading: it is changed in place and not copied) or a copy
// made by choosing 100%; at another zoom the view is rebuilt at that zoom. The band
// stays drawn.
TEST_F(Window, AFilterShowsItsResultAtTheZoomItStartedAt) {
  struct Case {
    const char *zoom;  // chosen before the filter, or none
    float factor;
    bool view_is_picture;
  } cases[] = {{nullptr, 1.0f, true}, {"100%", 1.0f, false}, {"50%", 0.5f, false}};
  for (const Case &c : cases) {
    load(solid_picture("zoomed.png", 200, 120, 10, 20, 30));
    if (c.zoom) zoom_to(c.zoom);
    settle();
    const int ox = mii()->offset_x, oy = mii()->offset_y;
    band(ox + 2, oy + 2, ox + 40, oy + 30);
    filter_exec(nullptr, "Reverse");
    const char *label = c.zoom ? c.zoom : "as loaded";
    EXPECT_FLOAT_EQ(mii()->zoom, c.factor) << label;
    EXPECT_EQ(mii()->view_pbuf == mii()->pbuf, c.view_is_picture) << label;
    EXPECT_EQ(pixel(mii()->view_pbuf, 1, 1)[0], 10) << label << ": outside the band";
    EXPECT_EQ(pixel(mii()->view_pbuf, 20, 20)[0], 245) << label << ": inside the band";
    settle();
    Painted shown;
    EXPECT_EQ(shown.red(mii()->offset_x + 20, mii()->offset_y + 20), 245) << label;
    EXPECT_EQ(shown.red(mii()->offset_x + mii()->width - 3, mii()->offset_y + mii()->height - 3), 10) << label;
    EXPECT_EQ(mii()->area_active, 1) << label;
    EXPECT_EQ(mii()->drawn_w, mii()->area_w) << label << ": the band is drawn as selected";
  }
}

// A picture larger than the screen fills the window's part on the screen with its
// pixels, also when a new picture changes the window's size (only that part is
// painted then).
TEST_F(Window, APictureLargerThanTheScreenIsPaintedWhereTheScreenShowsIt) {
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  const struct {
    int w, h, red;
  } pictures[] = {{sw + 300, sh + 200, 40}, {sh + 200, sw + 300, 200}};
  for (const auto &p : pictures) {
    load(solid_picture("large.png", p.w, p.h, p.red, 90, 160));
    settle();
    GdkWindow *area = gtk_widget_get_window(drawing_area);
    auto red_on_screen = [&](int x, int y) {
      GdkPixbuf *one = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
      const int red = one ? pixel(one, 0, 0)[0] : -1;
      if (one) g_object_unref(one);
      return red;
    };
    int ox = 0, oy = 0;
    // The area's place on the screen, with the offsets of the picture inside it.
    auto place = [&] {
      gdk_window_get_origin(area, &ox, &oy);
      if (!gtk_widget_get_has_window(drawing_area)) {
        GtkAllocation a;
        gtk_widget_get_allocation(drawing_area, &a);
        ox += a.x;
        oy += a.y;
      }
      ox += MAX(mii()->offset_x, 0);
      oy += MAX(mii()->offset_y, 0);
    };
    const bool painted = suite_test::iterate_until([&] {
      place();
      const int x0 = MAX(ox, 0) + 2, y0 = MAX(oy, 0) + 2;
      const int x1 = MIN(sw, ox + p.w) - 3, y1 = MIN(sh, oy + p.h) - 3;
      return red_on_screen(x0, y0) == p.red && red_on_screen(x1, y1) == p.red && red_on_screen(x1, y0) == p.red &&
             red_on_screen(x0, y1) == p.red;
    }, 3000);
    EXPECT_TRUE(painted) << p.w << " x " << p.h << " at " << ox << "," << oy;
  }
}

// A mirror or half turn made in the picture's own pixels leaves the same picture
// installed: the window must still have the picture's part drawn again, and draw the
// changed picture there.
TEST_F(Window, AMirrorOrTurnMadeInThePicturesOwnPixelsIsDrawnAgain) {
  // Red 200 in the top left quarter, 40 elsewhere.
  const std::string path = write_picture("mirror.png", 160, 120, [](int x, int y) {
    return std::array<int, 3>{x < 80 && y < 60 ? 200 : 40, 90, 160};
  });
  const struct {
    const char *name;
    int red_left_top, red_right_top, red_left_bottom, red_right_bottom;
  } cases[] = {{"Flip Horizontal", 40, 200, 40, 40},
               {"Flip Vertical", 40, 40, 200, 40},
               {"Rotate 180deg.", 40, 40, 40, 200}};
  for (const auto &c : cases) {
    load(path);
    GdkPixbuf *before = get_pbuf();
    cairo_region_t *queued = queued_by([&] { process_exec(nullptr, c.name); });
    ASSERT_EQ(get_pbuf(), before) << c.name << ": changed in its own pixels";
    GtkAllocation a{};
    if (!gtk_widget_get_has_window(drawing_area)) gtk_widget_get_allocation(drawing_area, &a);
    const cairo_rectangle_int_t picture = {a.x + mii()->offset_x, a.y + mii()->offset_y, mii()->width, mii()->height};
    EXPECT_EQ(cairo_region_contains_rectangle(queued, &picture), CAIRO_REGION_OVERLAP_IN)
        << c.name << ": the picture is to be drawn again";
    cairo_region_destroy(queued);
    settle();
    Painted shown;
    const int ox = mii()->offset_x, oy = mii()->offset_y;
    EXPECT_EQ(shown.red(ox + 20, oy + 20), c.red_left_top) << c.name;
    EXPECT_EQ(shown.red(ox + 140, oy + 20), c.red_right_top) << c.name;
    EXPECT_EQ(shown.red(ox + 20, oy + 100), c.red_left_bottom) << c.name;
    EXPECT_EQ(shown.red(ox + 140, oy + 100), c.red_right_bottom) << c.name;
  }
}

// A resize or quarter turn replaces the picture without the main loop turning while
// it runs: the new picture must still reach the screen, and the menus, the cursor and
// the status bar end as after any operation.
TEST_F(Window, AReplacedPictureReachesTheScreenAndLeavesTheMenusUsable) {
  // Red 200 in the top left quarter, 40 elsewhere.
  const std::string path = write_picture("replaced.png", 160, 120, [](int x, int y) {
    return std::array<int, 3>{x < 80 && y < 60 ? 200 : 40, 90, 160};
  });
  GdkWindow *root = gdk_get_default_root_window();
  auto red_on_screen = [&](int x, int y) {
    GdkPixbuf *one = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
    const int red = one ? pixel(one, 0, 0)[0] : -1;
    if (one) g_object_unref(one);
    return red;
  };
  const struct {
    const char *name;
    int w, h;
    int red_x, red_y, other_x, other_y;  // a point of the red quarter, one outside it
  } cases[] = {{"Rotate 90deg.", 120, 160, 100, 20, 20, 20},
               {"Rotate 270deg.", 120, 160, 20, 140, 100, 20},
               {"Resize 50%", 80, 60, 10, 10, 70, 50}};
  for (const auto &c : cases) {
    load(path);
    process_exec(nullptr, c.name);
    ASSERT_EQ(gdk_pixbuf_get_width(get_pbuf()), c.w) << c.name;
    ASSERT_EQ(gdk_pixbuf_get_height(get_pbuf()), c.h) << c.name;
    settle();
    const bool shown = suite_test::iterate_until([&] {
      int ox = 0, oy = 0;
      gdk_window_get_origin(gtk_widget_get_window(drawing_area), &ox, &oy);
      if (!gtk_widget_get_has_window(drawing_area)) {
        GtkAllocation a;
        gtk_widget_get_allocation(drawing_area, &a);
        ox += a.x;
        oy += a.y;
      }
      ox += mii()->offset_x;
      oy += mii()->offset_y;
      return red_on_screen(ox + c.red_x, oy + c.red_y) == 200 && red_on_screen(ox + c.other_x, oy + c.other_y) == 40;
    }, 3000);
    EXPECT_TRUE(shown) << c.name;
    EXPECT_STREQ(appbar_text(), (std::string(c.name) + ": DONE").c_str());
    EXPECT_TRUE(sensitive("process")) << c.name;
    EXPECT_TRUE(sensitive("filter")) << c.name;
    EXPECT_EQ(current_cursor_type(), GDK_TOP_LEFT_ARROW) << c.name;
    EXPECT_EQ(mii()->busy, 0) << c.name;
    EXPECT_EQ(mii()->modified, 1) << c.name;
  }
}

TEST_F(Window, AWindowMovedPartlyOffTheScreenIsPaintedWhereTheScreenNowShowsIt) {
  // The window's place on the screen is kept between drawings: a move must renew it.
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  load(solid_picture("moved.png", sw + 100, sh + 100, 220, 30, 30));
  settle();
  int x0 = 0, y0 = 0;
  gtk_window_get_position(GTK_WINDOW(app), &x0, &y0);
  auto red_at = [&](int x, int y) {
    GdkPixbuf *one = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
    const int red = one ? pixel(one, 0, 0)[0] : -1;
    if (one) g_object_unref(one);
    return red;
  };
  for (const auto &to : {std::array<int, 2>{-80, -60}, std::array<int, 2>{-30, -90}}) {
    gtk_window_move(GTK_WINDOW(app), to[0], to[1]);
    // Every corner of the screen shows the picture once the window has moved there.
    const bool painted = suite_test::iterate_until([&] {
      return red_at(2, 2) == 220 && red_at(sw - 3, 2) == 220 && red_at(2, sh - 3) == 220 &&
             red_at(sw - 3, sh - 3) == 220;
    }, 3000);
    EXPECT_TRUE(painted) << "window moved to " << to[0] << "," << to[1];
    // A filter's result is drawn in the new place too.
    filter_exec(nullptr, "Reverse");
    EXPECT_TRUE(suite_test::iterate_until([&] { return red_at(2, 2) == 35 && red_at(sw - 3, sh - 3) == 35; }, 3000))
        << "after a filter at " << to[0] << "," << to[1];
    filter_exec(nullptr, "Reverse");
  }
  gtk_window_move(GTK_WINDOW(app), x0, y0);
  suite_test::drain_events();
}

TEST_F(Window, AWindowMovedInsideAWindowManagersFrameIsPaintedWhereTheScreenNowShowsIt) {
  // A reparenting window manager moves its frame, not the window: the X server reports
  // the part of the window that came onto the screen at once, and the manager's
  // notice of the window's new place comes only after that report.
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  load(solid_picture("framed.png", sw + 100, sh + 100, 220, 30, 30));
  settle();
  Display *dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  GdkWindow *top = gtk_widget_get_window(app);
  const ::Window client = GDK_WINDOW_XID(top);
  int x0 = 0, y0 = 0;
  gdk_window_get_origin(top, &x0, &y0);
  const int w = gdk_window_get_width(top), h = gdk_window_get_height(top);
  const ::Window frame = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), x0, y0, w, h, 0, 0, 0);
  XMapWindow(dpy, frame);
  XReparentWindow(dpy, client, frame, 0, 0);
  XSync(dpy, False);
  auto red_at = [&](int x, int y) {
    GdkPixbuf *one = gdk_pixbuf_get_from_window(root, x, y, 1, 1);
    const int red = one ? pixel(one, 0, 0)[0] : -1;
    if (one) g_object_unref(one);
    return red;
  };
  auto corners_red = [&] {
    return red_at(2, 2) == 220 && red_at(sw - 3, 2) == 220 && red_at(2, sh - 3) == 220 && red_at(sw - 3, sh - 3) == 220;
  };
  ASSERT_TRUE(suite_test::iterate_until([&] { return gdk_window_is_viewable(top); }, 3000)) << "shown in the frame";
  suite_test::drain_events();
  for (const auto &to : {std::array<int, 2>{-80, -60}, std::array<int, 2>{-20, -90}}) {
    XMoveWindow(dpy, frame, to[0], to[1]);
    XEvent notice{};
    notice.xconfigure.type = ConfigureNotify;
    notice.xconfigure.display = dpy;
    notice.xconfigure.event = client;
    notice.xconfigure.window = client;
    notice.xconfigure.x = to[0];
    notice.xconfigure.y = to[1];
    notice.xconfigure.width = w;
    notice.xconfigure.height = h;
    notice.xconfigure.above = None;
    XSendEvent(dpy, client, False, StructureNotifyMask, &notice);
    XFlush(dpy);
    EXPECT_TRUE(suite_test::iterate_until(corners_red, 3000)) << "frame moved to " << to[0] << "," << to[1];
  }
  XReparentWindow(dpy, client, DefaultRootWindow(dpy), x0, y0);
  XDestroyWindow(dpy, frame);
  XSync(dpy, False);
  suite_test::iterate_until([&] { return gdk_window_is_viewable(top); }, 3000);
  suite_test::drain_events();
}

TEST_F(Window, AnUnknownFilterFailsCleanly) {
  load(solid_picture("unknown.png", 60, 40, 10, 20, 30));
  view_zoom(nullptr, "50%");
  filter_exec(nullptr, "No Such Filter");
  EXPECT_STREQ(appbar_text(), "No Such Filter: FAILED(Internal error)");
  EXPECT_EQ(mii()->busy, 0);
  EXPECT_EQ(mii()->zoom, 1.0) << "the view stays at 100%";
  EXPECT_EQ(mii()->modified, 0);
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_TRUE(sensitive("filter"));
}

TEST_F(Window, ABusyWorkbenchIgnoresASecondFilter) {
  load(solid_picture("busy.png", 20, 20, 10, 20, 30));
  mii()->busy = 1;
  filter_exec(nullptr, "Reverse");
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(mii()->busy, 1);
  mii()->busy = 0;
}

TEST_F(Window, CropWithTheMiddleButtonKeepsTheArea) {
  load(write_picture("crop.png", 100, 80, [](int x, int y) { return std::array<int, 3>{x, y, 0}; }));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  band(ox + 20, oy + 10, ox + 70, oy + 50);
  press(ox + 30, oy + 30, 2);
  ASSERT_EQ(gdk_pixbuf_get_width(get_pbuf()), 50);
  ASSERT_EQ(gdk_pixbuf_get_height(get_pbuf()), 40);
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{20, 10, 0}));
  EXPECT_EQ(mii()->modified, 1);
  EXPECT_EQ(mii()->area_active, 0);
  EXPECT_EQ(mii()->zoom, 1.0);
}

TEST_F(Window, DroppedUriListsLoadTheFirstLocalFile) {
  struct Case {
    const char *list;
    const char *file;
  } cases[] = {
      {"http://example.com/a.png\r\nfile:///tmp/b.png\r\nfile:///tmp/c.png\r\n", "/tmp/b.png"},
      {"file:///tmp/with%20space.png\r\n", "/tmp/with space.png"},
      {"file:///tmp/caf%C3%A9.png\r\n", "/tmp/caf\xc3\xa9.png"},
      {"# a comment\r\nfile:///tmp/d.png\r\n", "/tmp/d.png"},
      {"http://example.com/a.png\r\nftp://example.com/b.png\r\n", ""},
      {"", ""},
  };
  for (const Case &c : cases) EXPECT_EQ(dropped_file_name(c.list), c.file) << c.list;

  // A name with a space and a non-ASCII letter loads through the drop path.
  std::string path = solid_picture("my caf\xc3\xa9 pic.png", 12, 10, 3, 3, 3);
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string list = std::string("http://example.com/x.png\r\n") + uri + "\r\n";
  g_free(uri);
  std::string file = dropped_file_name(list.c_str());
  ASSERT_EQ(file, path);
  display_image_file(file.c_str());
  EXPECT_TRUE(shown_boxes.empty());
  EXPECT_STREQ(get_current_filename(), path.c_str());
}

TEST_F(Window, PageDownScrollsWithWrapAroundUntilThePointerLeaves) {
  load(write_picture("rows.png", 60, 150, [](int, int y) { return std::array<int, 3>{y, 0, 0}; }));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  for (int i = 0; i < 5; i++) key(GDK_KEY_Page_Down);
  EXPECT_EQ(mii()->scroll_y, 100);
  EXPECT_EQ(mii()->scroll_x, 0);
  {
    Painted p;
    EXPECT_EQ(p.red(ox + 5, oy), 100);       // row 100 at the top
    EXPECT_EQ(p.red(ox + 5, oy + 49), 149);  // the last row
    EXPECT_EQ(p.red(ox + 5, oy + 50), 0);    // then row 0 again
    EXPECT_EQ(p.red(ox + 5, oy + 149), 99);
  }
  key(GDK_KEY_Page_Up);
  EXPECT_EQ(mii()->scroll_y, 80);
  key(GDK_KEY_Page_Down, GDK_SHIFT_MASK);
  EXPECT_EQ(mii()->scroll_x, 20);
  EXPECT_EQ(mii()->scroll_y, 80);
  leave();
  EXPECT_EQ(mii()->scroll_x, 0);
  EXPECT_EQ(mii()->scroll_y, 0);
  Painted p;
  EXPECT_EQ(p.red(ox + 5, oy), 0);
  EXPECT_EQ(p.red(ox + 5, oy + 149), 149);
}

TEST_F(Window, CtrlDragsThePictureAndLeavingPutsItBack) {
  load(solid_picture("drag.png", 40, 30, 200, 0, 0));
  key(GDK_KEY_Control_L);
  EXPECT_EQ(current_cursor_type(), GDK_FLEUR);
  key(GDK_KEY_Control_L, 0, false);
  EXPECT_EQ(current_cursor_type(), GDK_TOP_LEFT_ARROW);
  press(10, 10, 1, GDK_CONTROL_MASK);
  EXPECT_EQ(mii()->drifting, 1);
  EXPECT_EQ(mii()->area_active, 0) << "dragging does not select";
  motion(20, 15);
  release(30, 25, 1, GDK_CONTROL_MASK);
  EXPECT_EQ(mii()->drifting, 0);
  EXPECT_EQ(mii()->drift_x, -20);
  EXPECT_EQ(mii()->drift_y, -15);
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  {
    Painted p;
    EXPECT_EQ(p.red(ox + 20 + 1, oy + 15 + 1), 200) << "drawn displaced by the drag";
  }
  leave();
  EXPECT_EQ(mii()->drift_x, 0);
  EXPECT_EQ(mii()->drift_y, 0);
  Painted p;
  EXPECT_EQ(p.red(ox + 1, oy + 1), 200);
}

TEST_F(Window, ImageInformationOfAGreyPictureHasNoSpread) {
  std::string path = solid_picture("grey.png", 16, 8, 128, 128, 128);
  load(path);
  on_image_information_activate(nullptr, nullptr);
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].kind, DialogKind::Message);
  EXPECT_EQ(shown_boxes[0].text, "Image Information\n filename: " + path +
                                     "\n (W x H): (16 x 8)\n format: png\n description: PNG\n writable: 1\n\n"
                                     "Level average: 128.0 (SD: 0.0)");
  // (0, 0, 90) spreads 30, 30 and 60 around its grey 30: sqrt(5400 / 6) = 30.
  load(write_picture("spread.png", 2, 1, [](int x, int) {
    return x ? std::array<int, 3>{0, 0, 0} : std::array<int, 3>{0, 0, 90};
  }));
  EXPECT_NE(image_information_text().find("Level average: 15.0 (SD: 30.0)"), std::string::npos)
      << image_information_text();
}

TEST_F(Window, QuittingWithUnsavedChangesAsksFirst) {
  std::string path = solid_picture("quit.png", 10, 10, 50, 50, 50);
  load(path);
  EXPECT_TRUE(tinto_may_quit());
  EXPECT_TRUE(shown_boxes.empty()) << "nothing to ask without changes";

  filter_exec(nullptr, "Reverse");
  std::string before = file_bytes(path);
  next_answer = UNSAVED_CANCEL;
  EXPECT_FALSE(tinto_may_quit());
  ASSERT_EQ(shown_boxes.size(), 1u);
  EXPECT_EQ(shown_boxes[0].kind, DialogKind::UnsavedChanges);
  EXPECT_EQ(on_app_delete(app, nullptr, nullptr), TRUE) << "closing the window is refused too";
  EXPECT_EQ(shown_boxes.size(), 2u);
  EXPECT_EQ(file_bytes(path), before);

  next_answer = UNSAVED_DISCARD;
  EXPECT_TRUE(tinto_may_quit());
  EXPECT_EQ(file_bytes(path), before);

  next_answer = UNSAVED_SAVE;
  EXPECT_TRUE(tinto_may_quit());
  EXPECT_EQ(mii()->modified, 0);
  GdkPixbuf *saved = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(pixel(saved, 0, 0), (std::array<int, 3>{205, 205, 205}));
  g_object_unref(saved);
}

TEST_F(Window, NamesLongerThan255CharactersAreKept) {
  std::string dir = g_get_tmp_dir();
  for (int i = 0; i < 6; i++) {
    dir += "/" + std::string(50, static_cast<char>('a' + i));
    g_mkdir(dir.c_str(), 0700);
  }
  std::string path = dir + "/long.png";
  ASSERT_GT(path.size(), 255u);
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 3);
  gdk_pixbuf_fill(pb, 0x336699ff);
  ASSERT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(pb);
  load(path);
  EXPECT_EQ(std::string(get_current_filename()), path);
  image_changed();
  EXPECT_TRUE(save_current_image_as("OVERWRITE"));
  EXPECT_TRUE(shown_boxes.empty());
}

TEST_F(Window, ZoomTextsSetTheFactorAndTheSize) {
  load(solid_picture("zooms.png", 333, 111, 1, 1, 1));
  struct Case {
    const char *text;
    int w, h;
  } cases[] = {{"10%", 33, 11}, {"25%", 83, 27}, {"75%", 249, 83}, {"90%", 299, 99}, {"110%", 366, 122},
               {"125%", 416, 138}, {"150%", 499, 166}, {"200%", 666, 222}, {"100%", 333, 111}};
  for (const Case &c : cases) {
    view_zoom(nullptr, c.text);
    EXPECT_EQ(mii()->width, c.w) << c.text;
    EXPECT_EQ(mii()->height, c.h) << c.text;
    EXPECT_EQ(gdk_pixbuf_get_width(mii()->view_pbuf), c.w) << c.text;
  }
  EXPECT_NE(mii()->view_pbuf, mii()->pbuf) << "a new copy also at 100%";
}

}  // namespace

namespace {

// Walks the menu data and calls f(entry) for every item.
template <typename F>
void for_each_menu_item(const MenuSpec *menu, F f) {
  for (const MenuSpec *e = menu; e->kind != MenuKind::End; e++) {
    if (e->kind == MenuKind::Submenu) for_each_menu_item(e->submenu, f);
    if (e->kind == MenuKind::Item) f(*e);
  }
}

TEST(Menus, EveryOperationEntryNamesARegisteredOperationOfItsDispatcher) {
  const std::pair<const char *, Dispatcher> dispatchers[] = {
      {"filter_exec", Dispatcher::Filter}, {"arrange_exec", Dispatcher::Arrange},
      {"process_exec", Dispatcher::Process}, {"sort_exec", Dispatcher::Sort},
      {"bat_exec", Dispatcher::Cocktail}};
  std::vector<std::string> filter_names;
  int checked = 0;
  for_each_menu_item(tinto_menu_bar, [&](const MenuSpec &e) {
    for (const auto &d : dispatchers) {
      if (std::string(e.handler) != d.first) continue;
      const char *name = e.data ? e.data : e.label;
      EXPECT_NE(operation_find(d.second, name), nullptr) << e.label << " -> " << d.first << "(" << name << ")";
      if (d.second == Dispatcher::Filter) filter_names.push_back(name);
      checked++;
    }
  });
  EXPECT_GT(checked, 0);
  // Every tone filter has its menu entry.
  for (size_t i = 0; i < tone_operation_table.count; i++) {
    const char *name = tone_operation_table.entries[i].name;
    EXPECT_NE(std::find(filter_names.begin(), filter_names.end(), name), filter_names.end()) << name;
  }
}

TEST_F(Window, MenuEntriesAndAcceleratorsRunTheirCommands) {
  load(solid_picture("menu.png", 40, 30, 10, 20, 30));
  // "Enhanced B/W" is the label; the operation it passes is "Enhanced Black/White".
  gtk_menu_item_activate(GTK_MENU_ITEM(menu_item_by_label("Enhanced B/W")));
  EXPECT_STREQ(appbar_text(), "Enhanced Black/White: DONE");
  EXPECT_EQ(pixel(get_pbuf(), 20, 15), (std::array<int, 3>{0, 0, 0}));
  gtk_menu_item_activate(GTK_MENU_ITEM(menu_item_by_label("Reverse")));
  EXPECT_EQ(pixel(get_pbuf(), 20, 15), (std::array<int, 3>{255, 255, 255}));
  // Keys 2 and 1 zoom to 50% and back without modifiers.
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(app), GDK_KEY_2, static_cast<GdkModifierType>(0)));
  EXPECT_FLOAT_EQ(mii()->zoom, 0.5f);
  EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(app), GDK_KEY_1, static_cast<GdkModifierType>(0)));
  EXPECT_FLOAT_EQ(mii()->zoom, 1.0f);
}

}  // namespace

namespace {

// A menu as text: labels separated by "|", "-" for a separator, "label=name" where
// the entry passes another operation name than its label, "label^accel" with an
// accelerator.
std::string menu_text(const MenuSpec *menu) {
  std::string s;
  for (const MenuSpec *e = menu; e->kind != MenuKind::End; e++) {
    if (!s.empty()) s += "|";
    if (e->kind == MenuKind::Separator) {
      s += "-";
      continue;
    }
    s += e->label;
    if (e->data) s += std::string("=") + e->data;
    if (e->accel) s += std::string("^") + e->accel;
  }
  return s;
}

// The submenu with that label anywhere below `menu`, or null.
const MenuSpec *submenu_of(const MenuSpec *menu, const std::string &label) {
  for (const MenuSpec *e = menu; e->kind != MenuKind::End; e++) {
    if (e->kind != MenuKind::Submenu) continue;
    if (label == e->label) return e->submenu;
    if (const MenuSpec *found = submenu_of(e->submenu, label)) return found;
  }
  return nullptr;
}

TEST(Menus, TheTreeHasTheEntriesInTheirOrder) {
  EXPECT_EQ(menu_text(tinto_menu_bar), "_File|_View|Process|Filter|_Help");
  const struct {
    const char *submenu;
    const char *entries;
  } cases[] = {
      {"_View", "Shrink Wrap^<Control>e|Screen Height^<Control>f|-|Zoom|-|Sort"},
      {"Zoom", "100%^1|-|90%|75%|50%^2|25%|10%|-|110%|125%|150%|200%"},
      {"Process", "Resize|Rotate|Flip|-|Textize"},
      {"Filter", "Color|Level|Tone|Arrange|Auto|-|Special"},
      {"Color", "Reverse|-|Gray Scale|Sepia|Anti Sepia|-|Black/White|Enhanced B/W=Enhanced Black/White|-|Discolor"},
      {"Discolor", "Stella by Starlight|Autumn Leaves|-|Caricature|Pale|Monotonic|Nature|Mesh Auto=Mesh Auto-level|-|"
                   "Impulse|Infinity|Impressions|-|Black Expansion|White Expansion"},
      {"Level", "Brightness-On|Contrast-On|Contrast-Off|Brightness-Off|-|Sunshine|Super Nova|-|Power Function"},
      {"Power Function", "Pow-Brightness-On|Pow-Contrast-On|Pow-Contrast-Off|Pow-Brightness-Off"},
      {"_Help", "_About|Image Information"},
  };
  for (const auto &c : cases) {
    const MenuSpec *menu = submenu_of(tinto_menu_bar, c.submenu);
    ASSERT_NE(menu, nullptr) << c.submenu;
    EXPECT_EQ(menu_text(menu), c.entries) << c.submenu;
  }
  // File: the standard items, a separator before Quit.
  std::string file = menu_text(submenu_of(tinto_menu_bar, "_File"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '|'), 5) << file;
  EXPECT_NE(file.find("|-|_Quit"), std::string::npos) << file;
}

// A dropped URI list naming one file.
std::string uri_list_of(const std::string &path) {
  gchar *uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string list = std::string(uri) + "\r\n";
  g_free(uri);
  return list;
}

// Set from the middle of a running filter (its progress drawings run pending events).
struct DuringTheFilter {
  std::string other_file;
  int crop_x = 0, crop_y = 0;
  bool ran = false;
  std::vector<std::pair<std::string, bool>> sensitivity;
  GdkCursorType cursor = GDK_X_CURSOR;
  bool zoom_key_worked = true;
} during;

gboolean try_to_replace_the_picture(gpointer) {
  during.ran = true;
  for (const char *id : {"open", "save", "save_as", "revert", "zoom", "sort", "process", "filter", "image_info",
                         "shrink_wrap", "screen_height", "quit"})
    during.sensitivity.push_back({id, gtk_widget_get_sensitive(menu_widget(id)) != FALSE});
  during.cursor = current_cursor_type();
  during.zoom_key_worked = gtk_accel_groups_activate(G_OBJECT(app), GDK_KEY_2, static_cast<GdkModifierType>(0));
  key(GDK_KEY_BackSpace);                       // revert
  press(during.crop_x, during.crop_y, 2);       // crop to the band
  tinto_open_dropped(uri_list_of(during.other_file).c_str());  // a drop
  return G_SOURCE_REMOVE;
}

void on_meter(GObject *bar, GParamSpec *, gpointer) {
  if (!during.ran && gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(bar)) == 0.5)
    g_idle_add(try_to_replace_the_picture, nullptr);
}

// An operation that ends within a twentieth of a second shows no progress: the meter
// stays empty, the menus and the status bar show no running state before the result.
int meter_changes = 0;
std::vector<std::string> statuses_pushed;
TEST_F(Window, AShortOperationShowsOnlyItsResult) {
  load(solid_picture("short.png", 80, 60, 10, 20, 30));
  meter_changes = 0;
  statuses_pushed.clear();
  const gulong meter = g_signal_connect(progress_bar, "notify::fraction",
                                        G_CALLBACK(+[](GObject *, GParamSpec *, gpointer) { meter_changes++; }), nullptr);
  const gulong pushed = g_signal_connect(
      appbar, "text-pushed",
      G_CALLBACK(+[](GtkStatusbar *, guint, gchar *text, gpointer) { statuses_pushed.push_back(text); }), nullptr);
  // However slow the machine, the filter ends within the quiet time.
  const gint64 quiet = tinto_set_progress_quiet_time(60 * G_USEC_PER_SEC);
  filter_exec(nullptr, "Caricature");  // reports 0.5, 0.75 and 1.0 on the way
  tinto_set_progress_quiet_time(quiet);
  g_signal_handler_disconnect(progress_bar, meter);
  g_signal_handler_disconnect(appbar, pushed);
  EXPECT_EQ(meter_changes, 0);
  EXPECT_EQ(statuses_pushed, std::vector<std::string>{"Caricature: DONE"});
  EXPECT_TRUE(sensitive("filter"));
  EXPECT_NE(pixel(get_pbuf(), 5, 5), (std::array<int, 3>{10, 20, 30})) << "the filter ran";
}

TEST_F(Window, ARunningFilterKeepsItsPictureAndTheMenusInTheRunningState) {
  std::string path = solid_picture("running.png", 80, 60, 10, 20, 30);
  during.other_file = solid_picture("running-other.png", 30, 30, 200, 200, 200);
  load(path);
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  band(ox + 10, oy + 10, ox + 50, oy + 40);
  Area a{};
  ASSERT_TRUE(clip(&a));
  during.crop_x = ox + 20;
  during.crop_y = oy + 20;
  GdkPixbuf *before = get_pbuf();
  gulong handler = g_signal_connect(progress_bar, "notify::fraction", G_CALLBACK(on_meter), nullptr);
  // The small picture's filter shows its progress at once.
  const gint64 quiet = tinto_set_progress_quiet_time(0);
  filter_exec(nullptr, "Caricature");
  tinto_set_progress_quiet_time(quiet);
  g_signal_handler_disconnect(progress_bar, handler);
  ASSERT_TRUE(during.ran);

  const std::vector<std::pair<std::string, bool>> running = {
      {"open", false},    {"save", false},         {"save_as", false},
      {"revert", false},  {"zoom", false},         {"sort", false},
      {"process", false}, {"filter", false},       {"image_info", false},
      {"shrink_wrap", true}, {"screen_height", true}, {"quit", true}};
  EXPECT_EQ(during.sensitivity, running);
  EXPECT_EQ(during.cursor, GDK_WATCH);
  EXPECT_FALSE(during.zoom_key_worked) << "the zoom keys wait too";
  EXPECT_EQ(mii()->zoom, 1.0);

  // Neither the revert, the crop nor the drop replaced the picture under the filter.
  EXPECT_EQ(get_pbuf(), before);
  EXPECT_STREQ(get_current_filename(), path.c_str());
  ASSERT_EQ(gdk_pixbuf_get_width(get_pbuf()), 80);
  GdkPixbuf *want = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
  gdk_pixbuf_fill(want, 0x0a141eff);
  operation_find("Caricature")->apply(want, nullptr);
  EXPECT_EQ(pixel(get_pbuf(), a.x + 5, a.y + 5), pixel(want, 0, 0));
  g_object_unref(want);
  EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_STREQ(appbar_text(), "Caricature: DONE");
  for (const auto &s : running) EXPECT_TRUE(sensitive(s.first.c_str())) << s.first << " after the filter";
  EXPECT_EQ(current_cursor_type(), GDK_TOP_LEFT_ARROW);
  EXPECT_TRUE(shown_boxes.empty());
}

// What a filter cycle changes on the window while it runs.
struct WindowChanges {
  std::vector<std::string> texts;  // status texts pushed
  int menu_changes = 0;            // sensitivity changes of the menu bar's entries
};
void on_text_pushed(GtkStatusbar *, guint, gchar *text, gpointer changes) {
  static_cast<WindowChanges *>(changes)->texts.push_back(text);
}
void on_menu_state(GtkWidget *w, GtkStateFlags before, gpointer changes) {
  if (((gtk_widget_get_state_flags(w) ^ before) & GTK_STATE_FLAG_INSENSITIVE) != 0)
    static_cast<WindowChanges *>(changes)->menu_changes++;
}

TEST_F(Window, AFilterThatNeverTurnsTheLoopLeavesTheMenusAndStatusAloneAndEndsDone) {
  // Reverse reports no progress: the user cannot reach the menus while it runs.
  load(solid_picture("short.png", 80, 60, 10, 20, 30));
  WindowChanges changes;
  const gulong pushed = g_signal_connect(appbar, "text-pushed", G_CALLBACK(on_text_pushed), &changes);
  std::vector<std::pair<GtkWidget *, gulong>> watched;
  for (const char *id : {"open", "save", "process", "filter", "image_info"})
    watched.push_back({menu_widget(id), g_signal_connect(menu_widget(id), "state-flags-changed",
                                                         G_CALLBACK(on_menu_state), &changes)});
  set_cursor(GDK_TOP_LEFT_ARROW);
  filter_exec(nullptr, "Reverse");
  g_signal_handler_disconnect(appbar, pushed);
  for (auto &w : watched) g_signal_handler_disconnect(w.first, w.second);

  EXPECT_EQ(changes.texts, std::vector<std::string>{"Reverse: DONE"}) << "no busy state for a short filter";
  EXPECT_EQ(changes.menu_changes, 0);
  EXPECT_EQ(current_cursor_type(), GDK_TOP_LEFT_ARROW);
  EXPECT_TRUE(sensitive("filter"));
  EXPECT_EQ(mii()->busy, 0);
  EXPECT_EQ(pixel(get_pbuf(), 40, 30), (std::array<int, 3>{245, 235, 225}));
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(app))).rfind("** ", 0), 0u);
  // The result is drawn with the next frame.
  suite_test::drain_events();
  EXPECT_EQ(Painted().red(mii()->offset_x + 40, mii()->offset_y + 30), 245);
  EXPECT_STREQ(appbar_text(), "Reverse: DONE");
}

// Whether the drawing area has nothing left to draw; what it has is left in place.
bool nothing_to_draw() {
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  cairo_region_t *pending = gdk_window_get_update_area(win);
  if (!pending) return true;
  gdk_window_invalidate_region(win, pending, TRUE);
  cairo_region_destroy(pending);
  return false;
}

// A filter, and each filter of a cocktail, draws its result on a selected area only
// (the meter after a cocktail's step draws nothing of the picture again).
TEST_F(Window, AnOperationOnASelectedAreaRedrawsOnlyThatArea) {
  const struct {
    const char *name;
    void (*run)();
  } cases[] = {
      {"Reverse", [] { filter_exec(nullptr, "Reverse"); }},
      {"Becky", [] { bat_exec(nullptr, "Becky"); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    load(solid_picture("area-redraw.png", 200, 150, 100, 100, 100));
    const int ox = mii()->offset_x, oy = mii()->offset_y;
    band(ox + 40, oy + 30, ox + 120, oy + 90);
    Area a{};
    ASSERT_TRUE(clip(&a));
    ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000)) << "the band is drawn";
    cairo_region_t *queued = queued_by(c.run);
    ASSERT_FALSE(cairo_region_is_empty(queued)) << "the result is queued for drawing";
    cairo_rectangle_int_t e;
    cairo_region_get_extents(queued, &e);
    cairo_region_destroy(queued);
    // A pixel around the area for the selection band on its edge.
    EXPECT_GE(e.x, ox + a.x - 1);
    EXPECT_GE(e.y, oy + a.y - 1);
    EXPECT_LE(e.x + e.width, ox + a.x + a.w + 1);
    EXPECT_LE(e.y + e.height, oy + a.y + a.h + 1);
    EXPECT_EQ(std::string(appbar_text()), std::string(c.name) + ": DONE");
    EXPECT_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(progress_bar)), 0.0);
    suite_test::drain_events();
    Painted painted;
    const int changed = pixel(get_pbuf(), a.x + 5, a.y + 5)[0];
    EXPECT_NE(changed, 100) << "the area changed";
    EXPECT_EQ(painted.red(ox + a.x + 5, oy + a.y + 5), changed);
    EXPECT_EQ(painted.red(ox + 5, oy + 5), 100);
  }
}

// Once every frame is drawn, the w x h part of the screen at (x, y) of the drawing
// area, read back from the X server; null when nothing was left to draw in time.
GdkPixbuf *drawn_screen(int x, int y, int w, int h) {
  if (!suite_test::iterate_until(nothing_to_draw, 3000)) return nullptr;
  gdk_display_sync(gdk_display_get_default());
  int ax = 0, ay = 0;
  area_screen_origin(&ax, &ay);
  return gdk_pixbuf_get_from_window(gdk_get_default_root_window(), ax + x, ay + y, w, h);
}

// A drawing of the picture still queued when the result is painted straight onto the
// window (an operation's last progress report queues one) is not painted again by
// the next frame; the screen shows the result all the same.
TEST_F(Window, TheResultPaintedStraightTakesTheQueuedDrawingOfThePicture) {
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 5 + y) % 256, (x + 3 * y) % 256, 40}; };
  load(write_picture("queued-then-painted.png", 240, 160, colour));
  ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  tinto_view_shown();
  filter_exec(nullptr, "Reverse");
  GdkWindow *win = gtk_widget_get_window(drawing_area);
  cairo_region_t *pending = gdk_window_get_update_area(win);
  const cairo_rectangle_int_t place = {ox, oy, 240, 160};
  if (pending) {
    EXPECT_EQ(cairo_region_contains_rectangle(pending, &place), CAIRO_REGION_OVERLAP_OUT)
        << "nothing of the picture's place is left for the frame";
    gdk_window_invalidate_region(win, pending, TRUE);
    cairo_region_destroy(pending);
  }
  GdkPixbuf *screen = drawn_screen(ox, oy, 240, 160);
  ASSERT_NE(screen, nullptr);
  int wrong = 0;
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 240; x++) {
      const std::array<int, 3> c = colour(x, y);
      if (pixel(screen, x, y) != std::array<int, 3>{255 - c[0], 255 - c[1], 255 - c[2]}) wrong++;
    }
  EXPECT_EQ(wrong, 0) << "the screen shows the reversed picture";
  g_object_unref(screen);
}

// A cocktail's steps are progress: within a twentieth of a second of the last report
// shown, a step's result is left for the next frame instead of being painted straight,
// and the last step's always is. The screen ends showing the result either way.
int straight_paints = 0;
TEST_F(Window, ACocktailPaintsStraightOnlyTheStepsDueAndEndsShowingTheResult) {
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 5 + y) % 256, (x + 3 * y) % 256, (x * y) % 256}; };
  load(write_picture("cocktail-steps.png", 240, 160, colour));
  ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  straight_paints = 0;
  tinto_set_painted_now_hook([](const cairo_region_t *) { straight_paints++; });
  tinto_show_progress_report(0.1);  // the next report is due only a while later
  bat_exec(nullptr, "Becky");
  tinto_set_painted_now_hook(nullptr);
  EXPECT_GE(straight_paints, 1) << "the last step is painted straight";
  EXPECT_LT(straight_paints, 4) << "not every one of the four steps";
  EXPECT_STREQ(appbar_text(), "Becky: DONE");
  GdkPixbuf *screen = drawn_screen(ox, oy, 240, 160);
  ASSERT_NE(screen, nullptr);
  int wrong = 0, changed = 0;
  for (int y = 0; y < 160; y++)
    for (int x = 0; x < 240; x++) {
      if (pixel(screen, x, y) != pixel(get_pbuf(), x, y)) wrong++;
      if (pixel(get_pbuf(), x, y) != colour(x, y)) changed++;
    }
  EXPECT_EQ(wrong, 0) << "the screen shows the cocktail's result";
  EXPECT_GT(changed, 0);
  g_object_unref(screen);
}

// At any zoom, once the cocktail is done the screen shows the view of its result:
// each filter works at 100% and the zoom comes back after it.
TEST_F(Window, ACocktailEndsShowingItsResultAtEveryZoom) {
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 5 + y) % 256, (x + 3 * y) % 256, (x * y) % 256}; };
  for (const char *zoom : {"50%", "100%", "200%"}) {
    SCOPED_TRACE(zoom);
    load(write_picture("cocktail-zoom.png", 240, 160, colour));
    zoom_to(zoom);
    ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000));
    bat_exec(nullptr, "Becky");
    settle();
    const int w = mii()->width, h = mii()->height;
    ASSERT_EQ(gdk_pixbuf_get_width(mii()->view_pbuf), w);
    GdkPixbuf *screen = drawn_screen(mii()->offset_x, mii()->offset_y, w, h);
    ASSERT_NE(screen, nullptr);
    int wrong = 0, changed = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        if (pixel(screen, x, y) != pixel(mii()->view_pbuf, x, y)) wrong++;
    for (int y = 0; y < 160; y++)
      for (int x = 0; x < 240; x++)
        if (pixel(get_pbuf(), x, y) != colour(x, y)) changed++;
    EXPECT_EQ(wrong, 0) << "the screen shows the view of the cocktail's result";
    EXPECT_GT(changed, 0);
    EXPECT_STREQ(appbar_text(), "Becky: DONE");
    g_object_unref(screen);
  }
}

// The result of an operation is sent straight onto the window: the screen, read back
// from the X server, shows what a whole new drawing of the area shows, the selection
// band on the changed part's edge included.
TEST_F(Window, AFilterOnASelectedAreaShowsOnTheScreenAsAWholeDrawingShowsIt) {
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 7 + y) % 256, (x ^ y) & 255, (x * y) % 251}; };
  load(write_picture("area-screen.png", 301, 203, colour));
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  const int bx0 = ox + 31, by0 = oy + 22, bx1 = ox + 250, by1 = oy + 171;
  band(bx0, by0, bx1, by1);
  // The band's round corners are smoothed by whoever draws them: the X server on the
  // screen, cairo itself in the drawing compared with. They differ, however the
  // window draws.
  auto corner = [&](int x, int y) { return (x == bx0 || x == bx1) && (y == by0 || y == by1); };
  Area a{};
  ASSERT_TRUE(clip(&a));
  ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000)) << "the band is drawn";
  cairo_region_t *straight = painted_straight_by([] { filter_exec(nullptr, "Reverse"); });
  const cairo_rectangle_int_t area = {ox + a.x, oy + a.y, a.w, a.h};
  EXPECT_EQ(cairo_region_contains_rectangle(straight, &area), CAIRO_REGION_OVERLAP_IN)
      << "the area is painted straight onto the window, not left for a frame";
  cairo_region_destroy(straight);
  ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000));
  gdk_display_sync(gdk_display_get_default());

  Painted want;
  int ax = 0, ay = 0;
  area_screen_origin(&ax, &ay);
  const int w = gtk_widget_get_allocated_width(drawing_area), h = gtk_widget_get_allocated_height(drawing_area);
  GdkPixbuf *screen = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), ax, ay, w, h);
  ASSERT_NE(screen, nullptr);
  int wrong = 0, in_band = 0;
  std::string first;
  const unsigned char *d = cairo_image_surface_get_data(want.surface);
  const int stride = cairo_image_surface_get_stride(want.surface);
  // The area and a few pixels around it, where the band runs.
  for (int y = MAX(oy + a.y - 3, 0); y < MIN(oy + a.y + a.h + 3, h); y++)
    for (int x = MAX(ox + a.x - 3, 0); x < MIN(ox + a.x + a.w + 3, w); x++) {
      const guint32 p = reinterpret_cast<const guint32 *>(d + y * stride)[x];
      const std::array<int, 3> painted = {static_cast<int>(p >> 16 & 0xff), static_cast<int>(p >> 8 & 0xff),
                                          static_cast<int>(p & 0xff)};
      // Inside the area the band inverts the reversed pixel back; around it the
      // picture keeps its own colours, band or not.
      const bool in_area = x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
      if (in_area && painted == colour(x - ox, y - oy)) in_band++;
      if (corner(x, y)) continue;
      if (pixel(screen, x, y) != painted && wrong++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  EXPECT_EQ(wrong, 0) << "first at " << first;
  EXPECT_GT(in_band, 100) << "the band is part of what is compared";
  g_object_unref(screen);
}

TEST_F(Window, ABorderRedrawsOnlyItsEdgeBandAndTheScreenShowsTheNewPicture) {
  // Larger than the screen at 100%: there the bottom and right edges lie beyond it,
  // and scrolled by 150 pixels no edge shows at all. At 50% the whole picture shows;
  // at 200% every view pixel is filtered from picture pixels farther around it.
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  const int pw = MAX(1600, sw + 320), ph = MAX(1300, sh + 276);
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 7 + y) % 256, (x ^ y) & 255, (x * y) % 251}; };
  const std::string path = write_picture("border-band.png", pw, ph, colour);
  struct Case {
    const char *op, *zoom;
    int scroll;
  } cases[] = {
      {"Border Shade", "100%", 0}, {"Border Jagged-2", "100%", 0},  {"Border Shade", "50%", 0},
      {"Border Random-1", "50%", 0}, {"Border Wooden-1", "100%", 150}, {"Border Ripple-2", "200%", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.op) + " at " + c.zoom + " scrolled by " + std::to_string(c.scroll));
    load(path);
    if (std::string(c.zoom) != "100%") zoom_to(c.zoom);
    if (c.scroll) tinto_scroll_by(c.scroll, c.scroll);
    ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000)) << "the picture is drawn";
    cairo_region_t *pending = queued_by([&] { arrange_exec(nullptr, c.op); });

    // What waits to be drawn lies in the band along the edges, as deep as the
    // operation's parts reach in the view, with the filter's and the band's margin.
    const Operation *op = operation_find(Dispatcher::Arrange, c.op);
    ASSERT_TRUE(op && op->changed_parts);
    int depth = 0;
    for (const ImageArea &a : op->changed_parts(pw, ph)) depth = MAX(depth, MIN(a.width, a.height));
    const double z = static_cast<double>(mii()->width) / pw;
    const int d = static_cast<int>(std::ceil(depth * z)) + 7;
    const int x0 = mii()->offset_x, y0 = mii()->offset_y, x1 = x0 + mii()->width, y1 = y0 + mii()->height;
    if (c.scroll) {
      EXPECT_TRUE(cairo_region_is_empty(pending)) << "no edge is on the screen";
    } else {
      EXPECT_FALSE(cairo_region_is_empty(pending)) << "the band is queued for drawing";
      for (int i = 0; i < cairo_region_num_rectangles(pending); i++) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(pending, i, &r);
        const bool in_band = r.y + r.height <= y0 + d || r.y >= y1 - d || r.x + r.width <= x0 + d || r.x >= x1 - d;
        EXPECT_TRUE(in_band) << r.x << "," << r.y << " " << r.width << "x" << r.height << " outside the band of " << d;
      }
    }
    cairo_region_destroy(pending);
    ASSERT_TRUE(suite_test::iterate_until(nothing_to_draw, 3000)) << "the band is drawn";
    gdk_display_sync(gdk_display_get_default());

    // The screen, read back from the X server, shows the new picture's pixels as a
    // whole new view of it would show them.
    GdkPixbuf *want = std::string(c.zoom) == "100%"
                          ? GDK_PIXBUF(g_object_ref(mii()->pbuf))
                          : gdk_pixbuf_scale_simple(mii()->pbuf, mii()->width, mii()->height, GDK_INTERP_BILINEAR);
    int ax = 0, ay = 0;
    area_screen_origin(&ax, &ay);
    // The image's place on the screen.
    const int sx0 = MAX(ax + x0, 0), sy0 = MAX(ay + y0, 0), sx1 = MIN(ax + x1, sw), sy1 = MIN(ay + y1, sh);
    ASSERT_TRUE(sx1 > sx0 && sy1 > sy0);
    GdkPixbuf *screen = gdk_pixbuf_get_from_window(root, sx0, sy0, sx1 - sx0, sy1 - sy0);
    ASSERT_NE(screen, nullptr);
    const int vw = mii()->width, vh = mii()->height;
    int wrong = 0;
    std::string first;
    for (int y = sy0; y < sy1; y++)
      for (int x = sx0; x < sx1; x++) {
        const int vx = ((x - ax - x0 + c.scroll) % vw + vw) % vw, vy = ((y - ay - y0 + c.scroll) % vh + vh) % vh;
        if (pixel(screen, x - sx0, y - sy0) != pixel(want, vx, vy) && wrong++ == 0)
          first = "screen " + std::to_string(x) + "," + std::to_string(y) + " view " + std::to_string(vx) + "," +
                  std::to_string(vy);
      }
    EXPECT_EQ(wrong, 0) << "first at " << first;
    g_object_unref(screen);
    g_object_unref(want);
  }
}

TEST_F(Window, APictureOfMoreThanAMegapixelIsPaintedWithItsOwnPixels) {
  // Large enough for the conversion to be shared out over the cores, an odd width,
  // and colours that differ in every channel from pixel to pixel.
  auto colour = [](int x, int y) { return std::array<int, 3>{(x * 7 + y) % 256, (x ^ y) & 255, (x * y) % 251}; };
  load(write_picture("megapixel.png", 1201, 880, colour));
  Painted painted;
  cairo_surface_t *s = painted.surface;
  const unsigned char *d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int compared = 0, wrong = 0;
  for (int y = 0; y < 880; y += 7)
    for (int x = 0; x < 1201; x++) {
      const int px = mii()->offset_x + x, py = mii()->offset_y + y;
      if (px < 0 || py < 0 || px >= cairo_image_surface_get_width(s) || py >= cairo_image_surface_get_height(s))
        continue;
      const guint32 p = reinterpret_cast<const guint32 *>(d + py * stride)[px];
      const auto c = colour(x, y);
      if (static_cast<int>((p >> 16) & 0xff) != c[0] || static_cast<int>((p >> 8) & 0xff) != c[1] ||
          static_cast<int>(p & 0xff) != c[2])
        wrong++;
      compared++;
    }
  EXPECT_GT(compared, 100000) << "most of the picture is on the screen";
  EXPECT_EQ(wrong, 0);
}

TEST_F(Window, ASmallerPictureAfterALargerOneShowsNothingOfTheLarger) {
  // The larger picture's drawing leaves a surface larger than the smaller one needs:
  // only the smaller picture's own pixels are painted from it, the rest is background.
  auto pattern = [](int x, int y) { return std::array<int, 3>{(x * 7 + y) % 256, (x ^ y) & 255, (x * y) % 251}; };
  load(write_picture("larger.png", 1201, 880, pattern));
  { Painted larger; }
  // Painted again before the window draws anything else, which could make the surface
  // anew for its own kind of target.
  GdkPixbuf *smaller = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 40, 30);
  gdk_pixbuf_fill(smaller, 0x0ac81eff);
  update_pbuf(smaller);
  g_object_unref(smaller);
  Painted painted;
  cairo_surface_t *s = painted.surface;
  const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  const unsigned char *d = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  auto at = [&](int x, int y) { return reinterpret_cast<const guint32 *>(d + y * stride)[x] & 0xffffff; };
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  ASSERT_TRUE(ox >= 0 && oy >= 0 && ox + 40 <= w && oy + 30 <= h) << "the picture is in the drawing area";
  const guint32 background = at(0, 0);
  int wrong_inside = 0, wrong_outside = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      const bool inside = x >= ox && x < ox + 40 && y >= oy && y < oy + 30;
      if (inside && at(x, y) != (10u << 16 | 200u << 8 | 30u)) wrong_inside++;
      if (!inside && at(x, y) != background) wrong_outside++;
    }
  EXPECT_EQ(wrong_inside, 0);
  EXPECT_EQ(wrong_outside, 0);
}

TEST_F(Window, ADropOnAModifiedPictureAsksFirst) {
  std::string path = solid_picture("drop-mine.png", 20, 20, 50, 50, 50);
  std::string other = solid_picture("drop-other.png", 12, 12, 9, 9, 9);
  const std::string list = uri_list_of(other);

  // Unchanged: the drop loads without a question.
  load(path);
  tinto_open_dropped(list.c_str());
  EXPECT_TRUE(shown_boxes.empty());
  EXPECT_STREQ(get_current_filename(), other.c_str());

  struct Case {
    int answer;
    bool replaced;
    int saved_red;  // red of the file on disk afterwards
  } cases[] = {{UNSAVED_CANCEL, false, 50}, {UNSAVED_DISCARD, true, 50}, {UNSAVED_SAVE, true, 205}};
  for (const Case &c : cases) {
    path = solid_picture("drop-mine.png", 20, 20, 50, 50, 50);
    load(path);
    filter_exec(nullptr, "Reverse");
    shown_boxes.clear();
    next_answer = c.answer;
    tinto_open_dropped(list.c_str());
    ASSERT_EQ(shown_boxes.size(), 1u) << c.answer;
    EXPECT_EQ(shown_boxes[0].kind, DialogKind::UnsavedChanges);
    EXPECT_NE(shown_boxes[0].text.find(path), std::string::npos) << shown_boxes[0].text;
    EXPECT_STREQ(get_current_filename(), (c.replaced ? other : path).c_str()) << c.answer;
    if (!c.replaced) {
      EXPECT_EQ(mii()->modified, 1);
      EXPECT_EQ(pixel(get_pbuf(), 0, 0), (std::array<int, 3>{205, 205, 205}));
    }
    GdkPixbuf *on_disk = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    ASSERT_NE(on_disk, nullptr);
    EXPECT_EQ(pixel(on_disk, 0, 0)[0], c.saved_red) << c.answer;
    g_object_unref(on_disk);
  }
}

TEST_F(Window, QuittingWhenTheSaveFailsKeepsTheWindow) {
  std::string dir = tmp_path("quit-gone");
  g_mkdir(dir.c_str(), 0700);
  std::string path = write_picture("quit-gone/pic.png", 10, 10, [](int, int) { return std::array<int, 3>{1, 2, 3}; });
  load(path);
  filter_exec(nullptr, "Reverse");
  // The folder disappears behind the program's back: the save cannot be written.
  g_unlink(path.c_str());
  g_rmdir(dir.c_str());
  shown_boxes.clear();
  next_answer = UNSAVED_SAVE;
  EXPECT_FALSE(tinto_may_quit());
  ASSERT_EQ(shown_boxes.size(), 2u);
  EXPECT_EQ(shown_boxes[1].text, "Image save FAILED: " + path);
  EXPECT_EQ(mii()->modified, 1) << "the changes are still unsaved";
  EXPECT_NE(get_pbuf(), nullptr);
}

}  // namespace

namespace {

gboolean deliver_delete(gpointer event) {
  gtk_main_do_event(static_cast<GdkEvent *>(event));
  return G_SOURCE_REMOVE;
}

TEST_F(Window, ClosingTheWindowLeavesTheMainLoopAndKeepsTheWindowUntilTheEnd) {
  load(solid_picture("close.png", 10, 10, 1, 1, 1));
  GtkWidget *alive = app;
  g_object_add_weak_pointer(G_OBJECT(app), reinterpret_cast<gpointer *>(&alive));
  GdkEvent *ev = gdk_event_new(GDK_DELETE);
  ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(app)));
  g_idle_add(deliver_delete, ev);
  guint guard = g_timeout_add(5000, [](gpointer) -> gboolean {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }, nullptr);
  gint64 start = g_get_monotonic_time();
  gtk_main();
  EXPECT_LT(g_get_monotonic_time() - start, 4000000) << "the close left the main loop";
  g_source_remove(guard);
  gdk_event_free(ev);
  // An operation still running in a nested loop keeps drawing into the window and
  // its status bar, so they must not be destroyed by the close.
  ASSERT_NE(alive, nullptr);
  g_object_remove_weak_pointer(G_OBJECT(app), reinterpret_cast<gpointer *>(&alive));
  EXPECT_TRUE(shown_boxes.empty());
}

}  // namespace
