// Code templates in the editor: expanding the word before the caret (Ctrl+J), the
// template area of the preferences dialog with its Add, Edit and Delete buttons, and
// the dialog that edits one template. The table and its file are template_db.h.
#ifndef QUILLON_TEMPLATES_H
#define QUILLON_TEMPLATES_H

#include <gtk/gtk.h>

#include "template_db.h"

// Replaces the word at the caret of the current tab by its template, as one undo
// step: every line break of the template is followed by the indentation of the
// word's line, and the caret goes to the template's last caret mark (or stays after
// the inserted text). A word that names no template changes nothing.
void template_find_and_insert();

// The template area of the preferences dialog; its widgets live as long as the
// dialog. `list` shows one "Name/Shortcut" column of the names in `store`.
struct TemplateArea {
  GtkWidget *box = nullptr;       // the whole area, for the dialog to pack
  GtkListStore *store = nullptr;  // one string column: the template names
  GtkWidget *list = nullptr;
  GtkTreeSelection *selection = nullptr;
  GtkWidget *display = nullptr;   // read-only view of the selected template's text
  GtkWidget *add_button = nullptr;
  GtkWidget *edit_button = nullptr;
  GtkWidget *delete_button = nullptr;
};
extern TemplateArea template_area;
// The name of the template selected in the list, or NULL.
extern gchar *current_key;

// Builds the area filled with every template name; returns its box. The area's
// record is cleared when the box is destroyed.
GtkWidget *template_area_create();

// Handlers of the area.
void template_row_activated(GtkTreeSelection *selection, gpointer data);
void update_template_display(const gchar *stored);
void add_template_clicked(GtkWidget *widget, gpointer data);
void edit_template_clicked(GtkWidget *widget, gpointer data);
void delete_template_clicked(GtkWidget *widget, gpointer data);

// The "Add/Edit Template" dialog while it runs (all NULL otherwise). `reason` tells
// why OK did not take a name.
struct EditTemplateDialog {
  GtkWidget *window = nullptr;
  GtkWidget *name = nullptr;  // single-line entry
  GtkWidget *code = nullptr;  // multi-line text view
  GtkWidget *reason = nullptr;
};
extern EditTemplateDialog edit_template_dialog;
void create_edit_template_dialog();

#endif
