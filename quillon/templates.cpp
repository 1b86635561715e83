// Template expansion on the current tab, the template area of the preferences
// dialog and the "Add/Edit Template" dialog.
#include "templates.h"

#include <glib/gi18n.h>

#include <string>

#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "main_window.h"

// Expands a stored template in place of the word at the caret, and lets the user browse, add, edit
// and delete templates in a list. Selecting a row sets current_key and refreshes the read-only
// display; the Edit and Delete handlers then work on current_key, while Add starts from an empty
// dialog. Add and Edit share one modal dialog run, and each handler changes the template store
// first and the visible rows after it. The widgets, the list store and current_key are shared
// through globals, which are reset when the area's box is destroyed, so code that runs without an
// area has to check for null.
TemplateArea template_area;
// An owned copy of the chosen template's name, or null when none is chosen. Change it through
// set_current_key, which frees the old string.
gchar *current_key = nullptr;
// Filled by create_edit_template_dialog and emptied again at the end of run_template_dialog, so
// its widget pointers hold only while the dialog exists.
EditTemplateDialog edit_template_dialog;

namespace {

// The old string is freed before the new one is copied, so `name` must not point into current_key
// itself. Null clears the key, since g_strdup(NULL) gives NULL.
void set_current_key(const gchar *name) {
  g_free(current_key);
  current_key = g_strdup(name);
}

std::string text_view_text(GtkWidget *view) {
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  // The buffer hands out a newly allocated string; the return copies it into the std::string
  // before g_autofree releases it.
  g_autofree gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  return text;
}

void set_text_view_text(GtkWidget *view, const gchar *text) {
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(view)), text, -1);
}

// The row of the list that shows `name`, other than `except` (may be NULL).
bool find_row(const gchar *name, GtkTreeIter *found, const GtkTreeIter *except) {
  GtkTreeModel *model = GTK_TREE_MODEL(template_area.store);
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
       valid = gtk_tree_model_iter_next(model, &iter)) {
    // For a GtkListStore, user_data identifies the row, so equal values mean the same row.
    // `except` must therefore come from this same store.
    if (except && iter.user_data == except->user_data) continue;
    g_autofree gchar *row_name = nullptr;
    gtk_tree_model_get(model, &iter, 0, &row_name, -1);
    if (g_strcmp0(row_name, name) == 0) {
      *found = iter;
      return true;
    }
  }
  // `found` is left untouched here, so callers may use it only after a true result.
  return false;
}

// Runs the template dialog on the given name and code. Returns TRUE with the
// entered name and code when OK took them; OK with a name the file cannot hold
// keeps the dialog open and says why.
gboolean run_template_dialog(const gchar *name, const gchar *code, std::string *new_name,
                             std::string *new_code) {
  create_edit_template_dialog();
  gtk_entry_set_text(GTK_ENTRY(edit_template_dialog.name), name ? name : "");
  set_text_view_text(edit_template_dialog.code, code ? code : "");
  gboolean accepted = FALSE;
  // Any response other than OK, closing the window included, ends the loop with `accepted` still
  // FALSE and the output strings unchanged.
  while (gtk_dialog_run(GTK_DIALOG(edit_template_dialog.window)) == GTK_RESPONSE_ACCEPT) {
    const gchar *entered = gtk_entry_get_text(GTK_ENTRY(edit_template_dialog.name));
    // The label was left hidden when the dialog was built, so it takes up room only from the first
    // refused name on. `continue` runs the same dialog again with the user's entries intact.
    if (const char *problem = template_name_problem(entered)) {
      gtk_label_set_text(GTK_LABEL(edit_template_dialog.reason), _(problem));
      gtk_widget_show(edit_template_dialog.reason);
      continue;
    }
    *new_name = entered;
    *new_code = text_view_text(edit_template_dialog.code);
    accepted = TRUE;
    break;
  }
  // The entry owns the text behind `entered`, so name and code have to be copied out before the
  // widgets are destroyed. Clearing the struct then leaves no pointers to dead widgets.
  gtk_widget_destroy(edit_template_dialog.window);
  edit_template_dialog = EditTemplateDialog{};
  return accepted;
}

