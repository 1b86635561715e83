// Question boxes, the unsaved-changes box, file choosers and error boxes. With a
// hook installed (the tests' answerer) each request goes to it instead of a dialog.
#include "dialogs.h"

#include <glib/gi18n.h>

#include "main_window.h"
#include "paths.h"

namespace {

// Turns each request into either one call of dialog_hook or a GTK dialog, and reduces the outcome
// to the editor's own answer codes or names. The open and save functions share run_chooser; the
// box functions test the hook themselves before touching GTK, so with a hook set no widget is
// created. Boxes that need an answer block in gtk_dialog_run and destroy the dialog afterwards,
// while dialogs_show_error returns at once and leaves destruction to a response handler. An
// unrecognised answer counts as the cautious choice: no, cancel or an empty list.
DialogHook dialog_hook;

GtkWindow *parent_window() {
  return main_window.window ? GTK_WINDOW(main_window.window) : nullptr;
}

// The URI GTK expects for one of the editor's full names.
std::string uri_of(const std::string &name) {
  g_autoptr(GFile) file = name_to_gfile(name.c_str());
  g_autofree gchar *uri = g_file_get_uri(file);
  return uri;
}

std::vector<std::string> chooser_names(GtkFileChooser *chooser) {
  std::vector<std::string> names;
  // The caller owns both the list and the strings in it, so g_slist_free_full has to release both
  // once the names are copied into the vector.
  GSList *uris = gtk_file_chooser_get_uris(chooser);
  for (GSList *item = uris; item; item = item->next) {
    g_autofree gchar *name = name_from_uri(static_cast<const gchar *>(item->data));
    names.emplace_back(name);
  }
  g_slist_free_full(uris, g_free);
  return names;
}

std::vector<std::string> run_chooser(const DialogRequest &request, GtkFileChooserAction action,
                                     const char *accept_label) {
  // Only a response of exactly 1 passes names on: an untouched answer (-1) or a cancel (0) gives
  // an empty vector even if the hook filled in names.
  if (dialog_hook) {
    DialogAnswer answer = dialog_hook(request);
    return answer.response == 1 ? answer.names : std::vector<std::string>{};
  }
  GtkWidget *dialog = gtk_file_chooser_dialog_new(request.title.c_str(), parent_window(), action,
                                                  _("_Cancel"), GTK_RESPONSE_CANCEL, accept_label,
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser *chooser = GTK_FILE_CHOOSER(dialog);
  // Without this the chooser would offer only local files, and names that stand for remote URIs
  // could not be picked.
  gtk_file_chooser_set_local_only(chooser, FALSE);
  if (action == GTK_FILE_CHOOSER_ACTION_OPEN) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (!request.folder.empty())
    gtk_file_chooser_set_current_folder_uri(chooser, uri_of(request.folder).c_str());
  // Set after the folder, so a preset with a path has the last word on where the chooser opens. A
  // slash decides the case: "/tmp/a.txt" selects that file by its URI, while "a.txt" only fills
  // the name field and leaves the folder alone.
  if (!request.preset.empty()) {
    if (request.preset.find('/') != std::string::npos)
      gtk_file_chooser_set_uri(chooser, uri_of(request.preset).c_str());
    else
      gtk_file_chooser_set_current_name(chooser, request.preset.c_str());
  }
  std::vector<std::string> names;
  // The names have to be read before the dialog is destroyed, because the chooser is the dialog
  // itself.
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) names = chooser_names(chooser);
  gtk_widget_destroy(dialog);
  return names;
}

void destroy_on_response(GtkDialog *dialog, gint, gpointer) {
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

void dialogs_set_hook(DialogHook hook) { dialog_hook = std::move(hook); }

int dialogs_ask_yes_no(const std::string &title, const std::string &text) {
  if (dialog_hook) {
    DialogAnswer answer = dialog_hook({DialogKind::Question, title, text, {}, {}});
    return answer.response == DIALOG_YES ? DIALOG_YES : DIALOG_NO;
  }
  // The text goes through "%s" so that a percent sign in it is shown and not read as a format.
  GtkWidget *dialog = gtk_message_dialog_new(parent_window(), GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s",
                                             text.c_str());
  if (!title.empty()) gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response == GTK_RESPONSE_YES ? DIALOG_YES : DIALOG_NO;
}

int dialogs_ask_unsaved(const std::string &title, const std::string &text) {
  if (dialog_hook) {
    DialogAnswer answer = dialog_hook({DialogKind::UnsavedChanges, title, text, {}, {}});
    if (answer.response == UNSAVED_LOSE || answer.response == UNSAVED_SAVE) return answer.response;
    return UNSAVED_CANCEL;
  }
  GtkWidget *dialog = gtk_message_dialog_new(parent_window(), GTK_DIALOG_MODAL,
                                             GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                                             text.c_str());
  // The button ids are the editor's own 0, 1 and 2. GTK's predefined responses are negative, so
  // closing the window (-4) cannot be mistaken for a button and ends as UNSAVED_CANCEL below.
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), _("Close and _lose changes"), UNSAVED_LOSE,
                         _("_Save file"), UNSAVED_SAVE, _("_Cancel closing"), UNSAVED_CANCEL,
                         nullptr);
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  if (response == UNSAVED_LOSE || response == UNSAVED_SAVE) return response;
  return UNSAVED_CANCEL;
}

std::vector<std::string> dialogs_choose_open(const std::string &title, const std::string &folder) {
  return run_chooser({DialogKind::OpenFiles, title, {}, folder, {}}, GTK_FILE_CHOOSER_ACTION_OPEN,
                     _("_Open"));
}

std::vector<std::string> dialogs_choose_save(const std::string &title, const std::string &folder,
                                             const std::string &preset) {
  return run_chooser({DialogKind::SaveFile, title, {}, folder, preset},
                     GTK_FILE_CHOOSER_ACTION_SAVE, _("_Save"));
}

void dialogs_show_error(const std::string &text, GtkWidget *parent) {
  if (dialog_hook) {
    dialog_hook({DialogKind::Error, {}, text, {}, {}});
    return;
  }
  GtkWindow *window = parent ? GTK_WINDOW(parent) : nullptr;
  GtkWidget *dialog = gtk_message_dialog_new(window, GTK_DIALOG_DESTROY_WITH_PARENT,
                                             GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                             text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "");
  // Nothing waits for this box, so the handler is what destroys it, after the Close button or
  // after closing the window.
  g_signal_connect(dialog, "response", G_CALLBACK(destroy_on_response), nullptr);
  gtk_widget_show(dialog);
}

void dialogs_show_modal_error(const std::string &text) {
  if (dialog_hook) {
    dialog_hook({DialogKind::ModalError, {}, text, {}, {}});
    return;
  }
  GtkWidget *dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR,
                                             GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

void dialogs_show_info(const std::string &title, const std::string &text) {
  if (dialog_hook) {
    dialog_hook({DialogKind::Info, title, text, {}, {}});
    return;
  }
  GtkWidget *dialog = gtk_dialog_new_with_buttons(title.c_str(), parent_window(), GTK_DIALOG_MODAL,
                                                  _("_OK"), GTK_RESPONSE_OK, nullptr);
  GtkWidget *label = gtk_label_new(text.c_str());
  gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  g_object_set(label, "margin", 12, nullptr);
  gtk_container_add(GTK_CONTAINER(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), label);
  // gtk_dialog_run shows the dialog but not a child added by hand, so without this the box would
  // come up without its text.
  gtk_widget_show(label);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}
