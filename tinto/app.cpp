// The application window: construction, menu states, status bar and progress
// meter, cursors, keys, drops, the window icon, the About box and quitting.
#include "app.h"

#include <glib/gi18n.h>

#include <string>
#include <vector>

#include "dialogs.h"
#include "suite_paths.h"
#include "menus.h"

GtkWidget *app = nullptr;
GtkWidget *appbar = nullptr;
GtkWidget *progress_bar = nullptr;
GtkWidget *drawing_area = nullptr;

namespace {

GtkWidget *menu_bar = nullptr;
GtkWidget *status_box = nullptr;
std::string status_text;
GdkCursorType cursor_type = GDK_TOP_LEFT_ARROW;
bool first_resize_done = false;

// The busy state of the running operation until it is shown (tinto_busy_begin).
struct BusyState {
  bool pending = false;  // begun, not shown yet
  bool shown = false;    // the watch cursor and menu state 2 are on
  std::string status;    // the status text that comes with it
} busy_state;

void push_status(const char *text) {
  status_text = text ? text : "";
  if (appbar) {
    guint id = gtk_statusbar_get_context_id(GTK_STATUSBAR(appbar), "tinto");
    gtk_statusbar_pop(GTK_STATUSBAR(appbar), id);
    gtk_statusbar_push(GTK_STATUSBAR(appbar), id, status_text.c_str());
  }
}

// Shows the busy state of the running operation when it has not been shown yet.
void show_busy_state() {
  if (!busy_state.pending) return;
  busy_state.pending = false;
  busy_state.shown = true;
  menubar_hilite_control(2);
  push_status(busy_state.status.c_str());
}

// Every turn of the main loop during an operation comes here: the user can reach
// the window from now on, so the busy state is shown first.
void run_pending_events() {
  show_busy_state();
  while (gtk_events_pending()) gtk_main_iteration();
}

void set_sensitive(const char *id, bool on) {
  if (GtkWidget *w = menu_widget(id)) gtk_widget_set_sensitive(w, on);
}

// Height of the menu bar and the status bar around the picture.
int chrome_height() {
  int menu_h = 0, status_h = 0;
  if (menu_bar) gtk_widget_get_preferred_height(menu_bar, nullptr, &menu_h);
  if (status_box) gtk_widget_get_preferred_height(status_box, nullptr, &status_h);
  int h = menu_h + status_h;
  return h > 0 ? h : 48;
}

// The primary monitor's size, or 0 x 0 without a display.
GdkRectangle monitor_geometry() {
  GdkRectangle geometry{0, 0, 0, 0};
  GdkDisplay *display = gdk_display_get_default();
  GdkMonitor *monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_geometry(monitor, &geometry);
  return geometry;
}

// Operations report progress as often as every row, and an animation frame costs a
// pass over the whole picture; drawing each would make the drawing, not the
// operation, take the time. A report is shown at most 20 times a second, and after
// one that took long (a frame of a large picture) the pause before the next is five
// times as long as it took (at most a second), so that showing progress costs a
// small share of the time. A step's last report (fraction 1.0) is always shown, but for
// the quiet time below.
constexpr gint64 kProgressInterval = G_USEC_PER_SEC / 20;
constexpr gint64 kProgressLongestPause = G_USEC_PER_SEC;
gint64 next_progress_due = 0;  // reports before this time are dropped
// An operation shows no progress in its first twentieth of a second (quiet_time): one
// that ends sooner shows its result at once, which would draw over the progress, and
// leaves the menus and the status bar as they are (see tinto_busy_begin).
gint64 quiet_until = 0;
gint64 quiet_time = kProgressInterval;
bool in_compound_operation = false;  // see tinto_begin_compound_operation
gint64 frame_started = 0;      // when the report that began the current frame came

void begin_quiet_time() { quiet_until = g_get_monotonic_time() + quiet_time; }

bool progress_due_at(gint64 now, double fraction) {
  return now >= quiet_until && (fraction >= 1.0 || now >= next_progress_due);
}

void schedule_next_progress(gint64 started) {
  const gint64 end = g_get_monotonic_time();
  next_progress_due = end + CLAMP(5 * (end - started), kProgressInterval, kProgressLongestPause);
}

bool context_frame_due(OperationContext *, double fraction) { return tinto_progress_due(fraction); }

void context_progress(OperationContext *, GdkPixbuf *picture, double fraction) {
  const gint64 start = g_get_monotonic_time();
  if (!progress_due_at(start, fraction)) return;
  show_progress(picture, fraction);
  schedule_next_progress(start);
  frame_started = start;
}

// A frame's picture is drawn once it is made: the frame's cost counts from the
// report that began it.
void context_redraw(OperationContext *, GdkPixbuf *picture) {
  redraw_image(picture);
  if (frame_started) schedule_next_progress(frame_started);
  frame_started = 0;
}

bool context_visible_part(OperationContext *, GdkPixbuf *picture, ImageArea *part) {
  GdkRectangle r;
  if (!tinto_visible_part_of(picture, &r)) return false;
  *part = {r.x, r.y, r.width, r.height};
  return true;
}

void on_app_realize(GtkWidget *w, gpointer) {
  if (GdkPixbuf *icon = tinto_icon()) {
    gtk_window_set_icon(GTK_WINDOW(w), icon);
    g_object_unref(icon);
  }
  tinto_clip_window_to_screen(w);
}

void on_drag_data_received(GtkWidget *, GdkDragContext *, int, int, GtkSelectionData *data, guint info, guint,
                           gpointer) {
  if (info != 0) return;
  const guchar *text = gtk_selection_data_get_data(data);
  if (!text || gtk_selection_data_get_length(data) <= 0) return;
  std::string list(reinterpret_cast<const char *>(text), gtk_selection_data_get_length(data));
  tinto_open_dropped(list.c_str());
}

std::string data_file(const char *name) {
  std::vector<std::string> dirs;
  if (const char *env = g_getenv("TINTO_DATADIR")) dirs.push_back(env);
  // The prefix the program is installed in, then the build tree when run from there.
  const std::string installed = suite_installed_datadir();
  if (!installed.empty()) dirs.push_back(installed + "/tinto");
  const std::string build = suite_build_root();
  if (!build.empty()) dirs.push_back(build + "/data/tinto");
  for (const std::string &d : dirs) {
    std::string path = d + "/" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return path;
  }
  return "";
}

}  // namespace

