// The arrangement, geometry, sorting, cocktail and export commands driven in the
// window in-process: selections, zoom, status texts, the modified mark, the dialogs
// and the export files.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "app.h"
#include "arrange.h"
#include "arrange_exec.h"
#include "dialogs.h"
#include "geometry.h"
#include "geometry_exec.h"
#include "gui_test_util.h"
#include "paint_cocktails.h"
#include "paint_fixtures.h"
#include "sort_exec.h"
#include "textize_export.h"
#include "window_fixtures.h"

using namespace fixture;

namespace {

// Texts of the Error dialogs in the order they came up. The list outlives a single test, so SetUp
// empties it, and a test that counts boxes case by case clears it again before each case.
std::vector<std::string> error_boxes;

// Stands in for the user: AppWindowTest takes it as its template argument. Error texts are
// recorded, other kinds leave no trace, and whatever the kind the answer is UNSAVED_DISCARD, so a
// question about unsaved changes cannot block a test.
int answer_box(DialogKind kind, const char *text) {
  if (kind == DialogKind::Error) error_boxes.push_back(text);
  return UNSAVED_DISCARD;
}

ImageInfo *mii() { return get_image_info(); }

// Waits until the drawing area has taken the size of the current picture, then runs the events
// still pending. The area may be wider than the picture but must match its height exactly. The
// result of the wait is dropped: if the limit of 2000 runs out, the test simply goes on and a
// later check has to notice.
void settle() {
  suite_test::iterate_until([] {
    return gtk_widget_get_allocated_width(drawing_area) >= mii()->width &&
           gtk_widget_get_allocated_height(drawing_area) == mii()->height;
  }, 2000);
  suite_test::drain_events();
}

// Saves `pb` as a PNG file and loads it into the window.
std::string load(GdkPixbuf *pb, const std::string &name) {
  const std::string path = tmp_path(name);
  // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
  // value.
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  display_image_file(path.c_str());
  // The centring offsets are read from the image record by select_area, so the layout has to be
  // finished before a test starts to drag.
  settle();
  return path;
}

// Builds a button event and hands it straight to the handler, bypassing the GTK event queue, so
// its effect is there on return. Coordinates are those of the drawing area, not of the picture.
// Any type other than GDK_BUTTON_PRESS goes to the release handler.
void button(GdkEventType type, int x, int y) {
  GdkEvent *ev = gdk_event_new(type);
  // gdk_event_free drops a reference to the event's window, so the event needs one of its own;
  // without the extra ref the widget's window would lose a reference with each call.
  ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(drawing_area)));
  ev->button.x = x;
  ev->button.y = y;
  ev->button.button = 1;
  if (type == GDK_BUTTON_PRESS)
    on_drawing_area_button_press(drawing_area, &ev->button, nullptr);
  else
    on_drawing_area_button_release(drawing_area, &ev->button, nullptr);
  gdk_event_free(ev);
}

// Selects the picture area (x, y, w, h) at 100% zoom with a band.
void select_area(int x, int y, int w, int h) {
  // Picture coordinates become widget coordinates by adding the offsets alone. No zoom factor
  // enters, which is why this works at 100% only.
  const int ox = mii()->offset_x, oy = mii()->offset_y;
  button(GDK_BUTTON_PRESS, ox + x, oy + y);
  // The band follows the motion event, so one has to come between press and release, and the
  // release repeats its end point.
  GdkEvent *ev = gdk_event_new(GDK_MOTION_NOTIFY);
  ev->motion.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(drawing_area)));
  ev->motion.x = ox + x + w;
  ev->motion.y = oy + y + h;
  on_drawing_area_motion(drawing_area, &ev->motion, nullptr);
  gdk_event_free(ev);
  button(GDK_BUTTON_RELEASE, ox + x + w, oy + y + h);
  int ax, ay, aw, ah;
  // A failed assertion here leaves this helper only; the calling test carries on with whatever
  // selection there is. The size is compared, the position is not.
  ASSERT_TRUE(get_clip_rect_area(&ax, &ay, &aw, &ah));
  ASSERT_EQ(aw, w);
  ASSERT_EQ(ah, h);
}

// Fixture of the window tests. The base SetUp has to run first: boxes recorded while it runs are
// then thrown away, and each test body starts with an empty list.
class EffectsWindow : public AppWindowTest<answer_box> {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    error_boxes.clear();
    border_settings_init();
  }
};

