// The character-art window and the two exports. The PostScript export outlines the
// picture with the "Outline(for PostScriptize)" filter, traces the lines and then
// puts the picture back as it was.
#include "textize_export.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app.h"
#include "dialogs.h"
#include "filters.h"
#include "textize.h"
#include "utils.h"

namespace {

GtkWidget *art_window = nullptr;
// Doubles as the guard against a second selector: the weak pointer set in save_another_type resets
// it to null when the dialog is destroyed, which lets the next one open.
GtkWidget *selector = nullptr;

// The selected area as a new copy, or the picture itself with a new reference.
GdkPixbuf *source_picture() {
  // Callers check first that a picture is loaded. They own one reference to the result in both
  // cases and release it the same way; a failed area copy comes back as null.
  GdkPixbuf *pb = get_pbuf();
  int x, y, w, h;
  if (get_clip_rect_area(&x, &y, &w, &h)) return copy_area_rgb(pb, x, y, w, h);
  return GDK_PIXBUF(g_object_ref(pb));
}

void report_write_error(const char *file, const std::string &reason) {
  gchar *text = g_strdup_printf(_("Can't write %s: %s"), file, reason.c_str());
  show_error_dialog(nullptr, text);
  g_free(text);
}

void on_selector_response(GtkDialog *dialog, gint response, gpointer type) {
  gchar *file = nullptr;
  // Cancel, or closing the dialog by its frame, leaves the name null: nothing is exported and the
  // dialog is simply destroyed below.
  if (response == GTK_RESPONSE_OK) file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
  const bool close = !file || textize_export_chosen(GTK_WIDGET(dialog), file, static_cast<const char *>(type));
  // The PostScript branch has already destroyed the dialog, and the weak pointer has then cleared
  // the selector, so this comparison prevents a second destroy.
  if (close && textize_file_selector() == GTK_WIDGET(dialog)) gtk_widget_destroy(GTK_WIDGET(dialog));
  g_free(file);
}

}  // namespace

GtkWidget *textize_window() { return art_window; }

bool textize_export_chosen(GtkWidget *dialog, const char *file, const char *type) {
  // Like Save As: an existing file, the open picture among them, is never replaced;
  // the selector stays open for another name.
  if (g_file_test(file, G_FILE_TEST_EXISTS)) {
    show_error_dialog(dialog, _("File exists!"));
    return false;
  }
  // Anything other than "html" is exported as PostScript; save_another_type admits only the two
  // types.
  if (std::strcmp(type, "html") == 0) {
    // The selector shows the watch while the page is written, then closes.
    GdkWindow *win = dialog ? gtk_widget_get_window(dialog) : nullptr;
    if (win) {
      GdkCursor *watch = gdk_cursor_new_for_display(gdk_window_get_display(win), GDK_WATCH);
      gdk_window_set_cursor(win, watch);
      g_object_unref(watch);
      // Cursor requests are buffered; without the flush the watch might not appear until the page
      // is already written.
      gdk_display_flush(gdk_window_get_display(win));
    }
    save_html_file(file);
  } else {
    // Clears the selector through its weak pointer before the export starts. The file name stays
    // valid, as the response handler owns that string, not the dialog.
    if (dialog && textize_file_selector() == dialog) gtk_widget_destroy(dialog);
    save_ps_file(file);
  }
  // True means that the export was attempted: a failed write is reported by the save function
  // itself and does not keep the selector open.
  return true;
}
GtkWidget *textize_file_selector() { return selector; }

void on_textize_activate(GtkMenuItem *, gpointer) {
  if (!get_pbuf()) return;
  set_cursor(GDK_WATCH);
  GdkPixbuf *src = source_picture();
  if (!src) {
    set_cursor(GDK_TOP_LEFT_ARROW);
    return;
  }
  const int w = gdk_pixbuf_get_width(src), h = gdk_pixbuf_get_height(src);
  // An empty string means the size is accepted. The size is that of the selected area when there
  // is one, so a part of a picture is judged by itself.
  const std::string refusal = textize_art_refusal(w, h);
  if (!refusal.empty()) {
    g_object_unref(src);
    set_cursor(GDK_TOP_LEFT_ARROW);
    put_string_to_appbar((std::string(_("Textize: ")) + refusal).c_str());
    return;
  }
  art_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  g_object_add_weak_pointer(G_OBJECT(art_window), reinterpret_cast<gpointer *>(&art_window));
  gtk_window_set_title(GTK_WINDOW(art_window), get_current_filename());
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // With no horizontal scrolling the text's width sets the window's width; only the height
  // scrolls.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget *view = gtk_text_view_new();
  GtkCssProvider *css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "textview { font-family: Courier, monospace; font-size: 10pt; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(view), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  // Height in the picture's proportions for a width of 640, at most 900: 800 x 600 gives 480,
  // while 100 x 400 would give 2560 and is cut to 900. The product is taken in 64 bits because a
  // very tall picture would overflow an int.
  const int rows_height = static_cast<int>(std::min<long long>(static_cast<long long>(h) * 640 / w, 900));
  gtk_widget_set_size_request(scrolled, 640, rows_height);
  const std::string text = textize_text(src);
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text.c_str(),
                           static_cast<gint>(text.size()));
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  gtk_container_add(GTK_CONTAINER(art_window), scrolled);
  gtk_widget_show_all(art_window);
  g_object_unref(src);
  set_cursor(GDK_TOP_LEFT_ARROW);
}