gint64 tinto_set_progress_quiet_time(gint64 usec) {
  const gint64 before = quiet_time;
  quiet_time = usec;
  return before;
}

void tinto_begin_compound_operation() {
  begin_quiet_time();
  in_compound_operation = true;
}

void tinto_end_compound_operation() { in_compound_operation = false; }

bool tinto_progress_due(double fraction) { return progress_due_at(g_get_monotonic_time(), fraction); }

void tinto_show_progress_report(double fraction) {
  const gint64 start = g_get_monotonic_time();
  show_progress(nullptr, fraction);
  schedule_next_progress(start);
}

GdkPixbuf *tinto_icon() {
  std::string path = data_file("tinto.png");
  return path.empty() ? nullptr : gdk_pixbuf_new_from_file(path.c_str(), nullptr);
}

GtkWidget *create_app() {
  app = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(app, "Tinto");
  GtkAccelGroup *accel = gtk_accel_group_new();
  gtk_window_add_accel_group(GTK_WINDOW(app), accel);
  g_object_unref(accel);

  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(app), box);
  menu_bar = build_menu_bar(accel);
  gtk_box_pack_start(GTK_BOX(box), menu_bar, FALSE, FALSE, 0);

  drawing_area = gtk_drawing_area_new();
  gtk_widget_set_size_request(drawing_area, 1, 1);
  gtk_box_pack_start(GTK_BOX(box), drawing_area, TRUE, TRUE, 0);
  tinto_connect_drawing_area(drawing_area);

  status_box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  progress_bar = gtk_progress_bar_new();
  gtk_widget_set_valign(progress_bar, GTK_ALIGN_CENTER);
  appbar = gtk_statusbar_new();
  gtk_box_pack_start(GTK_BOX(status_box), progress_bar, FALSE, FALSE, 2);
  gtk_box_pack_start(GTK_BOX(status_box), appbar, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), status_box, FALSE, FALSE, 0);
  // A new status text changes the size of nothing but the status bar's label (which
  // is cut short when too long): it is laid out inside the status box alone, not
  // the whole window with its menus and the picture.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_resize_mode(GTK_CONTAINER(status_box), GTK_RESIZE_QUEUE);
  G_GNUC_END_IGNORE_DEPRECATIONS

  g_signal_connect(app, "realize", G_CALLBACK(on_app_realize), nullptr);
  g_signal_connect(app, "delete-event", G_CALLBACK(on_app_delete), nullptr);
  g_signal_connect(app, "key-press-event", G_CALLBACK(on_app_key_press), nullptr);
  g_signal_connect(app, "key-release-event", G_CALLBACK(on_app_key_release), nullptr);
  gtk_widget_add_events(app, GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK);

  static const GtkTargetEntry targets[] = {
      {const_cast<gchar *>("text/uri-list"), 0, 0},
      {const_cast<gchar *>("_NETSCAPE_URL"), 0, 1},
  };
  gtk_drag_dest_set(drawing_area, GTK_DEST_DEFAULT_ALL, targets, G_N_ELEMENTS(targets), GDK_ACTION_COPY);
  g_signal_connect(drawing_area, "drag-data-received", G_CALLBACK(on_drag_data_received), nullptr);

  gtk_widget_show_all(box);
  menubar_hilite_control(0);
  gtk_window_resize(GTK_WINDOW(app), 1, 300);
  return app;
}

