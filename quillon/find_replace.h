// The Find and the Find and Replace windows. Both are non-modal, exist at most once
// (created on first use, shown again later, forgotten when destroyed) and act on the
// tab that is current when a button is pressed.
#ifndef QUILLON_FIND_REPLACE_H
#define QUILLON_FIND_REPLACE_H

#include <gtk/gtk.h>

// The controls both windows share. `window` is NULL while the window does not exist.
struct FindDialog {
  GtkWidget *window = nullptr;
  GtkWidget *search_entry = nullptr;    // "RegExp/String to search"
  GtkWidget *whole_document = nullptr;  // "Search": "Whole document" (default)
  GtkWidget *from_cursor = nullptr;     //           "From cursor"
  GtkWidget *regexp = nullptr;          // "Type": "RegExp"
  GtkWidget *string = nullptr;          //         "String" (default)
  GtkWidget *whole_word = nullptr;      // "Whole word" (off)
  GtkWidget *ignore_case = nullptr;     // "Ignore case while searching" (on)
  GtkWidget *close_button = nullptr;
  GtkWidget *find_button = nullptr;
};

struct ReplaceDialog : FindDialog {
  GtkWidget *replace_entry = nullptr;       // "String to Replace"
  GtkWidget *prompt = nullptr;              // "Prompt before Replace" (off)
  GtkWidget *replace_all_button = nullptr;  // "Replace _all"; find_button is "Find and Replace"
};

extern FindDialog find_dialog;
extern ReplaceDialog replace_dialog;

// Edit menu: Find (not for help tabs) and Replace.
void on_find1_activate(GtkWidget *widget, gpointer data);
void on_replace1_activate(GtkWidget *widget, gpointer data);

void find_create();
void find_clicked(GtkButton *button, gpointer data);
gboolean find_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer data);
void find_destroy(GtkButton *button, gpointer data);
void find_destroyed(GtkWidget *widget, gpointer data);

void replace_create();
void replace_clicked(GtkButton *button, gpointer data);
// The answer (DIALOG_YES or DIALOG_NO) to "Do you want to replace this occurence?":
// Yes replaces the selected match. replace_clicked then offers the next one.
void replace_prompt_reply(int answer);
void replace_all_clicked(GtkButton *button, gpointer data);
gboolean replace_key_press_event(GtkWidget *widget, GdkEventKey *event, gpointer data);
void replace_destroy(GtkButton *button, gpointer data);
void replace_destroyed(GtkWidget *widget, gpointer data);

#endif