// The area is chosen at 100%, the zoom changed afterwards, and the command run on the zoomed view.
// This shows that the selection survives the change of zoom and that the command does not reset
// it.
TEST_F(EffectsWindow, ArrangementOnASelectionChangesOnlyThatAreaAndKeepsTheZoom) {
  Picture src = flat(120, 80, {128, 128, 128});
  load(src.get(), "arrange.png");
  select_area(20, 10, 40, 30);
  view_zoom(nullptr, "90%");
  settle();
  arrange_exec(nullptr, "Glassblock");
  EXPECT_EQ(std::string(appbar_text()), "Glassblock: DONE");
  EXPECT_FLOAT_EQ(static_cast<float>(mii()->zoom), 0.9f);
  EXPECT_EQ(mii()->modified, 1);
  EXPECT_EQ(mii()->busy, 0);
  int x, y, w, h;
  // The rectangle is read back and not assumed to be still 20, 10, 40, 30, so the pixel checks
  // below follow the area as the window reports it at 90%.
  ASSERT_TRUE(get_clip_rect_area(&x, &y, &w, &h));
  GdkPixbuf *pb = get_pbuf();
  // rgb() takes the row first, hence y before x. The area's first pixel goes from 128 to 178,
  // while the pixel above it and the one diagonally past its last corner must stay at 128.
  EXPECT_EQ(rgb(pb, y, x), (Rgb{178, 178, 178}));
  EXPECT_EQ(rgb(pb, y - 1, x), (Rgb{128, 128, 128}));
  EXPECT_EQ(rgb(pb, y + h, x + w), (Rgb{128, 128, 128}));
}

// A name that is not known must still clear the busy state, and must not mark the picture as
// modified, since nothing was changed.
TEST_F(EffectsWindow, UnknownArrangementFails) {
  Picture src = flat(60, 40, {1, 2, 3});
  load(src.get(), "unknown.png");
  arrange_exec(nullptr, "Origami");
  EXPECT_EQ(std::string(appbar_text()), "Origami: FAILED(Internal error)");
  EXPECT_EQ(mii()->busy, 0);
  EXPECT_EQ(mii()->modified, 0);
}

TEST_F(EffectsWindow, RotatingASelectionPastesItClippedAndRebuildsTheView) {
  Picture src = noisy(100, 60);
  load(src.get(), "rotate.png");
  select_area(10, 30, 40, 20);
  process_exec(nullptr, "Rotate 90deg.");
  EXPECT_EQ(std::string(appbar_text()), "Rotate 90deg.: DONE");
  GdkPixbuf *pb = get_pbuf();
  ASSERT_EQ(gdk_pixbuf_get_width(pb), 100);
  ASSERT_EQ(gdk_pixbuf_get_height(pb), 60);
  for (int r = 0; r < 60; r++)
    for (int c = 0; c < 100; c++) {
      // The 40 x 20 block becomes 20 wide and 40 high and is pasted at the old corner, column 10,
      // row 30. It covers columns 10 to 29 and would reach row 69, but the picture ends at row 59.
      // Columns 30 to 49 of the old selection are not covered and keep their pixels.
      const bool pasted = r >= 30 && c >= 10 && c < 30;
      // A quarter turn clockwise of the 40 x 20 block: out(i, j) = in(19 - j, i).
      const Rgb want = pasted ? rgb(src.get(), 30 + 19 - (c - 10), 10 + (r - 30)) : rgb(src.get(), r, c);
      // For example the pasted corner, row 30, column 10, takes the source pixel of row 49, column
      // 10: the lower left corner of the block has moved to its upper left.
      ASSERT_EQ(rgb(pb, r, c), want) << r << "," << c;
    }
  // The displayed copy shows the change.
  EXPECT_EQ(rgb(mii()->view_pbuf, 30, 10), rgb(pb, 30, 10));
  EXPECT_EQ(mii()->modified, 1);
}

// Installs a copy of `src` as the picture, held by nothing but the image record.
GdkPixbuf *install_copy(GdkPixbuf *src) {
  GdkPixbuf *pic = gdk_pixbuf_copy(src);
  update_pbuf(pic);
  // Drops the creator's reference, leaving the one taken by the record. The returned pointer is
  // therefore borrowed: once the picture is replaced it is good for comparing addresses, not for
  // reading pixels, unless the caller took a reference.
  g_object_unref(pic);
  settle();
  return pic;
}

