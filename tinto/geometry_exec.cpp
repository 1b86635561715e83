// process_exec: a resize, turn or mirror of the picture or of the selected area, and
// the factor and size dialogs that rescale the whole picture.
#include "geometry_exec.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cstring>

#include "app.h"
#include "geometry.h"
#include "utils.h"

namespace {

ScaleSettings msi;
GtkWidget *dialog = nullptr;

void size_changed_status(GdkPixbuf *pb) {
  gchar *text = g_strdup_printf(_("Size changed: (%d x %d)"), gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb));
  put_string_to_appbar(text);
  g_free(text);
}

// Installs a rescaled picture as the current image.
void install_scaled(GdkPixbuf *scaled) {
  if (!scaled) return;
  update_pbuf(scaled);
  g_object_unref(scaled);
  image_changed();
  size_changed_status(get_pbuf());
}

// Registers a widget of the dialog under its name.
void name_widget(GtkWidget *w, const char *name) {
  gtk_widget_set_name(w, name);
  g_object_set_data(G_OBJECT(dialog), name, w);
}

// The dialog frame shared by both: title, placement at the mouse, fixed size, the
// content box and the Cancel and OK buttons.
GtkWidget *new_scale_dialog(const char *title) {
  dialog = gtk_dialog_new();
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer *>(&dialog));
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_MOUSE);
  gtk_window_set_resizable(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  if (app) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(app));
  name_widget(dialog, "dialog_scale_factor");
  GtkWidget *vbox = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  name_widget(vbox, "dialog_vbox");
  GtkWidget *cancel = gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Cancel"), GTK_RESPONSE_CANCEL);
  GtkWidget *ok = gtk_dialog_add_button(GTK_DIALOG(dialog), _("_OK"), GTK_RESPONSE_OK);
  gtk_widget_set_can_default(ok, TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  name_widget(gtk_widget_get_parent(ok), "dialog_action_area");
  name_widget(cancel, "btn_cancel");
  name_widget(ok, "btn_ok");
  return vbox;
}

// Spin buttons take no page size: GTK warns about one.
GtkWidget *new_spin(double value, double lower, double upper, double step, double page, int digits,
                    GtkAdjustment **adjustment) {
  GtkAdjustment *adj = gtk_adjustment_new(value, lower, upper, step, page, 0.0);
  if (adjustment) *adjustment = adj;
  return gtk_spin_button_new(adj, 1.0, digits);
}

void scale_factor_changed(GtkSpinButton *spin, gpointer) {
  msi.factor = gtk_spin_button_get_value(spin);
  GdkPixbuf *pb = get_pbuf();
  if (!pb || !msi.target_label) return;
  gchar *text = g_strdup_printf("(W x H) = (%d x %d)", static_cast<int>(gdk_pixbuf_get_width(pb) * msi.factor + 0.5),
                                static_cast<int>(gdk_pixbuf_get_height(pb) * msi.factor + 0.5));
  gtk_label_set_text(GTK_LABEL(msi.target_label), text);
  g_free(text);
}

void on_scale_factor_ok_button_clicked() {
  if (dialog) gtk_widget_destroy(dialog);
  GdkPixbuf *pb = get_pbuf();
  if (!pb || (msi.factor > 0.99 && msi.factor < 1.01)) return;
  install_scaled(scale_image(pb, msi.factor));
}

// Guards the width and height handlers against answering each other without end
// when rounding makes the two sizes disagree.
int aspect_depth = 0;

// With "Keep aspect ratio" on, a new `value` of one side (the picture's side `side`)
// gives the other side trunc(other_side / side x value + 0.5); when that differs from
// `*other_size`, the other spin takes it (running its own handler) and it is stored.
// The side is first held to the spin's range, so that what is stored is what the spin
// shows, also for a side far past its end or past INT_MAX.
void follow_aspect(int value, int side, int other_side, int *other_size, GtkAdjustment *other_adjustment) {
  if (!msi.keep_aspect || aspect_depth > 2) return;
  const double wanted = static_cast<double>(other_side) / side * value + 0.5;
  const int other = static_cast<int>(std::clamp(wanted, gtk_adjustment_get_lower(other_adjustment),
                                                gtk_adjustment_get_upper(other_adjustment)));
  if (other == *other_size) return;
  aspect_depth++;
  gtk_adjustment_set_value(other_adjustment, other);
  aspect_depth--;
  *other_size = other;
}