void save_another_type(GtkMenuItem *, const char *type) {
  if (!type || (std::strcmp(type, "html") != 0 && std::strcmp(type, "ps") != 0)) {
    g_warning("save_another_type(textize): internal error(type=%s)", type ? type : "(null)");
    return;
  }
  if (selector) return;
  gchar *title = g_strdup_printf(_("SAVING %s FILE"), type);
  selector = gtk_file_chooser_dialog_new(title, app ? GTK_WINDOW(app) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
                                         _("_Cancel"), GTK_RESPONSE_CANCEL, _("_OK"), GTK_RESPONSE_OK, nullptr);
  g_free(title);
  g_object_add_weak_pointer(G_OBJECT(selector), reinterpret_cast<gpointer *>(&selector));
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(selector), FALSE);
  // The type is added after the existing extension: "photo.png" is proposed as "photo.png.html".
  gchar *name = g_strdup_printf("%s.%s", get_current_filename(), type);
  // An absolute name also chooses the folder: "/pics/a.png.ps" opens "/pics" with "a.png.ps" typed
  // in. The base name is set separately because the file usually does not exist yet and so cannot
  // be selected.
  if (g_path_is_absolute(name)) {
    gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(selector), name);
    gchar *base = g_path_get_basename(name);
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selector), base);
    g_free(base);
  } else {
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(selector), name);
  }
  g_free(name);
  gtk_window_set_position(GTK_WINDOW(selector), GTK_WIN_POS_CENTER);
  gtk_window_set_modal(GTK_WINDOW(selector), TRUE);
  // The type names one of two literals; the handler keeps the pointer.
  const char *key = std::strcmp(type, "html") == 0 ? "html" : "ps";
  g_signal_connect(selector, "response", G_CALLBACK(on_selector_response), const_cast<char *>(key));
  gtk_widget_show_all(selector);
}

void save_html_file(const char *file) {
  put_string_to_appbar(_("HTMLize: EXECUTING..."));
  if (!get_pbuf()) return;
  GdkPixbuf *src = source_picture();
  if (!src) return;
  const std::string refusal = textize_art_refusal(gdk_pixbuf_get_width(src), gdk_pixbuf_get_height(src));
  if (!refusal.empty()) {
    g_object_unref(src);
    put_string_to_appbar((std::string(_("HTMLize: ")) + refusal).c_str());
    return;
  }
  const std::string html = textize_html(src, get_current_filename());
  // The page is complete in the string by now, so the picture can go before the file is written.
  g_object_unref(src);
  std::string error;
  if (!textize_write_file(file, html, &error)) {
    put_string_to_appbar(_("HTMLize: FAILED"));
    report_write_error(file, error);
    return;
  }
  put_string_to_appbar(_("HTMLize: DONE"));
}

void save_ps_file(const char *file) {
  if (!file || !*file) return;
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf) return;
  // The picture before the export, and whether it had unsaved changes.
  GdkPixbuf *kept = gdk_pixbuf_copy(ii->pbuf);
  if (!kept) return;
  // Read before the filter runs, since the filter and the restoring work on the same record.
  const int was_modified = ii->modified;
  const std::string refusal =
      textize_vector_refusal(gdk_pixbuf_get_width(ii->pbuf), gdk_pixbuf_get_height(ii->pbuf));
  // Checked on the whole picture, even with an area selected, and before the filter, so that a
  // refusal leaves the picture untouched.
  if (!refusal.empty()) {
    g_object_unref(kept);
    put_string_to_appbar((std::string(_("Vectorize: ")) + refusal).c_str());
    return;
  }
  filter_exec(nullptr, "Outline(for PostScriptize)");
  // Reads the record again after the filter, so what is traced is the outlined picture, cut to the
  // selection if there is one.
  GdkPixbuf *src = source_picture();
  std::string error;
  bool written = false;
  if (src) {
    const std::string ps = textize_postscript(src, get_current_filename());
    g_object_unref(src);
    written = textize_write_file(file, ps, &error);
  } else {
    error = "out of memory";
  }
  put_string_to_appbar(written ? _("Vectorize: DONE") : _("Vectorize: FAILED"));
  // Runs whether or not the file was written, so a failure also gets the picture back. The local
  // reference is released only after the record has been given the picture.
  update_pbuf(kept);
  g_object_unref(kept);
  // The restored picture keeps the unsaved-changes mark it had before the export.
  if (was_modified) image_changed();
  // Reported last, when the picture and its mark are already restored behind the error box.
  if (!written) report_write_error(file, error);
}