TEST_F(EffectsWindow, MirroringOrTurningTheWholePictureShowsItAtFullZoom) {
  // Held by the record alone, the picture is mirrored or turned by half in its own
  // pixels, also from a zoomed view; held elsewhere too, or with alpha, a new picture
  // is made, and the holder's picture is left as it was. Either way the window shows
  // the same pixels as the new picture of the operation.
  const struct Case {
    const char *name;
    const char *zoom;
    // in_place is expected exactly when both held and alpha are false.
    bool held, alpha, in_place;
  } cases[] = {
      {"Flip Horizontal", "100%", false, false, true},
      {"Flip Horizontal", "50%", false, false, true},
      {"Flip Horizontal", "100%", true, false, false},
      {"Flip Horizontal", "100%", false, true, false},
      {"Flip Vertical", "50%", false, false, true},
      {"Flip Vertical", "100%", true, false, false},
      {"Rotate 180deg.", "100%", false, false, true},
      {"Rotate 180deg.", "50%", false, false, true},
      {"Rotate 180deg.", "100%", true, false, false},
      {"Rotate 180deg.", "100%", false, true, false},
  };
  for (const Case &c : cases) {
    const std::string what =
        std::string(c.name) + " " + c.zoom + (c.held ? " held" : "") + (c.alpha ? " alpha" : "");
    // With the odd width of 61, column 30 is mirrored onto itself; the even height of 40 has no
    // such middle row.
    Picture src = noisy(61, 40, 5, c.alpha);
    GdkPixbuf *before = install_copy(src.get());
    if (std::strcmp(c.zoom, "100%") != 0) {
      view_zoom(nullptr, c.zoom);
      settle();
    }
    // The second reference is what makes the picture count as held elsewhere. The Picture gives it
    // back at the end of the round.
    Picture held(c.held ? GDK_PIXBUF(g_object_ref(before)) : nullptr);
    // The expected result is computed before the command and from src, whose pixels are separate
    // from the installed copy, so a change in place cannot leak into it.
    Picture want(geometry_apply(c.name, src.get(), nullptr));
    process_exec(nullptr, c.name);
    settle();
    // Comparing addresses tells the two ways apart: the same object means its own pixels were
    // rewritten, another one means a new picture was installed.
    EXPECT_EQ(get_pbuf() == before, c.in_place) << what;
    EXPECT_TRUE(same(get_pbuf(), want.get())) << what;
    // At full zoom the view is the picture object itself and not a scaled copy, also when the
    // round began at 50%.
    EXPECT_EQ(mii()->view_pbuf, get_pbuf()) << what;
    EXPECT_EQ(mii()->zoom, 1.0) << what;
    EXPECT_EQ(mii()->width, 61) << what;
    EXPECT_EQ(mii()->height, 40) << what;
    EXPECT_EQ(mii()->modified, 1) << what;
    EXPECT_EQ(std::string(appbar_text()), std::string(c.name) + ": DONE") << what;
    if (held) {
      EXPECT_TRUE(same(held.get(), src.get())) << what;
    }
  }
}

// Destroy notification for the object data set below: GObject calls it when the pixbuf goes away,
// possibly on another thread, hence the atomic flag.
void mark_freed(gpointer flag) { static_cast<std::atomic<bool> *>(flag)->store(true); }

TEST_F(EffectsWindow, AReplacedPictureIsFreedUnlessSomethingElseHoldsIt) {
  // Small and large pictures (the large ones are freed on another thread), and a
  // large one that the caller still holds, which must keep its pixels.
  const struct Case {
    int w, h;
    bool held;
  } cases[] = {{10, 10, false}, {1200, 1200, false}, {1200, 1200, true}};
  for (const Case &c : cases) {
    const std::string what = std::to_string(c.w) + (c.held ? " held" : "");
    Picture src = noisy(c.w, c.h, 9);
    GdkPixbuf *old = install_copy(src.get());
    // The pixbuf keeps the address of this local, so the round must not end before the flag is
    // set; the wait at the end of the loop sees to that.
    std::atomic<bool> freed{false};
    g_object_set_data_full(G_OBJECT(old), "test-freed", &freed, mark_freed);
    Picture held(c.held ? GDK_PIXBUF(g_object_ref(old)) : nullptr);
    Picture next = noisy(8, 8);
    update_pbuf(next.get());
    if (c.held) {
      // Gives a release that is still queued the chance to run; without it the check for "not
      // freed" could pass merely by being early.
      suite_test::drain_events();
      EXPECT_FALSE(freed) << what;
      EXPECT_TRUE(same(held.get(), src.get())) << what;
      held.reset();
    }
    // Freeing may finish on another thread after update_pbuf has returned, so the flag is polled
    // with a limit of 3000 and not read once.
    EXPECT_TRUE(suite_test::iterate_until([&] { return freed.load(); }, 3000)) << what;
    EXPECT_EQ(get_pbuf(), next.get()) << what;
  }
}