void scale_xsize_changed(GtkSpinButton *spin, gpointer) {
  msi.x_size = gtk_spin_button_get_value_as_int(spin);
  if (GdkPixbuf *pb = get_pbuf())
    follow_aspect(msi.x_size, gdk_pixbuf_get_width(pb), gdk_pixbuf_get_height(pb), &msi.y_size, msi.y_adjustment);
}

void scale_ysize_changed(GtkSpinButton *spin, gpointer) {
  msi.y_size = gtk_spin_button_get_value_as_int(spin);
  if (GdkPixbuf *pb = get_pbuf())
    follow_aspect(msi.y_size, gdk_pixbuf_get_height(pb), gdk_pixbuf_get_width(pb), &msi.x_size, msi.x_adjustment);
}

void on_button_keep_asp_clicked(GtkButton *, gpointer) { msi.keep_aspect = !msi.keep_aspect; }

void on_scale_size_ok_button_clicked() {
  if (dialog) gtk_widget_destroy(dialog);
  GdkPixbuf *pb = get_pbuf();
  if (!pb) return;
  if (msi.x_size == gdk_pixbuf_get_width(pb) && msi.y_size == gdk_pixbuf_get_height(pb)) return;
  install_scaled(gdk_pixbuf_scale_simple(pb, msi.x_size, msi.y_size, GDK_INTERP_BILINEAR));
}

// Mirrors or turns by half the whole picture in its own pixels when nothing but the
// image record holds it: the result needs no second picture to fill, and the old one
// none to be freed. True when it was done so.
bool turn_or_mirror_in_place(const char *name, bool has_area) {
  if (has_area || !tinto_picture_held_by_record_only()) return false;
  if (std::strcmp(name, "Flip Horizontal") == 0) return flip_in_place(get_pbuf(), 0);
  if (std::strcmp(name, "Flip Vertical") == 0) return flip_in_place(get_pbuf(), 1);
  if (std::strcmp(name, "Rotate 180deg.") == 0) return rotate_180_in_place(get_pbuf());
  return false;
}

void on_cancel_button_clicked() {
  if (dialog) gtk_widget_destroy(dialog);
}

void on_factor_response(GtkDialog *, gint response, gpointer) {
  if (response == GTK_RESPONSE_OK) on_scale_factor_ok_button_clicked();
  else on_cancel_button_clicked();
}

void on_size_response(GtkDialog *, gint response, gpointer) {
  if (response == GTK_RESPONSE_OK) on_scale_size_ok_button_clicked();
  else on_cancel_button_clicked();
}

void on_dialog_destroy(GtkWidget *, gpointer) {
  msi.target_label = nullptr;
  msi.x_adjustment = msi.y_adjustment = nullptr;
}

}  // namespace

ScaleSettings *get_scale_settings() { return &msi; }
GtkWidget *scale_dialog() { return dialog; }

void process_exec(GtkMenuItem *, const char *name) {
  ImageInfo *ii = get_image_info();
  if (!ii->pbuf || ii->busy) return;
  ii->busy = 1;
  // The menus and the status text of the busy state are shown only if the main loop
  // turns while the operation runs: a turn before it would only draw them, and the
  // status bar, for a picture about to be replaced.
  tinto_busy_begin(printf_string(_("%s: EXECUTING..."), name).c_str());

  int x = 0, y = 0, w = 0, h = 0;
  const bool has_area = get_clip_rect_area(&x, &y, &w, &h);
  GdkPixbuf *work = has_area ? copy_area_rgb(ii->pbuf, x, y, w, h) : ii->pbuf;
  GdkPixbuf *result = nullptr;
  bool in_place = false;
  if (!work) {
    g_warning("process_exec(geometry): memory allocation failed");
  } else if (!geometry_find(name)) {
    g_warning("process_exec: Internal error: %s", name);
  } else if (!(in_place = turn_or_mirror_in_place(name, has_area))) {
    result = geometry_apply(name, work, gui_operation_context());
  }

  if (result && has_area) {
    const int pw = std::min(gdk_pixbuf_get_width(result), gdk_pixbuf_get_width(ii->pbuf) - x);
    const int ph = std::min(gdk_pixbuf_get_height(result), gdk_pixbuf_get_height(ii->pbuf) - y);
    if (pw > 0 && ph > 0) copy_rgb_into(result, 0, 0, pw, ph, ii->pbuf, x, y);
    // The zoomed view is rebuilt at the current zoom so that it shows the change.
    gchar *percent = g_strdup_printf("%d", static_cast<int>(ii->zoom * 100 + 0.5));
    view_zoom(nullptr, percent);
    g_free(percent);
    draw_clip_rect_area();
  } else if (result) {
    update_pbuf(result);
  } else if (in_place) {
    tinto_picture_changed_in_place();
  }
  if (has_area && work) g_object_unref(work);
  if (result) g_object_unref(result);

  // Nothing changed when there was no result, so the picture keeps its mark.
  if (result || in_place) image_changed();
  tinto_busy_end(printf_string(_("%s: DONE"), name).c_str());
  ii->busy = 0;
}