// Runs when the area's box is destroyed. It drops the reference kept since gtk_list_store_new, and
// the cleared fields make update_template_display return early and add_template_clicked skip its
// row.
void forget_area(GtkWidget *, gpointer) {
  if (template_area.store) g_object_unref(template_area.store);
  template_area = TemplateArea{};
  set_current_key(nullptr);
}

GtkWidget *area_button(const char *label, GCallback handler) {
  GtkWidget *button = gtk_button_new_with_label(label);
  gtk_container_set_border_width(GTK_CONTAINER(button), 2);
  g_signal_connect(button, "clicked", handler, nullptr);
  return button;
}

// `child` in a framed scroller of at least `height` pixels.
GtkWidget *framed_scroller(GtkWidget *child, int height) {
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  // A width of -1 sets no minimum, so only the height is requested.
  gtk_widget_set_size_request(scrolled, -1, height);
  gtk_container_add(GTK_CONTAINER(scrolled), child);
  return scrolled;
}

}  // namespace

void template_find_and_insert() {
  Editor *editor = main_window.current_editor;
  if (editor == nullptr || editor->kind == KIND_HELP || editor->scintilla == nullptr) return;
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);

  // The whole word around the character before the caret, however far into it the
  // caret stands.
  const gint caret = gtk_scintilla_get_current_pos(sci);
  // Starting from caret - 1 finds a word that ends right at the caret. With "for" at position 0
  // and the caret at 3, the search starts at 2 and gives 0 to 3; with the caret at 2 it starts at
  // 1 and gives the same range.
  const gint word_start = gtk_scintilla_word_start_position(sci, caret - 1, TRUE);
  const gint word_end = gtk_scintilla_word_end_position(sci, caret - 1, TRUE);
  // The checks up to the lookup of the word return before the undo action begins, so begin and end
  // stay paired and an unknown word leaves the text as it was.
  if (word_end <= word_start) return;
  gint got = 0;
  g_autofree gchar *word = gtk_scintilla_get_text_range(sci, word_start, word_end, &got);
  const gchar *stored = template_find(word);
  if (stored == nullptr) return;
  const std::vector<TemplateStep> steps = template_steps(stored);

  // The indentation of the caret's line, taken before the word goes: afterwards the
  // old caret position may already lie on the next line.
  const gint indent =
      gtk_scintilla_get_line_indentation(sci, gtk_scintilla_line_from_position(sci, caret));
  // Groups the removal of the word and all the insertions, so a single undo brings the typed word
  // back.
  gtk_scintilla_begin_undo_action(sci);
  gtk_scintilla_set_selection_start(sci, word_start);
  gtk_scintilla_set_selection_end(sci, word_end);
  // Replacing the selection with nothing deletes the word and leaves the caret at word_start,
  // where the first step inserts.
  gtk_scintilla_replace_sel(sci, "");

  gint mark = -1;
  for (const TemplateStep &step : steps) {
    switch (step.kind) {
      case TemplateStep::LineBreak: {
        gtk_scintilla_add_text(sci, 1, "\n");
        // The caret is already behind the new line break, so this is the number of the new line,
        // which gets the indentation of the line where expansion began.
        const gint line = gtk_scintilla_line_from_position(sci, gtk_scintilla_get_current_pos(sci));
        gtk_scintilla_set_line_indentation(sci, line, indent);
        // Moves the caret behind the indentation; otherwise the following characters would go in
        // front of it.
        gtk_scintilla_goto_pos(sci, gtk_scintilla_get_line_indent_position(sci, line));
        break;
      }
      case TemplateStep::CaretMark:
        // Later steps insert at or behind this position, so it stays valid. With word_start 10 and
        // the steps a, b, mark, c, the mark is 12 and the caret ends between b and c. If there are
        // several marks, the last one counts.
        mark = gtk_scintilla_get_current_pos(sci);
        break;
      case TemplateStep::Tab:
      case TemplateStep::Character:
        // The length of 1 is passed explicitly, so the single character needs no terminating zero.
        gtk_scintilla_add_text(sci, 1, &step.character);
        break;
    }
  }
  // Without a mark the caret stays behind the last inserted text.
  if (mark >= 0) {
    gtk_scintilla_set_current_pos(sci, mark);
    // Setting the current position leaves the anchor where it was, which would select the text in
    // between. Setting both ends to the mark leaves an empty selection.
    gtk_scintilla_set_selection_start(sci, mark);
    gtk_scintilla_set_selection_end(sci, mark);
  }
  gtk_scintilla_end_undo_action(sci);
}

