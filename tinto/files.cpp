// Loading, installing, saving and reverting the image; the file selectors and the
// image information box.
#include <glib/gi18n.h>

#include <string>

#include "app.h"
#include "dialogs.h"
#include "image_load.h"

namespace {

bool (*save_as_hook)() = nullptr;

gpointer free_picture(gpointer pbuf) {
  g_object_unref(pbuf);
  return nullptr;
}

// Gives up a reference the record held. Handing a picture of tens of megabytes back
// to the system takes as long as a quick operation on it: when the record's reference
// is the last one, the picture is freed on a thread of its own while the window shows
// what replaces it. Nobody else can reach it then, so the thread is alone with it.
void release_picture(GdkPixbuf *pbuf) {
  if (!pbuf) return;
  constexpr gsize kFreedAside = 4u << 20;  // bytes; smaller pictures are freed at once
  if (G_OBJECT(pbuf)->ref_count == 1 && gdk_pixbuf_get_byte_length(pbuf) >= kFreedAside) {
    if (GThread *t = g_thread_try_new("tinto-free", free_picture, pbuf, nullptr)) {
      g_thread_unref(t);
      return;
    }
  }
  g_object_unref(pbuf);
}

void release_record_pictures(ImageInfo *ii) {
  // The view first: when it is the picture itself, the picture's own reference is
  // then the last.
  release_picture(ii->view_pbuf);
  release_picture(ii->pbuf);
  ii->view_pbuf = ii->pbuf = nullptr;
}

// The record's view of its picture as a newly installed one has it: at 100%, the
// picture itself, unscrolled, unmoved, unselected and unmodified, the window sized to
// it.
void show_picture_as_new(ImageInfo *ii) {
  ii->zoom = 1.0;
  ii->width = gdk_pixbuf_get_width(ii->pbuf);
  ii->height = gdk_pixbuf_get_height(ii->pbuf);
  ii->scroll_x = ii->scroll_y = ii->drift_x = ii->drift_y = 0;
  ii->modified = ii->area_active = 0;
  ii->drawn_w = ii->drawn_h = 0;
  tinto_resize_to_image();
  tinto_view_shown();
  tinto_refresh_title();
}

}  // namespace

void display_image_file(const char *file) {
  LoadedImage loaded = image_load_checked(file);
  if (!loaded.pixbuf) {
    gchar *name = g_filename_display_name(file ? file : "");
    std::string text = printf_string(_("Can't load image: %s"), name) + "\n" + loaded.reason;
    show_error_dialog(nullptr, text.c_str());
    g_free(name);
    return;
  }
  ImageInfo *ii = get_image_info();
  ii->format = loaded.format;
  ii->path = file;
  update_pbuf(loaded.pixbuf);
  g_object_unref(loaded.pixbuf);
  menubar_hilite_control(1);
  gchar *name = g_filename_display_name(file);
  if (loaded.warning.empty()) {
    put_string_to_appbar_printf(_("Loaded: %s"), name);
  } else {
    gchar *text = g_strdup_printf(_("Loaded: %s (WARNING: %s)"), name, loaded.warning.c_str());
    put_string_to_appbar(text);
    g_free(text);
  }
  g_free(name);
}

void update_pbuf(GdkPixbuf *pbuf) {
  ImageInfo *ii = get_image_info();
  if (!pbuf || pbuf == ii->view_pbuf) return;
  g_object_ref(pbuf);
  release_record_pictures(ii);
  ii->pbuf = pbuf;
  ii->view_pbuf = GDK_PIXBUF(g_object_ref(pbuf));
  show_picture_as_new(ii);
}

bool tinto_picture_held_by_record_only() {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return false;
  const guint holders = ii->view_pbuf == ii->pbuf ? 2 : 1;
  return G_OBJECT(ii->pbuf)->ref_count == holders;
}

void tinto_picture_changed_in_place() {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return;
  if (ii->view_pbuf != ii->pbuf) {
    release_picture(ii->view_pbuf);
    ii->view_pbuf = GDK_PIXBUF(g_object_ref(ii->pbuf));
  }
  show_picture_as_new(ii);
}