TEST_F(EffectsWindow, ResizingTheWholePictureInstallsItAtFullZoom) {
  Picture src = noisy(100, 100);
  load(src.get(), "resize.png");
  view_zoom(nullptr, "50%");
  process_exec(nullptr, "Resize 33%");
  // The percentage refers to the picture and not to the 50% view: 33% of 100 is 33. The unknown
  // name further down must leave that width alone.
  EXPECT_EQ(gdk_pixbuf_get_width(get_pbuf()), 33);
  EXPECT_EQ(mii()->zoom, 1.0);
  EXPECT_EQ(mii()->modified, 1);
  process_exec(nullptr, "Resize by magic");
  EXPECT_EQ(gdk_pixbuf_get_width(get_pbuf()), 33);
}

TEST_F(EffectsWindow, SortDemonstrationsLeaveThePictureAndTheTitle) {
  Picture src = noisy(50, 30);
  load(src.get(), "sort.png");
  for (const char *name : {"Heap Sort", "K & R"}) {
    sort_exec(nullptr, name);
    EXPECT_EQ(std::string(appbar_text()), std::string(name) + ": DONE");
    EXPECT_TRUE(same(get_pbuf(), src.get())) << name;
    EXPECT_EQ(mii()->modified, 0);
    // rfind with start 0 looks at the beginning of the title only, so npos means that it does not
    // start with the modified mark.
    EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(app))).rfind("** ", 0), std::string::npos);
  }
  select_area(5, 5, 30, 20);
  sort_exec(nullptr, "Comb Sort");
  EXPECT_TRUE(same(get_pbuf(), src.get()));
}

TEST_F(EffectsWindow, TheVisiblePartOfAPictureIsWhereTheScreenShowsIt) {
  // A picture larger than the screen: the part on the screen is the part of the
  // picture's place (the window's place plus the centring offsets) inside the screen.
  GdkWindow *root = gdk_get_default_root_window();
  const int sw = gdk_window_get_width(root), sh = gdk_window_get_height(root);
  Picture large = noisy(sw + 200, sh + 100, 4);
  load(large.get(), "visible-large.png");
  int ax = 0, ay = 0, ox = 0, oy = 0;
  // Three steps lead to the picture's place on the screen: the drawing area within the window, the
  // window's origin on the screen, and the centring offsets.
  ASSERT_TRUE(gtk_widget_translate_coordinates(drawing_area, app, 0, 0, &ax, &ay));
  gdk_window_get_origin(gtk_widget_get_window(app), &ox, &oy);
  const int px = ox + ax + mii()->offset_x, py = oy + ay + mii()->offset_y;
  GdkRectangle want = {px, py, sw + 200, sh + 100}, screen = {0, 0, sw, sh};
  ASSERT_TRUE(gdk_rectangle_intersect(&want, &screen, &want));
  // Turns the intersection from screen into picture coordinates. With the picture at px = 10, the
  // visible part starts at screen column 10, which is picture column 0.
  want.x -= px;
  want.y -= py;
  GdkRectangle part;
  ASSERT_TRUE(tinto_visible_part_of(get_pbuf(), &part));
  EXPECT_TRUE(gdk_rectangle_equal(&part, &want))
      << part.x << "," << part.y << " " << part.width << " x " << part.height << " for " << want.x << "," << want.y
      << " " << want.width << " x " << want.height;
  // A sort's frames rewrite only that part; the picture ends as it was.
  sort_exec(nullptr, "Fast Quick Sort");
  EXPECT_TRUE(same(get_pbuf(), large.get()));
  // Scrolled, any pixel of the view may show.
  tinto_scroll_by(0, 20);
  // False means that no part can be named, so a caller has to treat the whole picture as visible.
  // Scrolling back by the same amount restores the starting state for the checks that follow.
  EXPECT_FALSE(tinto_visible_part_of(get_pbuf(), &part));
  tinto_scroll_by(0, -20);
  // A picture inside the screen shows whole, also a copy drawn centred instead of the
  // view (a sort of a selection).
  Picture small = noisy(60, 40);
  load(small.get(), "visible-small.png");
  ASSERT_TRUE(tinto_visible_part_of(get_pbuf(), &part));
  const GdkRectangle whole = {0, 0, 60, 40};
  EXPECT_TRUE(gdk_rectangle_equal(&part, &whole));
  Picture piece = noisy(20, 10);
  const GdkRectangle whole_piece = {0, 0, 20, 10};
  ASSERT_TRUE(tinto_visible_part_of(piece.get(), &part));
  EXPECT_TRUE(gdk_rectangle_equal(&part, &whole_piece));
}