void menubar_hilite_control(int state) {
  switch (state) {
    case 0:
      for (const char *id : {"save", "save_as", "revert", "view", "process", "filter", "image_info"})
        set_sensitive(id, false);
      set_sensitive("open", true);
      set_sensitive("quit", true);
      break;
    case 1:
      for (const char *id : {"open", "save", "save_as", "revert", "view", "process", "filter", "image_info", "zoom",
                             "sort"})
        set_sensitive(id, true);
      break;
    case 2:
    case 3:
      for (const char *id : {"open", "save", "save_as", "revert", "zoom", "sort", "process", "filter", "image_info"})
        set_sensitive(id, state == 3);
      break;
    default:
      break;
  }
}

void tinto_resize_to_image() {
  ImageInfo *ii = get_image_info();
  if (!app || ii->width <= 0) return;
  gtk_window_resize(GTK_WINDOW(app), ii->width, ii->height + chrome_height());
  if (!first_resize_done) {
    first_resize_done = true;
    set_cursor(GDK_TOP_LEFT_ARROW);
  }
}

void on_shrink_wrap_activate(GtkMenuItem *, gpointer) {
  if (get_pbuf()) tinto_resize_to_image();
}

void on_screen_height_activate(GtkMenuItem *, gpointer) {
  if (!get_pbuf() || !app) return;
  gtk_window_resize(GTK_WINDOW(app), gdk_pixbuf_get_width(get_pbuf()), monitor_geometry().height - 76);
}

void show_progress(GdkPixbuf *pbuf, double fraction) {
  show_busy_state();  // the operation's status comes before its progress
  if (pbuf) redraw_image(pbuf);
  if (progress_bar) gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(progress_bar), CLAMP(fraction, 0.0, 1.0));
  run_pending_events();
}

void put_string_to_appbar(const char *text) {
  show_busy_state();  // the operation's own text comes after its status
  push_status(text);
  run_pending_events();
}

void tinto_busy_begin(const char *status) {
  if (!in_compound_operation) begin_quiet_time();
  busy_state.pending = true;
  busy_state.shown = false;
  busy_state.status = status ? status : "";
  // The watch costs the display nothing to show, and an operation that runs long
  // without a progress report shows it all the same: it is sent at once.
  set_cursor(GDK_WATCH);
  if (GdkDisplay *display = gdk_display_get_default()) gdk_display_flush(display);
}

void tinto_busy_end(const char *status) {
  const bool shown = busy_state.shown;
  busy_state = BusyState();
  push_status(status);
  set_cursor(GDK_TOP_LEFT_ARROW);
  if (shown) menubar_hilite_control(3);
}

std::string printf_string(const char *format, const char *arg) {
  gchar *s = g_strdup_printf(format, arg);
  std::string out = s;
  g_free(s);
  return out;
}

void put_string_to_appbar_printf(const char *format, const char *arg) {
  put_string_to_appbar(printf_string(format, arg).c_str());
}

const char *appbar_text() { return status_text.c_str(); }

void set_cursor(GdkCursorType type) {
  cursor_type = type;
  GdkWindow *win = drawing_area ? gtk_widget_get_window(drawing_area) : nullptr;
  if (!win) return;
  GdkCursor *cursor = gdk_cursor_new_for_display(gdk_window_get_display(win), type);
  gdk_window_set_cursor(win, cursor);
  g_object_unref(cursor);
}

GdkCursorType current_cursor_type() { return cursor_type; }

void filter_break_execution() { break_execution = 1; }