std::string image_title() {
  ImageInfo *ii = get_image_info();
  gchar *name = g_filename_display_name(ii->path.c_str());
  gchar *t = g_strdup_printf(ii->modified ? "** %s(%dx%d)" : "%s(%dx%d)", name, ii->width, ii->height);
  std::string title = t;
  g_free(t);
  g_free(name);
  return title;
}

void tinto_refresh_title() {
  if (!app) return;
  // Every operation refreshes the title, which after the first stays the same: each
  // change is four properties sent to the X server and a notice to the window manager.
  const std::string title = image_title();
  if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(app)), title.c_str()) != 0)
    gtk_window_set_title(GTK_WINDOW(app), title.c_str());
}

void image_changed() {
  get_image_info()->modified = 1;
  tinto_refresh_title();
}

void revert_image() {
  // Not while an operation works on the current picture.
  ImageInfo *ii = get_image_info();
  if (ii->busy) return;
  // Reverting throws the unsaved changes away for good: there is no undo.
  if (ii->pbuf && ii->modified && !ask_revert(app, ii->path.c_str())) return;
  put_string_to_appbar(_("Revert"));
  std::string path = ii->path;
  display_image_file(path.c_str());
}

bool save_current_image_as(const char *file) {
  ImageInfo *ii = get_image_info();
  gchar *shown = g_filename_display_name(file ? file : "");
  std::string shown_name = shown;
  g_free(shown);
  const bool overwrite = g_strcmp0(file, "OVERWRITE") == 0;
  // Over the current file only in its own format; under a new name the name's
  // extension picks the format, else the loaded one, else PNG.
  GdkPixbufFormat *format = nullptr;
  if (ii->pbuf && file) {
    if (overwrite)
      format = ii->format && gdk_pixbuf_format_is_writable(ii->format) ? ii->format : nullptr;
    else
      format = save_format_for(file, ii->format);
  }
  if (!format) {
    show_error_dialog(nullptr, printf_string(_("Image can't be saved: %s"), shown_name.c_str()).c_str());
    return false;
  }
  std::string name = overwrite ? ii->path : std::string(file);
  gchar *format_name = gdk_pixbuf_format_get_name(format);
  GdkCursorType before = current_cursor_type();
  set_cursor(GDK_WATCH);
  std::string error;
  // Always the full-size picture: the zoomed view is only for the screen.
  bool ok = image_save_whole(ii->pbuf, name.c_str(), format_name, &error);
  g_free(format_name);
  set_cursor(before);
  gchar *display = g_filename_display_name(name.c_str());
  if (!ok) {
    show_error_dialog(nullptr, printf_string(_("Image save FAILED: %s"), display).c_str());
    g_free(display);
    return false;
  }
  ii->path = name;
  ii->format = format;
  ii->modified = 0;
  tinto_refresh_title();
  put_string_to_appbar_printf(_("Saved: %s"), display);
  g_free(display);
  return true;
}

bool tinto_save() {
  ImageInfo *ii = get_image_info();
  // A picture read from a format that cannot be written is saved under a new name.
  if (ii->pbuf && !(ii->format && gdk_pixbuf_format_is_writable(ii->format))) return tinto_save_as();
  return save_current_image_as("OVERWRITE");
}

bool save_as_chosen(GtkWidget *selector, const char *file) {
  if (g_file_test(file, G_FILE_TEST_EXISTS)) {
    show_error_dialog(selector, _("File exists!"));
    return false;
  }
  if (selector) {
    GdkWindow *win = gtk_widget_get_window(selector);
    if (win) {
      GdkCursor *watch = gdk_cursor_new_for_display(gtk_widget_get_display(selector), GDK_WATCH);
      gdk_window_set_cursor(win, watch);
      g_object_unref(watch);
      gdk_display_flush(gtk_widget_get_display(selector));
    }
  }
  save_current_image_as(file);
  return true;
}