TEST_F(EffectsWindow, CocktailOnASelectionChangesOnlyTheArea) {
  Picture src = noisy(80, 60);
  load(src.get(), "cocktail.png");
  select_area(10, 10, 30, 25);
  bat_exec(nullptr, "Becky");
  EXPECT_EQ(std::string(appbar_text()), "Becky: DONE");
  // Row 50, column 60 lies outside the selected rows 10 to 34 and columns 10 to 39; row 20, column
  // 20 lies inside.
  EXPECT_EQ(rgb(get_pbuf(), 50, 60), rgb(src.get(), 50, 60));
  EXPECT_NE(rgb(get_pbuf(), 20, 20), rgb(src.get(), 20, 20));
  // Unlike an unknown arrangement, which reports FAILED, an unknown cocktail ends with DONE.
  bat_exec(nullptr, "Zoe");
  EXPECT_EQ(std::string(appbar_text()), "Zoe: DONE");
}

TEST_F(EffectsWindow, PostScriptExportRestoresThePicture) {
  Picture src = make(60, 40, [](int r, int c) { return (r / 10 + c / 10) % 2 ? Rgb{250, 250, 250} : Rgb{5, 5, 5}; });
  const std::string path = load(src.get(), "picture.png");
  save_another_type(nullptr, "ps");
  GtkWidget *sel = textize_file_selector();
  ASSERT_NE(sel, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(sel)), "SAVING ps FILE");
  gchar *name = gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(sel));
  // The type is appended to the full file name, so the old extension stays.
  EXPECT_STREQ(name, "picture.png.ps");
  g_free(name);
  gtk_dialog_response(GTK_DIALOG(sel), GTK_RESPONSE_CANCEL);
  EXPECT_EQ(textize_file_selector(), nullptr);

  const std::string out = tmp_path("picture.ps");
  save_ps_file(out.c_str());
  EXPECT_EQ(std::string(appbar_text()), "Vectorize: DONE");
  // The export must hand back the picture pixel for pixel, with neither the modified flag nor the
  // title changed.
  EXPECT_TRUE(same(get_pbuf(), src.get()));
  EXPECT_EQ(mii()->modified, 0);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(app))), path + "(60x40)");
  const std::string ps = file_bytes(out);
  // A result of 0 means the file begins with this text. The string is no printf format, so both
  // percent signs before Title are expected in the file.
  EXPECT_EQ(ps.rfind("%!PS-Adobe-\n%%Title: " + path + "\n", 0), 0u);
  EXPECT_NE(ps.find(" M "), std::string::npos);
}

