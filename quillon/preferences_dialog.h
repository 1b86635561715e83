// The preferences dialog: three pages ("Editor", "Colour", "PHP Coding") that edit a
// working copy of the settings, `temp_preferences`, with a sample editor that shows
// the highlighting of the copy as it changes. Apply and OK make the copy the live
// settings, save them and set up every open tab again; Cancel drops what changed
// since the last Apply (template changes are made on the table at once).
#ifndef QUILLON_PREFERENCES_DIALOG_H
#define QUILLON_PREFERENCES_DIALOG_H

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

// The response of the Apply button, which applies without closing the dialog.
constexpr gint PREFERENCES_RESPONSE_APPLY = GTK_RESPONSE_APPLY;

// The dialog's widgets while it exists; `window` is NULL otherwise.
struct PreferencesDialog {
  GtkWidget *window = nullptr;
  GtkWidget *notebook = nullptr;
  GtkWidget *apply_button = nullptr;

  // Page "Editor".
  GtkWidget *tab_size = nullptr;  // slider 0..16
  GtkWidget *show_indentation_guides = nullptr;
  GtkWidget *line_wrapping = nullptr;
  GtkWidget *use_tabs_instead_spaces = nullptr;
  GtkWidget *edge_mode = nullptr;
  GtkWidget *edge_colour = nullptr;  // colour button
  GtkWidget *edge_column = nullptr;  // slider 0..160
  GtkWidget *save_session = nullptr;
  GtkWidget *single_instance_only = nullptr;

  // Page "Colour".
  GtkWidget *element_combo = nullptr;  // editable list of the 48 element labels
  GtkWidget *font_combo = nullptr;     // editable list of the font families
  GtkWidget *size_combo = nullptr;     // editable list of the sizes
  GtkWidget *sample = nullptr;         // read-only editing widget with the sample text
  GtkWidget *bold = nullptr;
  GtkWidget *italic = nullptr;
  GtkWidget *fore = nullptr;  // colour buttons
  GtkWidget *back = nullptr;

  // Page "PHP Coding".
  GtkWidget *php_binary = nullptr;
  GtkWidget *php_file_extensions = nullptr;
  GtkWidget *delay = nullptr;  // slider 0..2500 ms

  // Position of each entry text in the font and size lists.
  std::map<std::string, gint> font_positions;
  std::map<std::string, gint> size_positions;

  // Set while the highlighting controls are filled from the working copy: their
  // changes are then not read back.
  bool filling = false;
};
extern PreferencesDialog preferences_dialog;

// The label of the style element being edited ("Default" at first).
extern std::string current_highlighting_element;

// The 48 element labels in the order the dialog lists them.
extern const char *const preferences_element_labels[48];

// Copies the settings into the working copy and builds the dialog (not shown yet).
void preferences_dialog_create();
// The working copy becomes the settings and is saved; every editing tab is set up
// again and re-highlighted when its name belongs to a language.
void apply_preferences();
void set_current_preferences();

// The style elements (indices into preferences_style_elements) whose dialog labels
// match `label` over the length of the shorter of the two, in list order.
std::vector<int> preferences_matching_elements(const char *label);

// The sample text of the Colour page.
extern const char *const preferences_sample_text;

// Handlers of the controls, each writing into the working copy.
void on_tab_size_changed(GtkRange *range, gpointer data);
void on_show_indentation_guides_toggle(GtkToggleButton *button, gpointer data);
void on_line_wrapping_toggle(GtkToggleButton *button, gpointer data);
void on_use_tabs_instead_spaces_toggle(GtkToggleButton *button, gpointer data);
void on_edge_mode_toggle(GtkToggleButton *button, gpointer data);
void on_edge_colour_changed(GtkColorButton *button, gpointer data);
void on_edge_column_changed(GtkRange *range, gpointer data);
void on_save_session_toggle(GtkToggleButton *button, gpointer data);
void on_single_instance_only_toggle(GtkToggleButton *button, gpointer data);
void on_php_binary_location_changed(GtkEditable *entry, gpointer data);
void on_php_file_extensions_changed(GtkEditable *entry, gpointer data);
void on_calltip_delay_changed(GtkRange *range, gpointer data);

// Handlers of the highlighting controls.
void on_element_entry_changed(GtkComboBox *combo, gpointer data);
void on_fontname_entry_changed(GtkComboBox *combo, gpointer data);
void on_fontsize_entry_changed(GtkComboBox *combo, gpointer data);
void on_bold_toggle(GtkToggleButton *button, gpointer data);
void on_italic_toggle(GtkToggleButton *button, gpointer data);
void on_fore_changed(GtkColorButton *button, gpointer data);
void on_back_changed(GtkColorButton *button, gpointer data);

#endif