void create_edit_template_dialog() {
  GtkWindow *parent = main_window.window ? GTK_WINDOW(main_window.window) : nullptr;
  GtkWidget *dialog = gtk_dialog_new_with_buttons(
      _("Add/Edit Template"), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "gtk-ok",
      GTK_RESPONSE_ACCEPT, "gtk-cancel", GTK_RESPONSE_REJECT, nullptr);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 400, 300);
  GtkWidget *content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));

  GtkWidget *name_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(name_row), 8);
  gtk_box_pack_start(GTK_BOX(name_row), gtk_label_new(_("Name/Shortcut:")), FALSE, FALSE, 0);
  GtkWidget *name = gtk_entry_new();
  gtk_box_pack_start(GTK_BOX(name_row), name, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), name_row, FALSE, FALSE, 0);

  GtkWidget *reason = gtk_label_new("");
  // Exempts the label from the gtk_widget_show_all below; run_template_dialog shows it when it
  // refuses a name.
  gtk_widget_set_no_show_all(reason, TRUE);
  gtk_box_pack_start(GTK_BOX(content), reason, FALSE, FALSE, 0);

  GtkWidget *code_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(code_row), 8);
  GtkWidget *code_label = gtk_label_new(_("Code:"));
  gtk_widget_set_valign(code_label, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(code_row), code_label, FALSE, FALSE, 0);
  GtkWidget *scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  GtkWidget *code = gtk_text_view_new();
  gtk_container_add(GTK_CONTAINER(scrolled), code);
  gtk_box_pack_start(GTK_BOX(code_row), scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), code_row, TRUE, TRUE, 0);

  gtk_widget_show_all(content);
  // The initializer is positional, so its order must match the fields of EditTemplateDialog.
  edit_template_dialog = EditTemplateDialog{dialog, name, code, reason};
}

// Builds the area and fills the global template_area. It overwrites the fields without releasing
// earlier ones, so the previous area must have been destroyed first.
GtkWidget *template_area_create() {
  template_area.store = gtk_list_store_new(1, G_TYPE_STRING);
  if (templates) {
    GHashTableIter iter;
    gpointer key;
    g_hash_table_iter_init(&iter, templates);
    // A hash table has no fixed order, so the rows start unsorted; clicking the column header
    // sorts them. The store copies each key, so rows do not depend on the table's strings.
    while (g_hash_table_iter_next(&iter, &key, nullptr)) {
      GtkTreeIter row;
      gtk_list_store_append(template_area.store, &row);
      gtk_list_store_set(template_area.store, &row, 0, static_cast<const gchar *>(key), -1);
    }
  }

  GtkWidget *list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(template_area.store));
  GtkTreeViewColumn *column = gtk_tree_view_column_new_with_attributes(
      _("Name/Shortcut"), gtk_cell_renderer_text_new(), "text", 0, nullptr);
  gtk_tree_view_column_set_sort_column_id(column, 0);
  gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(list), 0);
  GtkTreeSelection *selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(list));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_SINGLE);
  g_signal_connect(selection, "changed", G_CALLBACK(template_row_activated), nullptr);
  GtkWidget *list_scrolled = framed_scroller(list, 120);

  GtkWidget *buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  template_area.add_button = area_button(_("Add..."), G_CALLBACK(add_template_clicked));
  template_area.edit_button = area_button(_("Edit..."), G_CALLBACK(edit_template_clicked));
  template_area.delete_button = area_button(_("Delete"), G_CALLBACK(delete_template_clicked));
  gtk_box_pack_start(GTK_BOX(buttons), template_area.add_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), template_area.edit_button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), template_area.delete_button, FALSE, FALSE, 0);

  GtkWidget *top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(top), list_scrolled, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(top), buttons, FALSE, FALSE, 0);

  GtkWidget *display = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(display), FALSE);
  GtkWidget *display_scrolled = framed_scroller(display, 100);

  GtkWidget *box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(box), top, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), display_scrolled, TRUE, TRUE, 0);
  g_signal_connect(box, "destroy", G_CALLBACK(forget_area), nullptr);

  template_area.box = box;
  template_area.list = list;
  template_area.selection = selection;
  template_area.display = display;
  // Nothing is chosen at first, so Edit and Delete do nothing until a row is selected.
  set_current_key(nullptr);
  return box;
}