// Prefills a selector with the current file name.
static void prefill_selector(GtkWidget *selector) {
  const std::string &path = get_image_info()->path;
  if (path.empty()) return;
  if (g_path_is_absolute(path.c_str()) && g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(selector), path.c_str());
  } else {
    gchar *dir = g_path_get_dirname(path.c_str());
    gchar *base = g_path_get_basename(path.c_str());
    gchar *abs_dir = g_canonicalize_filename(dir, nullptr);
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(selector), abs_dir);
    if (gtk_file_chooser_get_action(GTK_FILE_CHOOSER(selector)) == GTK_FILE_CHOOSER_ACTION_SAVE) {
      gchar *utf8 = g_filename_to_utf8(base, -1, nullptr, nullptr, nullptr);
      if (utf8) gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selector), utf8);
      g_free(utf8);
    }
    g_free(abs_dir);
    g_free(base);
    g_free(dir);
  }
}

void on_open1_activate(GtkMenuItem *, gpointer) {
  GtkWidget *selector = gtk_file_chooser_dialog_new(_("Read Directory/File"), GTK_WINDOW(app),
                                                    GTK_FILE_CHOOSER_ACTION_OPEN, _("_Cancel"),
                                                    GTK_RESPONSE_CANCEL, _("_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(selector), TRUE);
  prefill_selector(selector);
  if (gtk_dialog_run(GTK_DIALOG(selector)) == GTK_RESPONSE_ACCEPT) {
    gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(selector));
    gtk_widget_destroy(selector);
    if (file) tinto_replace_image_with(file);
    g_free(file);
    return;
  }
  gtk_widget_destroy(selector);
}

void on_save1_activate(GtkMenuItem *, gpointer) { tinto_save(); }

bool tinto_save_as() {
  if (save_as_hook) return save_as_hook();
  GtkWidget *selector = gtk_file_chooser_dialog_new(_("SAVING FILE"), GTK_WINDOW(app), GTK_FILE_CHOOSER_ACTION_SAVE,
                                                    _("_Cancel"), GTK_RESPONSE_CANCEL, _("_OK"),
                                                    GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_position(GTK_WINDOW(selector), GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(selector), TRUE);
  prefill_selector(selector);
  bool saved = false;
  while (gtk_dialog_run(GTK_DIALOG(selector)) == GTK_RESPONSE_ACCEPT) {
    gchar *file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(selector));
    bool close = !file || save_as_chosen(selector, file);
    if (file && close) saved = !get_image_info()->modified && get_image_info()->path == file;
    g_free(file);
    if (close) break;
  }
  gtk_widget_destroy(selector);
  return saved;
}

void tinto_set_save_as_hook(bool (*hook)()) { save_as_hook = hook; }

void on_save_as1_activate(GtkMenuItem *, gpointer) { tinto_save_as(); }

void on_revert1_activate(GtkMenuItem *, gpointer) { revert_image(); }

std::string image_information_text() {
  ImageInfo *ii = get_image_info();
  double average, sd;
  image_statistics(ii->view_pbuf, &average, &sd);
  gchar *name = ii->format ? gdk_pixbuf_format_get_name(ii->format) : g_strdup("");
  gchar *description = ii->format ? gdk_pixbuf_format_get_description(ii->format) : g_strdup("");
  int writable = ii->format && gdk_pixbuf_format_is_writable(ii->format) ? 1 : 0;
  gchar *file = g_filename_display_name(ii->path.c_str());
  gchar *text = g_strdup_printf(_("Image Information\n filename: %s\n (W x H): (%d x %d)\n format: %s\n description: "
                                  "%s\n writable: %d\n\nLevel average: %.1f (SD: %.1f)"),
                                file, ii->width, ii->height, name, description, writable, average, sd);
  std::string out = text;
  g_free(text);
  g_free(file);
  g_free(description);
  g_free(name);
  return out;
}

void on_image_information_activate(GtkMenuItem *, gpointer) {
  ImageInfo *ii = get_image_info();
  if (!ii->view_pbuf) return;
  set_cursor(GDK_WATCH);
  redraw_image(ii->view_pbuf);
  std::string text = image_information_text();
  set_cursor(GDK_TOP_LEFT_ARROW);
  show_message_dialog(nullptr, text.c_str());
}
