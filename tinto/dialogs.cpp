// Modal message, error and question boxes, with the test hook.
#include "dialogs.h"

#include <glib/gi18n.h>

#include <string>

#include "app.h"

namespace {

// Null means real boxes. Each entry point tests it before creating a widget, so a hooked call
// needs no window.
DialogHook dialog_hook = nullptr;

// Accepts any widget inside a window and climbs to its toplevel. With neither a parent nor an
// application window the result is null, and the box has no parent.
GtkWindow *parent_window(GtkWidget *parent) {
  GtkWidget *w = parent ? parent : app;
  return w ? GTK_WINDOW(gtk_widget_get_toplevel(w)) : nullptr;
}

void show_box(GtkWidget *parent, GtkMessageType type, DialogKind kind, const char *text) {
  if (dialog_hook) {
    dialog_hook(kind, text);
    return;
  }
  // The text goes through "%s" because it may hold a file name, where a percent sign would
  // otherwise be read as a format.
  GtkWidget *box = gtk_message_dialog_new(parent_window(parent), GTK_DIALOG_MODAL, type, GTK_BUTTONS_OK, "%s", text);
  // Blocks in a nested main loop until the user responds. It doesn't destroy the box, hence the
  // next call.
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
}

}  // namespace

void tinto_set_dialog_hook(DialogHook hook) { dialog_hook = hook; }

void show_message_dialog(GtkWidget *parent, const char *text) {
  show_box(parent, GTK_MESSAGE_INFO, DialogKind::Message, text);
}

void show_error_dialog(GtkWidget *parent, const char *text) {
  show_box(parent, GTK_MESSAGE_ERROR, DialogKind::Error, text);
}

UnsavedAnswer ask_unsaved_changes(GtkWidget *parent, const char *file, const char *question) {
  std::string text = std::string(_("The image has unsaved changes:\n")) + (file ? file : "") + "\n\n" +
                     (question ? question : "");
  // The hook's number is cast unchecked, so it must be one of the UnsavedAnswer values 0 to 2.
  if (dialog_hook) return static_cast<UnsavedAnswer>(dialog_hook(DialogKind::UnsavedChanges, text.c_str()));
  GtkWidget *box = gtk_message_dialog_new(parent_window(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Discard"), GTK_RESPONSE_REJECT,
                         _("_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
  int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  if (response == GTK_RESPONSE_ACCEPT) return UNSAVED_SAVE;
  if (response == GTK_RESPONSE_REJECT) return UNSAVED_DISCARD;
  // Closing the box or pressing Escape gives neither response above and so counts as Cancel,
  // leaving the changes alone.
  return UNSAVED_CANCEL;
}

bool ask_revert(GtkWidget *parent, const char *file) {
  std::string text = std::string(_("The image has unsaved changes:\n")) + (file ? file : "") + "\n\n" +
                     _("Revert to the saved file and lose them?");
  // Here 1 means Revert, while for UnsavedChanges the same number means Discard, so a hook serving
  // both must look at the kind.
  if (dialog_hook) return dialog_hook(DialogKind::Revert, text.c_str()) == 1;
  GtkWidget *box = gtk_message_dialog_new(parent_window(parent), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                          GTK_BUTTONS_NONE, "%s", text.c_str());
  gtk_dialog_add_buttons(GTK_DIALOG(box), _("_Cancel"), GTK_RESPONSE_CANCEL, _("_Revert"), GTK_RESPONSE_ACCEPT,
                         nullptr);
  // Enter picks Cancel here, unlike the Save default of the unsaved-changes box, because reverting
  // loses the changes.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
  int response = gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  return response == GTK_RESPONSE_ACCEPT;
}