void template_row_activated(GtkTreeSelection *selection, gpointer) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  // "changed" is also emitted when the selection becomes empty; current_key and the display then
  // keep their values.
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  g_autofree gchar *name = nullptr;
  gtk_tree_model_get(model, &iter, 0, &name, -1);
  set_current_key(name);
  update_template_display(template_find(name));
}

// Null is shown as an empty text, which covers a name that template_find does not know.
void update_template_display(const gchar *stored) {
  if (template_area.display == nullptr) return;
  g_autofree gchar *text = template_convert_to_display(stored ? stored : "");
  set_text_view_text(template_area.display, text);
}

void add_template_clicked(GtkWidget *, gpointer) {
  std::string name, code;
  if (!run_template_dialog(nullptr, nullptr, &name, &code)) return;
  // One row per name: adding a name that exists replaces its text in place.
  const bool listed = template_find(name.c_str()) != nullptr;
  g_autofree gchar *stored = template_convert_to_template(code.c_str());
  // `listed` has to be worked out before this call, because afterwards the name would be found in
  // either case.
  template_replace(name.c_str(), stored);
  if (listed || template_area.store == nullptr) return;
  GtkTreeIter row;
  gtk_list_store_append(template_area.store, &row);
  gtk_list_store_set(template_area.store, &row, 0, name.c_str(), -1);
}

void edit_template_clicked(GtkWidget *, gpointer) {
  if (current_key == nullptr) return;
  // A copy, because set_current_key below frees the string while the old name is still needed for
  // the comparison.
  const std::string old_name = current_key;
  // The code as the user wrote it: without the line break that ends every stored
  // text, which storing adds again. Left in, each OK would add an empty line.
  const gchar *old_text = template_find(current_key);
  g_autofree gchar *display = template_convert_to_display(old_text ? old_text : "");
  std::string shown = display;
  // Removes one line break at most, so blank lines the user put at the end survive: "x\n\n" is
  // shown as "x\n".
  if (!shown.empty() && shown.back() == '\n') shown.pop_back();
  std::string name, code;
  if (!run_template_dialog(old_name.c_str(), shown.c_str(), &name, &code)) return;

  // Deleting the old name first makes a rename leave no entry under it; with an unchanged name the
  // entry is simply stored anew.
  template_delete(old_name.c_str());
  g_autofree gchar *stored = template_convert_to_template(code.c_str());
  template_replace(name.c_str(), stored);
  set_current_key(name.c_str());

  GtkTreeModel *model = nullptr;
  GtkTreeIter selected;
  if (gtk_tree_selection_get_selected(template_area.selection, &model, &selected)) {
    // A rename onto another template's name leaves one row for that name.
    GtkTreeIter other;
    // The edited row is passed as the exception, so the row removed is the other one with that
    // name. `selected` stays valid, because list store iterators persist while their row exists.
    if (name != old_name && find_row(name.c_str(), &other, &selected))
      gtk_list_store_remove(template_area.store, &other);
    gtk_list_store_set(template_area.store, &selected, 0, name.c_str(), -1);
  }
  set_text_view_text(template_area.display, code.c_str());
}

void delete_template_clicked(GtkWidget *, gpointer) {
  if (current_key == nullptr) return;
  g_autofree gchar *question =
      g_strdup_printf(_("Are you sure you want to delete template %s?"), current_key);
  // Any answer but yes leaves the template and its row in place.
  if (dialogs_ask_yes_no("", question) != DIALOG_YES) return;
  GtkTreeIter row;
  const std::string name = current_key;
  template_delete(name.c_str());
  if (find_row(name.c_str(), &row, nullptr)) gtk_list_store_remove(template_area.store, &row);
  // Key and display are cleared last, because removing a row can change the selection and run
  // template_row_activated, which sets both.
  set_current_key(nullptr);
  set_text_view_text(template_area.display, "");
}