TEST_F(EffectsWindow, ExportsNeverReplaceAnExistingFile) {
  Picture src = noisy(30, 20);
  const std::string picture = load(src.get(), "export-exists.png");
  const std::string other = tmp_path("export-exists.html");
  ASSERT_TRUE(g_file_set_contents(other.c_str(), "keep me", -1, nullptr));
  const std::string picture_bytes = file_bytes(picture);
  // Each type is tried on a foreign file and on the loaded picture's own file. The bytes are
  // compared as well as the return value, since a file opened for writing would already be
  // emptied.
  struct Case {
    const char *type;
    std::string file;
    std::string bytes;
  } cases[] = {{"html", other, "keep me"}, {"ps", other, "keep me"}, {"html", picture, picture_bytes},
               {"ps", picture, picture_bytes}};
  for (const Case &c : cases) {
    error_boxes.clear();
    EXPECT_FALSE(textize_export_chosen(nullptr, c.file.c_str(), c.type)) << c.type << " " << c.file;
    ASSERT_EQ(error_boxes.size(), 1u) << c.type;
    EXPECT_EQ(error_boxes[0], "File exists!");
    EXPECT_EQ(file_bytes(c.file), c.bytes) << c.type << " " << c.file;
  }
  EXPECT_EQ(mii()->modified, 0);
  for (const char *type : {"html", "ps"}) {
    const std::string fresh = tmp_path(std::string("export-new.") + type);
    // A file left by an earlier run would make the export refuse, so it is removed first.
    g_unlink(fresh.c_str());
    error_boxes.clear();
    EXPECT_TRUE(textize_export_chosen(nullptr, fresh.c_str(), type)) << type;
    EXPECT_TRUE(error_boxes.empty());
    EXPECT_TRUE(g_file_test(fresh.c_str(), G_FILE_TEST_IS_REGULAR)) << type;
  }
}

TEST_F(EffectsWindow, ExportToAFileThatCannotBeCreatedShowsTheReason) {
  Picture src = noisy(30, 20);
  load(src.get(), "fail.png");
  arrange_exec(nullptr, "Mosaic");  // unsaved changes before the export
  // The picture to be restored is the changed one, not the one on disk, so the comparison needs a
  // copy taken after the Mosaic.
  Picture changed = copy(get_pbuf());
  const std::string bad = tmp_path("missing-dir/out.ps");
  save_ps_file(bad.c_str());
  ASSERT_EQ(error_boxes.size(), 1u);
  // Only the start of the message is compared, because the reason after the colon comes from the
  // failed attempt to create the file.
  EXPECT_EQ(error_boxes[0].rfind("Can't write " + bad + ": ", 0), 0u) << error_boxes[0];
  EXPECT_FALSE(g_file_test(tmp_path("missing-dir").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(same(get_pbuf(), changed.get()));
  EXPECT_EQ(mii()->modified, 1) << "the unsaved changes stay marked";
  save_html_file(tmp_path("missing-dir/out.html").c_str());
  // The list was not cleared in between, so the second box is the one of the HTML export.
  EXPECT_EQ(error_boxes.size(), 2u);
  EXPECT_EQ(std::string(appbar_text()), "HTMLize: FAILED");
}

TEST_F(EffectsWindow, HtmlExportWritesTheArtOfTheSelection) {
  Picture src = make(40, 40, [](int r, int) { return r < 20 ? Rgb{255, 0, 0} : Rgb{0, 0, 0}; });
  const std::string path = load(src.get(), "html.png");
  select_area(0, 0, 20, 20);
  const std::string out = tmp_path("html.html");
  save_html_file(out.c_str());
  EXPECT_EQ(std::string(appbar_text()), "HTMLize: DONE");
  const auto lines = lines_of(file_bytes(out));
  // The art begins at the second line, after the header. The selection lies wholly in the red
  // upper half, so its first character must be red.
  ASSERT_EQ(lines.size(), 2u + 40u);
  EXPECT_EQ(lines[0], "<html><head><title>" + path + "(html)</title></head><BODY BGCOLOR=\"#FFFFFF\"><body><pre>");
  EXPECT_EQ(lines[1].rfind("<font color=\"#ff0000\">%</font>", 0), 0u);
}

TEST_F(EffectsWindow, TextizeWindowShowsTheArt) {
  Picture src = flat(79, 79, {0, 0, 0});
  const std::string path = load(src.get(), "textize.png");
  on_textize_activate(nullptr, nullptr);
  GtkWidget *win = textize_window();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(std::string(gtk_window_get_title(GTK_WINDOW(win))), path);
  GtkWidget *scrolled = gtk_bin_get_child(GTK_BIN(win));
  GtkWidget *view = gtk_bin_get_child(GTK_BIN(scrolled));
  GtkTextBuffer *buf = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter a, b;
  gtk_text_buffer_get_bounds(buf, &a, &b);
  gchar *text = gtk_text_buffer_get_text(buf, &a, &b, FALSE);
  const auto lines = lines_of(text);
  // The buffer hands out a newly allocated string, which the caller frees once it is split into
  // lines.
  g_free(text);
  ASSERT_EQ(lines.size(), 40u);
  EXPECT_EQ(lines[0], std::string(79, '@'));
  int w, h;
  gtk_widget_get_size_request(scrolled, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 640);
  // The test closes the window itself, as nothing else in it does.
  gtk_widget_destroy(win);
}

TEST_F(EffectsWindow, FactorDialogRescalesOnlyOutsideOnePercentOfOne) {
  Picture src = noisy(100, 80);
  load(src.get(), "factor.png");
  // The first round must leave the width at 100, the second makes it 101. The height becomes 80 x
  // 1.01 = 80.8, shown as 81. Had the first round, or the trial value 2.0, been applied, the final
  // width would be different.
  for (double factor : {1.0, 1.01}) {
    on_scale_image_factor_activate(nullptr, nullptr);
    GtkWidget *d = scale_dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Scale factor");
    GtkWidget *spin = GTK_WIDGET(g_object_get_data(G_OBJECT(d), "spnbtn_scale_factor"));
    ASSERT_NE(spin, nullptr);
    // Tries the label with a value that is replaced before OK is pressed: only the last value of
    // the spin button may count.
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), 2.0);
    EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(get_scale_settings()->target_label)), "(W x H) = (200 x 160)");
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), factor);
    gtk_button_clicked(GTK_BUTTON(g_object_get_data(G_OBJECT(d), "btn_ok")));
    EXPECT_EQ(scale_dialog(), nullptr);
  }
  EXPECT_EQ(gdk_pixbuf_get_width(get_pbuf()), 101);
  EXPECT_EQ(std::string(appbar_text()), "Size changed: (101 x 81)");
}

