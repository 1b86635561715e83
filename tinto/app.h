// The workbench window: the image record's display, loading and saving, zoom, the
// rubber-band selection, scrolling and dragging, the status bar with its progress
// meter, and the shared helpers the operation dispatchers use.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "image_info.h"
#include "operations.h"

extern GtkWidget *app;           // the application window
extern GtkWidget *appbar;        // the status text of the status bar
extern GtkWidget *progress_bar;  // the status bar's progress meter
extern GtkWidget *drawing_area;

// Builds the window (menus, drawing area, status bar), applies menu state 0 and
// asks for a 1 x 300 window.
GtkWidget *create_app();

// Loads and installs an image; an error box "Can't load image: %s" on failure.
void display_image_file(const char *file);
// Installs a picture as the current image (zoom 1.0, selection, scroll and drift
// cleared); the record takes its own reference. Nothing when it is already current.
// The pictures it held are let go of; a large one that nothing else holds is freed
// on another thread.
void update_pbuf(GdkPixbuf *pbuf);
// True when nothing but the image record (its picture and view) holds the current
// picture, so that an operation may change its pixels in place.
bool tinto_picture_held_by_record_only();
// The current picture's pixels were replaced in place by a whole-picture operation:
// the record and window are set up as update_pbuf sets them up for a new picture.
void tinto_picture_changed_in_place();
void image_changed();
void revert_image();
// Saves the full-size picture under `file`, in the format its extension names (else
// the loaded format, else PNG), or over the current file in the loaded format when
// `file` is "OVERWRITE". True when the file was written.
bool save_current_image_as(const char *file);
// Save: over the current file, or through the Save As selector when the loaded
// format cannot be written. True when the picture was saved.
bool tinto_save();
// The Save As selector; true when the picture was saved.
bool tinto_save_as();
// When set, called instead of showing the Save As selector (tests).
void tinto_set_save_as_hook(bool (*hook)());
// Sets the zoom from a text such as "75%"; the menu item is ignored.
void view_zoom(GtkMenuItem *item, const char *percent_text);

void draw_clip_rect_area();
// Draws a picture centred in the drawing area (until the next image change).
void redraw_image(GdkPixbuf *pbuf);
// Draws `pbuf` centred when not null, sets the meter, runs pending events.
void show_progress(GdkPixbuf *pbuf, double fraction);
void put_string_to_appbar(const char *text);
// The busy state of an operation: the watch cursor at once, then menu state 2 and
// the status text `status` the first time the main loop turns while the operation
// runs (a progress drawing, a status text): only from then on can the user reach the
// window. An operation that ends before that leaves the menus and the status bar as
// they are, and its window does no work for them.
void tinto_busy_begin(const char *status);
// Ends the busy state: `status` is pushed without running the main loop (it is
// drawn with the result), the arrow cursor comes back and, when the busy state was
// shown, menu state 3.
void tinto_busy_end(const char *status);
// `format` with its one "%s" filled by `arg`.
std::string printf_string(const char *format, const char *arg);
// put_string_to_appbar of `format` with its one "%s" filled by `arg`.
void put_string_to_appbar_printf(const char *format, const char *arg);
// The text the status bar shows now.
const char *appbar_text();
void set_cursor(GdkCursorType type);
// The cursor type last set on the drawing area.
GdkCursorType current_cursor_type();
// Menu sensitivity: 0 no image, 1 loaded, 2 operation running, 3 operation ended.
void menubar_hilite_control(int state);
void filter_break_execution();

// An operation context wired to show_progress, redraw_image, the stop request and
// the screen size, for the window's dispatchers.
OperationContext *gui_operation_context();

// Asks about unsaved changes when needed (`question` ends the box's text); true
// when the picture may be given up.
bool tinto_may_discard_changes(const char *question);
// The same before the program ends.
bool tinto_may_quit();
// Loads `file` in place of the current picture (Open, drops): nothing while an
// operation runs, and unsaved changes are asked about first.
void tinto_replace_image_with(const char *file);
// A dropped URI list: its first "file://" entry replaces the picture.
void tinto_open_dropped(const char *uri_list);
// Leaves the main loop after tinto_may_quit agrees.
void tinto_quit();

// Title of the window for the current record: "%s(%dx%d)", "** " while modified.
std::string image_title();
// The text of the image information box for the current image.
std::string image_information_text();
// Decides the Save As selector's OK: an error box "File exists!" (over `selector`)
// and false when the file exists, otherwise saves and returns true (close).
bool save_as_chosen(GtkWidget *selector, const char *file);
// The first "file://" entry of a dropped URI list, as a file name ("" when none).
std::string dropped_file_name(const char *uri_list);

// Paints the drawing area's contents (the picture in its current view, then the
// selection band) on a cairo context of the given size.
void paint_drawing_area(cairo_t *cr, int alloc_w, int alloc_h);