void on_scale_image_factor_activate(GtkMenuItem *, gpointer) {
  GdkPixbuf *pb = get_pbuf();
  if (!pb || dialog) return;
  GtkWidget *vbox = new_scale_dialog(_("Scale factor"));
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  name_widget(hbox, "hbox_scale_factor");
  GtkWidget *label = gtk_label_new(_("Factor"));
  name_widget(label, "label_scale");
  GtkWidget *spin = new_spin(msi.factor, 0.01, 10.0, 0.01, 0.01, 2, nullptr);
  name_widget(spin, "spnbtn_scale_factor");
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(hbox), spin, TRUE, TRUE, 4);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 4);
  GtkWidget *frame = gtk_frame_new(_("Target size"));
  msi.target_label = gtk_label_new("");
  gtk_container_add(GTK_CONTAINER(frame), msi.target_label);
  gtk_box_pack_start(GTK_BOX(vbox), frame, FALSE, FALSE, 4);
  g_signal_connect(spin, "value-changed", G_CALLBACK(scale_factor_changed), nullptr);
  g_signal_connect(dialog, "response", G_CALLBACK(on_factor_response), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroy), nullptr);
  gtk_widget_show_all(dialog);
}

void on_scale_image_size_activate(GtkMenuItem *, gpointer) {
  GdkPixbuf *pb = get_pbuf();
  if (!pb || dialog) return;
  msi.x_size = gdk_pixbuf_get_width(pb);
  msi.y_size = gdk_pixbuf_get_height(pb);
  GtkWidget *vbox = new_scale_dialog(_("Image size"));
  GtkWidget *hbox = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  name_widget(hbox, "hbox_scale_factor");
  GtkWidget *label = gtk_label_new(_("W x H"));
  name_widget(label, "label_scale");
  GtkWidget *xspin = new_spin(msi.x_size, 5, 10000, 1, 10, 0, &msi.x_adjustment);
  GtkWidget *yspin = new_spin(msi.y_size, 5, 10000, 1, 10, 0, &msi.y_adjustment);
  gtk_widget_set_size_request(xspin, 60, 20);
  gtk_widget_set_size_request(yspin, 60, 20);
  name_widget(xspin, "spnbtn_xsize");
  name_widget(yspin, "spnbtn_ysize");
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(hbox), xspin, TRUE, TRUE, 4);
  gtk_box_pack_start(GTK_BOX(hbox), yspin, TRUE, TRUE, 4);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 4);
  GtkWidget *check = gtk_check_button_new_with_label(_("Keep aspect ratio"));
  name_widget(check, "btn_keep_asp");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(check), msi.keep_aspect != 0);
  gtk_box_pack_start(GTK_BOX(vbox), check, FALSE, FALSE, 4);
  g_signal_connect(xspin, "value-changed", G_CALLBACK(scale_xsize_changed), nullptr);
  g_signal_connect(yspin, "value-changed", G_CALLBACK(scale_ysize_changed), nullptr);
  g_signal_connect(check, "clicked", G_CALLBACK(on_button_keep_asp_clicked), nullptr);
  g_signal_connect(dialog, "response", G_CALLBACK(on_size_response), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroy), nullptr);
  gtk_widget_show_all(dialog);
}
