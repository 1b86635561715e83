// Every message and question box of the workbench goes through here, so that tests
// can answer them without a person at the screen.
#pragma once

#include <gtk/gtk.h>

enum class DialogKind { Message, Error, UnsavedChanges, Revert };

// Answers of the unsaved-changes question.
enum UnsavedAnswer { UNSAVED_SAVE = 0, UNSAVED_DISCARD = 1, UNSAVED_CANCEL = 2 };

// When set, called instead of showing a box: gets the kind and the text and returns
// the answer (ignored for message and error boxes).
using DialogHook = int (*)(DialogKind kind, const char *text);
void tinto_set_dialog_hook(DialogHook hook);

// Modal boxes with one OK button; `parent` null means the application window.
void show_message_dialog(GtkWidget *parent, const char *text);
void show_error_dialog(GtkWidget *parent, const char *text);
// "The image has unsaved changes: <file>" and `question`, with Save, Discard and
// Cancel.
UnsavedAnswer ask_unsaved_changes(GtkWidget *parent, const char *file, const char *question);
// "The image has unsaved changes: <file>" and whether to revert, with Revert and
// Cancel; true for Revert. A hook answers 1 for Revert.
bool ask_revert(GtkWidget *parent, const char *file);