TEST_F(EffectsWindow, SizeDialogKeepsTheAspectRatio) {
  Picture src = noisy(400, 300);
  load(src.get(), "size.png");
  on_scale_image_size_activate(nullptr, nullptr);
  GtkWidget *d = scale_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Image size");
  GtkSpinButton *xs = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_xsize"));
  GtkSpinButton *ys = GTK_SPIN_BUTTON(g_object_get_data(G_OBJECT(d), "spnbtn_ysize"));
  gtk_spin_button_set_value(xs, 300);
  // 300 of 400 columns is three quarters, so the height follows from 300 to 225.
  EXPECT_EQ(gtk_spin_button_get_value_as_int(ys), 225);
  EXPECT_EQ(get_scale_settings()->y_size, 225);
  // Without the aspect ratio the height stays.
  gtk_button_clicked(GTK_BUTTON(g_object_get_data(G_OBJECT(d), "btn_keep_asp")));
  // With the ratio kept, a width of 200 would give a height of 150; 225 shows that the two fields
  // are now independent.
  gtk_spin_button_set_value(xs, 200);
  EXPECT_EQ(gtk_spin_button_get_value_as_int(ys), 225);
  gtk_button_clicked(GTK_BUTTON(g_object_get_data(G_OBJECT(d), "btn_ok")));
  EXPECT_EQ(gdk_pixbuf_get_width(get_pbuf()), 200);
  EXPECT_EQ(gdk_pixbuf_get_height(get_pbuf()), 225);
  // The settings outlive the dialog, so the switch is put back for the tests that run later in the
  // same process.
  get_scale_settings()->keep_aspect = 1;
}

TEST_F(EffectsWindow, ColourDialogChoosesTheFrameColour) {
  Picture src = flat(100, 100, {0, 0, 0});
  load(src.get(), "colour.png");
  on_border_background_color_set_activate(nullptr, nullptr);
  GtkWidget *d = border_color_dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Color select");
  GdkRGBA green = {0.0, 1.0, 0.5, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &green);
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
  EXPECT_EQ(border_color_dialog(), nullptr);
  EXPECT_EQ(get_border_property()->background.green, 255);
  // 0.5 x 255 is 127.5, and the fraction is cut off, not rounded up.
  EXPECT_EQ(get_border_property()->background.blue, 127);
  arrange_exec(nullptr, "Border Ripple-1");
  EXPECT_EQ(rgb(get_pbuf(), 0, 0), (Rgb{0, 255, 127}));
  arrange_exec(nullptr, "Border Wooden-1");
  // This frame has a colour of its own: the green chosen above is still set but does not show
  // here.
  EXPECT_EQ(rgb(get_pbuf(), 0, 50), (Rgb{120, 40, 0}));
}

}  // namespace