// Signal handlers, exposed for the tests that drive the window in-process.
gboolean on_drawing_area_configure(GtkWidget *w, GdkEventConfigure *ev, gpointer);
gboolean on_drawing_area_button_press(GtkWidget *w, GdkEventButton *ev, gpointer);
gboolean on_drawing_area_motion(GtkWidget *w, GdkEventMotion *ev, gpointer);
gboolean on_drawing_area_button_release(GtkWidget *w, GdkEventButton *ev, gpointer);
gboolean on_drawing_area_leave(GtkWidget *w, GdkEventCrossing *ev, gpointer);
gboolean on_drawing_area_scroll(GtkWidget *w, GdkEventScroll *ev, gpointer);
gboolean on_app_key_press(GtkWidget *w, GdkEventKey *ev, gpointer);
gboolean on_app_key_release(GtkWidget *w, GdkEventKey *ev, gpointer);
gboolean on_app_delete(GtkWidget *w, GdkEvent *ev, gpointer);

// Menu handlers of the File, View and Help menus.
void on_open1_activate(GtkMenuItem *item, gpointer);
void on_save1_activate(GtkMenuItem *item, gpointer);
void on_save_as1_activate(GtkMenuItem *item, gpointer);
void on_revert1_activate(GtkMenuItem *item, gpointer);
void on_exit1_activate(GtkMenuItem *item, gpointer);
void on_shrink_wrap_activate(GtkMenuItem *item, gpointer);
void on_screen_height_activate(GtkMenuItem *item, gpointer);
void on_about1_activate(GtkMenuItem *item, gpointer);
void on_image_information_activate(GtkMenuItem *item, gpointer);

// The window icon (48 x 48) from the installed data, or null when it is missing.
GdkPixbuf *tinto_icon();

// Shared between the window's own modules.
void tinto_view_shown();                        // show the view again (after redraw_image)
// Shows the view again after its pixels changed in place: only the `n_parts` parts
// of the view (in its own coordinates; null for all of it) are drawn again, where
// they show on the screen (also when scrolled), unless something else was shown
// meanwhile or the view moved.
void tinto_view_changed(const GdkRectangle *parts, size_t n_parts);
// After only `parts` of the picture (in its own coordinates) changed in place while
// the view is a zoomed copy of it: makes those parts of the copy again, with the
// pixels a whole new copy would have, and draws them again (tinto_view_changed).
// False, with nothing done, when the view is not a zoomed copy of the picture.
bool tinto_view_mend(const GdkRectangle *parts, size_t n_parts);
// From tinto_hold_view_changes on, tinto_view_changed keeps the parts it would paint
// straight onto the window; tinto_release_view_changes then paints them straight, or
// queues them for the next frame. A result that is only a step on the way (a
// cocktail's filter) is painted straight only when it turns out to be a progress
// report that is shown, which is known once the step has ended.
void tinto_hold_view_changes();
void tinto_release_view_changes(bool paint_straight);
// Whether a progress report at `fraction` would be shown now: none in the running
// operation's quiet time, then at most 20 a second, and a step's last (1.0) always.
bool tinto_progress_due(double fraction);
// How long after it began (tinto_busy_begin) an operation shows no progress report:
// a twentieth of a second, so that one that ends sooner shows only its result. Tests
// that look at the progress of operations on small pictures set 0.
gint64 tinto_set_progress_quiet_time(gint64 usec);  // answers the time it replaces
// An operation made of other operations (a cocktail of filters) begins its quiet time
// here; until tinto_end_compound_operation, the operations it runs keep that quiet
// time instead of beginning their own, so that its progress is shown as for any one
// operation, however short each of its steps.
void tinto_begin_compound_operation();
void tinto_end_compound_operation();
// Shows the meter at `fraction` and runs pending events as a report that is shown:
// the next one is due only after the pause that follows every shown report.
void tinto_show_progress_report(double fraction);
// When set, told of every region of the drawing area (its own coordinates) painted
// straight onto the window instead of being queued for the next frame (tests).
void tinto_set_painted_now_hook(void (*hook)(const cairo_region_t *painted));
// The part of `pbuf` (in its own coordinates, possibly empty) on the screen if
// redraw_image drew it now; false when that cannot be told (no window on the screen,
// a scrolled or dragged view), and all of it may show.
bool tinto_visible_part_of(GdkPixbuf *pbuf, GdkRectangle *part);
void tinto_clip_window_to_screen(GtkWidget *toplevel);  // paint only its part on the screen
void tinto_connect_drawing_area(GtkWidget *w);  // signals and event mask of the drawing area
void tinto_resize_to_image();                   // window size for the displayed image
void tinto_scroll_by(int dx, int dy);           // wrap-around scrolling
void tinto_refresh_title();