OperationContext *gui_operation_context() {
  static OperationContext ctx;
  ctx.progress = context_progress;
  ctx.redraw = context_redraw;
  ctx.frame_due = context_frame_due;
  ctx.visible_part = context_visible_part;
  ctx.break_request = &break_execution;
  ctx.stopped = false;  // each operation starts unstopped
  GdkRectangle screen = monitor_geometry();
  if (screen.width > 0 && screen.height > 0) {
    ctx.screen_width = screen.width;
    ctx.screen_height = screen.height;
  }
  return &ctx;
}

gboolean on_app_key_press(GtkWidget *, GdkEventKey *ev, gpointer) {
  bool shift = ev->state & GDK_SHIFT_MASK;
  switch (ev->keyval) {
    case GDK_KEY_BackSpace:
      if (!shift) revert_image();
      break;
    case GDK_KEY_Escape:
      if (!shift) filter_break_execution();
      break;
    case GDK_KEY_Page_Up:
      shift ? tinto_scroll_by(-20, 0) : tinto_scroll_by(0, -20);
      break;
    case GDK_KEY_Page_Down:
      shift ? tinto_scroll_by(20, 0) : tinto_scroll_by(0, 20);
      break;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
      if (!shift) set_cursor(GDK_FLEUR);
      break;
    default:
      break;
  }
  return FALSE;  // menu accelerators still see the key
}

gboolean on_app_key_release(GtkWidget *, GdkEventKey *, gpointer) {
  set_cursor(GDK_TOP_LEFT_ARROW);
  return FALSE;
}

std::string dropped_file_name(const char *uri_list) {
  gchar **uris = g_uri_list_extract_uris(uri_list ? uri_list : "");
  std::string file;
  for (gchar **u = uris; u && *u && file.empty(); u++) {
    if (!g_str_has_prefix(*u, "file://")) continue;
    // The URI rules, so that escaped spaces and non-ASCII names become the real name.
    gchar *name = g_filename_from_uri(*u, nullptr, nullptr);
    if (name) file = name;
    g_free(name);
  }
  g_strfreev(uris);
  return file;
}

bool tinto_may_discard_changes(const char *question) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf || !ii->modified) return true;
  switch (ask_unsaved_changes(app, ii->path.c_str(), question)) {
    case UNSAVED_SAVE:
      return tinto_save();
    case UNSAVED_DISCARD:
      return true;
    default:
      return false;
  }
}

bool tinto_may_quit() { return tinto_may_discard_changes(_("Save them before quitting?")); }

void tinto_replace_image_with(const char *file) {
  // An operation in progress works on the current picture; replacing it now would
  // pull the picture from under it.
  if (get_image_info()->busy) return;
  if (!tinto_may_discard_changes(_("Save them before opening another picture?"))) return;
  display_image_file(file);
}

void tinto_open_dropped(const char *uri_list) {
  std::string file = dropped_file_name(uri_list);
  if (!file.empty()) tinto_replace_image_with(file.c_str());
}

void tinto_quit() {
  if (tinto_may_quit()) gtk_main_quit();
}

gboolean on_app_delete(GtkWidget *, GdkEvent *, gpointer) {
  // The window itself stays until the program ends: an operation still running in
  // the middle of its progress drawings goes on drawing into it and its status bar.
  tinto_quit();
  return TRUE;
}

void on_exit1_activate(GtkMenuItem *, gpointer) { tinto_quit(); }

void on_about1_activate(GtkMenuItem *, gpointer) {
  GtkWidget *about = gtk_about_dialog_new();
  gtk_window_set_transient_for(GTK_WINDOW(about), GTK_WINDOW(app));
  gtk_about_dialog_set_program_name(GTK_ABOUT_DIALOG(about), "Tinto");
  gtk_about_dialog_set_version(GTK_ABOUT_DIALOG(about), TINTO_VERSION);
  static const char *authors[] = {"The Tinto developers", nullptr};
  gtk_about_dialog_set_authors(GTK_ABOUT_DIALOG(about), authors);
  gtk_about_dialog_set_comments(GTK_ABOUT_DIALOG(about),
                                _("An image viewer and filter workbench. Mail us what you make with it!"));
  gtk_container_set_border_width(GTK_CONTAINER(about), 5);
  if (GdkPixbuf *icon = tinto_icon()) {
    gtk_about_dialog_set_logo(GTK_ABOUT_DIALOG(about), icon);
    gtk_window_set_icon(GTK_WINDOW(about), icon);
    g_object_unref(icon);
  }
  gtk_dialog_run(GTK_DIALOG(about));
  gtk_widget_destroy(about);
}
