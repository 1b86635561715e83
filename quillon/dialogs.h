// The one place where the editor asks the user something: question boxes, the
// unsaved-changes box, file choosers and the non-modal error box. Tests install a
// hook that answers instead of a person; without a hook the real dialogs run.
#ifndef QUILLON_DIALOGS_H
#define QUILLON_DIALOGS_H

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

enum class DialogKind {
  Question,        // Yes/No question box
  UnsavedChanges,  // "Close and _lose changes" / "_Save file" / "_Cancel closing"
  OpenFiles,       // file chooser, open action, several files
  SaveFile,        // file chooser, save action
  Error,           // non-modal error box (the answer is ignored)
  ModalError,      // modal error box without parent that waits for Close
  Info             // modal information box with one OK button (the answer is ignored)
};

// What is asked. `folder` is the chooser's starting folder (a full name, may be
// empty); `preset` the full name or file name the chooser starts on (may be empty).
struct DialogRequest {
  DialogKind kind;
  std::string title;
  std::string text;
  std::string folder;
  std::string preset;
};

// Answers of question boxes, as the framework compares them.
enum { DIALOG_YES = 0, DIALOG_NO = 1 };
// Answers of the unsaved-changes box.
enum { UNSAVED_LOSE = 0, UNSAVED_SAVE = 1, UNSAVED_CANCEL = 2 };

// `response`: DIALOG_YES/DIALOG_NO, UNSAVED_*, or for choosers 1 = accepted with
// `names` (the editor's full names) and 0 = cancelled.
struct DialogAnswer {
  int response = -1;
  std::vector<std::string> names;
};

using DialogHook = std::function<DialogAnswer(const DialogRequest &)>;
// Installs (or with an empty function removes) the hook that answers every dialog.
void dialogs_set_hook(DialogHook hook);

// A modal Yes/No question box; DIALOG_YES or DIALOG_NO (also when it is closed).
int dialogs_ask_yes_no(const std::string &title, const std::string &text);
// The unsaved-changes warning box; UNSAVED_CANCEL when it is closed.
int dialogs_ask_unsaved(const std::string &title, const std::string &text);
// File choosers: the chosen full names, empty when cancelled.
std::vector<std::string> dialogs_choose_open(const std::string &title, const std::string &folder);
std::vector<std::string> dialogs_choose_save(const std::string &title, const std::string &folder,
                                             const std::string &preset);
// The non-modal error box with a single Close button; returns at once.
void dialogs_show_error(const std::string &text, GtkWidget *parent);
// A modal error box without parent, with a single Close button; returns when closed.
void dialogs_show_modal_error(const std::string &text);
// A modal box over the main window titled `title`, with `text` as a label and one
// OK button; returns when closed.
void dialogs_show_info(const std::string &title, const std::string &text);

#endif
