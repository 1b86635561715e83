// The preferences dialog: its three pages, the working copy they edit, the sample
// editor of the Colour page and Apply.
#include "preferences_dialog.h"

#include <glib/gi18n.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "dialogs.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "highlighting.h"
#include "main_window.h"
#include "preferences.h"
#include "tab.h"
#include "templates.h"

// Edits a private copy of the settings and publishes it on request. preferences_dialog_create
// copies the live record into temp_preferences and builds the controls from that copy, and the
// signal handlers at the end write changes back to it. Nothing reaches the live record until
// set_current_preferences copies it over and saves; apply_preferences then also reconfigures the
// open editors. The widgets, the list positions and the `filling` flag are shared through this one
// global, so a single dialog can exist at a time, and its pointers are null while there is none.
PreferencesDialog preferences_dialog;
// The text of the element list, in the language of the user interface and possibly only partly
// typed. Every highlighting change looks its target element up again from this text, so it must be
// updated before the controls are refilled.
std::string current_highlighting_element = "Default";

// The display order, which differs from the declaration order of the style elements: position 19
// here is the single-quoted JavaScript string, whose element index is 20. Never use a position in
// this list as a PreferencesStyleId; go through element_of_label. The spelling must equal the
// label in QUILLON_STYLE_ELEMENTS exactly, "Psuedoclass" included, or that lookup yields -1.
const char *const preferences_element_labels[48] = {
    "Default", "Line Number (margin)", "HTML Tag", "HTML Unknown Tag", "HTML Attribute",
    "HTML Unknown Attribute", "HTML Number", "HTML Single-quoted String",
    "HTML Double-quoted String", "HTML Comment", "HTML Entity", "HTML Script", "HTML Question",
    "HTML Value", "JavaScript Multiple-line Comment", "JavaScript Single-line Comment",
    "JavaScript Document Comment", "JavaScript Word", "JavaScript Keyword",
    "JavaScript Single-quoted String", "JavaScript Double-quoted String", "JavaScript Symbol",
    "PHP Default", "PHP 'HString'", "PHP Simple String", "PHP Word", "PHP Number",
    "PHP Variable", "PHP Single-line Comment", "PHP Multiple-line Comment", "CSS Tag",
    "CSS Class", "CSS Psuedoclass", "CSS Unknown Pseudoclass", "CSS Operator", "CSS Identifier",
    "CSS Unknown Identifier", "CSS Value", "CSS Comment", "CSS ID", "CSS Important",
    "CSS Directive", "SQL Word", "SQL Identifier", "SQL Number", "SQL String", "SQL Operator",
    "SQL Comment"};

// Shows PHP and HTML styles together: keywords, variables, numbers, both kinds of quotes and both
// kinds of comments, then tags with an attribute. It has no CSS, JavaScript or SQL, so edits to
// those elements are stored without a visible change here.
const char *const preferences_sample_text =
    "<?php\n"
    "\n"
    "/* A class to implement a car\n"
    "   by Mr Somebody */\n"
    "\n"
    "class Car extends Vehicle\n"
    "\timplements EAccident\n"
    "{\n"
    "\tprivate $PetrolTankFull = true;\n"
    "\tprotected $Name = \"betty\";\n"
    "\tpublic $YearMade = 1999;\n"
    "\n"
    "\tfunction __construct()\n"
    "\t{\n"
    "\t\tparent::__construct();\n"
    "\t\tprint \"Made $Name!\";\n"
    "\t}\n"
    "\t\n"
    "\tprivate function go()\n"
    "\t{\n"
    "\t\t// Just go for it!\n"
    "\t\tprint 'Go!!!';\n"
    "\t}\n"
    "}\n"
    "\n"
    "?>\n"
    "\n"
    "<html>\n"
    " <head>\n"
    "  <title>My test page</title>\n"
    " </head>\n"
    "\n"
    " <body>\n"
    "  <h1 class='winter'>Test</h1>\n"
    " </body>\n"
    "</html>\t\n";

namespace {

// Kept as text because the same strings fill the list and serve as keys of size_positions, where
// std::to_string of a stored size is looked up.
const char *const font_sizes[] = {"6",  "8",  "10", "12", "14", "16", "18",
                                  "20", "22", "24", "26", "32", "48", "72"};

// The element of the settings record that a dialog label stands for.
int element_of_label(const char *label) {
  // Compares with the untranslated label, so callers must pass the original string and not the
  // result of _().
  for (int i = 0; i < PREF_STYLE_COUNT; ++i)
    if (strcmp(preferences_style_elements[i].label, label) == 0) return i;
  // preferences_matching_elements stores this result unchecked and others index the element table
  // with it, so a new dialog label needs its counterpart in the table.
  return -1;
}

// Rounds instead of truncating, so that a byte that set_colour divided by 255 comes back as the
// same byte even when the floating-point product falls just below it. The alpha channel is
// dropped.
gint colour_of(GtkWidget *button) {
  GdkRGBA rgba;
  gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(button), &rgba);
  const auto byte = [](double channel) {
    return static_cast<gint>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
  };
  return scintilla_color(byte(rgba.red), byte(rgba.green), byte(rgba.blue));
}

// Unpacks red from the lowest byte, then green, then blue. The default 16746496 of php_variable
// gives red 0, green 136 and blue 255. Alpha is set to 1 because the settings store none.
void set_colour(GtkWidget *button, gint colour) {
  GdkRGBA rgba = {(colour & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                  ((colour >> 16) & 0xff) / 255.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(button), &rgba);
}

gint whole_value(GtkRange *range) { return static_cast<gint>(gtk_range_get_value(range)); }

// Restyles the sample from the working copy, so that edits are visible before they are applied. It
// does nothing before the Colour page has created the sample and after the dialog is destroyed.
void refresh_sample() {
  if (preferences_dialog.sample == nullptr) return;
  const Preferences copy = temp_preferences;
  scintilla_php_set_lexer(GTK_SCINTILLA(preferences_dialog.sample), copy);
}

// Reads the text in the combo's entry, which may be typed and absent from the list. GTK returns a
// newly allocated string, freed here, and null becomes an empty string.
std::string combo_text(GtkWidget *combo) {
  g_autofree gchar *text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
  return text ? text : "";
}

// Selects the list entry that shows `text`. A text the list lacks (a font that is not
// installed, a size typed in earlier) is put in the entry as it is: showing another
// entry would make the next change of any control store that entry's font or size.
void select_remembered(GtkWidget *combo, const std::map<std::string, gint> &positions,
                       const std::string &text) {
  const auto found = positions.find(text);
  if (found != positions.end()) {
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), found->second);
    return;
  }
  // No row may stay active while the entry shows a text from outside the list. The child of the
  // combo is its entry because both combos passed here are created with one.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo), -1);
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))), text.c_str());
}

// Fills the highlighting controls from one element of the working copy.
void set_controls_to_highlight(int element_index) {
  const PreferencesStyleElement &element = preferences_style_elements[element_index];
  PreferencesDialog &d = preferences_dialog;
  // Setting the combos and check boxes emits the same signals as a user's change. Without this
  // flag, the first of them would read all six controls back while most still show the previous
  // element, and store those values in the new one. It must stay set until the last control is
  // filled.
  d.filling = true;
  const std::string &font = temp_preferences.*element.font;
  // Drops the "!" that marks a Pango family, so "!Sans" is looked up as "Sans". The test for an
  // empty font is needed because substr(1) throws on an empty string.
  select_remembered(d.font_combo, d.font_positions, font.empty() ? font : font.substr(1));
  select_remembered(d.size_combo, d.size_positions,
                    std::to_string(temp_preferences.*element.size));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.bold), temp_preferences.*element.bold);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(d.italic), temp_preferences.*element.italic);
  set_colour(d.fore, temp_preferences.*element.fore);
  set_colour(d.back, temp_preferences.*element.back);
  d.filling = false;
}

// Fills the controls from the element that their changes will be written to: the
// first that the label matches. (Filling from a later match would let the next change
// copy that element's attributes into the first.)
void get_current_highlighting_settings(const char *label) {
  // An empty label would match every element, since it is a prefix of all of them, so the controls
  // keep what they show when the entry is cleared.
  if (label == nullptr || *label == '\0') return;
  const std::vector<int> matches = preferences_matching_elements(label);
  if (!matches.empty()) set_controls_to_highlight(matches.front());
}

// Asks whether a new font or size should go to every element; the text is shown as
// it is.
bool ask_for_every_element(const std::string &text) {
  return dialogs_ask_yes_no("", text) == DIALOG_YES;
}

// Reads the six highlighting controls back into the element being edited.
void get_control_values_to_highlight(int element_index) {
  const PreferencesStyleElement &element = preferences_style_elements[element_index];
  PreferencesDialog &d = preferences_dialog;
  Preferences &p = temp_preferences;

  // The list shows the bare family, while the record stores it with a leading "!", so the prefix
  // is added back before comparing and storing.
  const std::string family = combo_text(d.font_combo);
  const std::string font = "!" + family;
  const std::string &old_font = p.*element.font;
  const size_t shared = std::min(font.size(), old_font.size());
  if (g_ascii_strncasecmp(font.c_str(), old_font.c_str(), shared) != 0) {
    g_autofree gchar *question = g_strdup_printf(
        _("You have just changed the font to %s\n\nWould you like to use this font as the "
          "default for every element?"),
        family.c_str());
    // Yes overwrites the font of all the elements in the working copy; the live settings stay
    // untouched until the copy is applied.
    if (ask_for_every_element(question))
      for (const PreferencesStyleElement &each : preferences_style_elements) p.*each.font = font;
    refresh_sample();
    // The edited element takes the new font whatever the answer was; the question decides about
    // the others.
    p.*element.font = font;
  }

  // strtol stops at the first character that is not a digit, so "14pt" gives 14, while an empty or
  // non-numeric text gives 0. Zero is treated as no size, and the stored one is kept.
  const gint size = static_cast<gint>(strtol(combo_text(d.size_combo).c_str(), nullptr, 10));
  if (size != 0 && size != p.*element.size) {
    g_autofree gchar *question = g_strdup_printf(
        _("You have just changed the font size to %dpt\n\nWould you like to use this font size "
          "as the default for every element?"),
        size);
    if (ask_for_every_element(question))
      for (const PreferencesStyleElement &each : preferences_style_elements) p.*each.size = size;
    refresh_sample();
    p.*element.size = size;
  }

  // These four are read on every change, whichever control caused it, and without a question. That
  // is correct only while the controls show the element being written, which is why filling and
  // writing both take the first match.
  p.*element.bold = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.bold));
  p.*element.italic = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(d.italic));
  p.*element.fore = colour_of(d.fore);
  p.*element.back = colour_of(d.back);
}

// The common end of all six highlighting handlers. It finds the element from the remembered text,
// stores the controls in it and restyles the sample. When the text matches no element, nothing is
// written.
void set_current_highlighting_font() {
  if (preferences_dialog.window == nullptr) return;
  const std::vector<int> matches =
      preferences_matching_elements(current_highlighting_element.c_str());
  if (matches.empty()) return;
  // While set_controls_to_highlight is at work the controls are a mix of two elements, so reading
  // them back is skipped.
  if (!preferences_dialog.filling) get_control_values_to_highlight(matches.front());
  refresh_sample();
}

// --- Building the pages -----------------------------------------------------------

GtkWidget *labelled_row(const char *label, GtkWidget *control, gboolean expand) {
  GtkWidget *row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget *text = gtk_label_new(label);
  gtk_box_pack_start(GTK_BOX(row), text, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(row), control, expand, expand, 0);
  return row;
}

// The value is set before the handler is connected, so building the control writes nothing to the
// working copy. GTK limits the value to 0..max: a stored edge column of 200 shows as 160 on a
// slider with that maximum, yet stays 200 in the copy until the user moves it.
GtkWidget *slider(double max, double value, GCallback handler) {
  GtkWidget *scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, max, 1);
  gtk_scale_set_digits(GTK_SCALE(scale), 0);
  gtk_range_set_value(GTK_RANGE(scale), value);
  g_signal_connect(scale, "value-changed", handler, nullptr);
  return scale;
}

// As with the sliders, the state is set before connecting, so the handler first runs on a real
// change.
GtkWidget *check_box(GtkWidget *page, const char *label, gboolean active, GCallback handler) {
  GtkWidget *box = gtk_check_button_new_with_label(label);
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), active);
  g_signal_connect(box, "toggled", handler, nullptr);
  gtk_box_pack_start(GTK_BOX(page), box, FALSE, FALSE, 0);
  return box;
}

// "color-set" is emitted when the user picks a colour and not when the program sets one, so later
// calls of set_colour do not reach the handler.
GtkWidget *colour_button(gint colour, GCallback handler) {
  GtkWidget *button = gtk_color_button_new();
  set_colour(button, colour);
  g_signal_connect(button, "color-set", handler, nullptr);
  return button;
}

GtkWidget *page_box() {
  GtkWidget *page = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(page), 8);
  return page;
}

GtkWidget *frame_around(const char *title, GtkWidget *child) {
  GtkWidget *frame = gtk_frame_new(title);
  gtk_container_set_border_width(GTK_CONTAINER(frame), 8);
  gtk_container_set_border_width(GTK_CONTAINER(child), 8);
  gtk_container_add(GTK_CONTAINER(frame), child);
  return frame;
}

// The controls take their starting values from temp_preferences, so the copy must be made before
// this page is built.
GtkWidget *create_editor_page() {
  PreferencesDialog &d = preferences_dialog;
  const Preferences &p = temp_preferences;
  GtkWidget *page = page_box();
  d.tab_size = slider(16, p.tabsize, G_CALLBACK(on_tab_size_changed));
  gtk_box_pack_start(GTK_BOX(page), labelled_row(_("Tab size:"), d.tab_size, TRUE), FALSE, FALSE,
                     0);
  d.show_indentation_guides = check_box(page, _("Show indentation guides"),
                                        p.showindentationguides,
                                        G_CALLBACK(on_show_indentation_guides_toggle));
  d.line_wrapping =
      check_box(page, _("Wrap long lines"), p.linewrapping, G_CALLBACK(on_line_wrapping_toggle));
  d.use_tabs_instead_spaces =
      check_box(page, _("Use tabs instead of spaces for indentation"), p.use_tabs_instead_spaces,
                G_CALLBACK(on_use_tabs_instead_spaces_toggle));
  d.edge_mode = check_box(page, _("Show right hand edge guide"), p.edgemode,
                          G_CALLBACK(on_edge_mode_toggle));
  d.edge_colour = colour_button(p.edgecolour, G_CALLBACK(on_edge_colour_changed));
  gtk_box_pack_start(GTK_BOX(page), labelled_row(_("Right hand edge colour:"), d.edge_colour, FALSE),
                     FALSE, FALSE, 0);
  d.edge_column = slider(160, p.edgecolumn, G_CALLBACK(on_edge_column_changed));
  gtk_box_pack_start(GTK_BOX(page), labelled_row(_("Right hand edge column"), d.edge_column, TRUE),
                     FALSE, FALSE, 0);
  d.save_session = check_box(page, _("Save session (including open files) on exit"),
                             p.save_session, G_CALLBACK(on_save_session_toggle));
  d.single_instance_only = check_box(page, _("Only ever run 1 copy of Quillon at a time"),
                                     p.single_instance_only,
                                     G_CALLBACK(on_single_instance_only_toggle));
  return page;
}

// Every font family of the main window's text context, sorted by name.
std::vector<std::string> font_families(GtkWidget *fallback) {
  // The fallback is the dialog's own window, which must therefore exist before the Colour page is
  // built.
  GtkWidget *widget = main_window.window ? main_window.window : fallback;
  PangoFontFamily **families = nullptr;
  int count = 0;
  pango_context_list_families(gtk_widget_get_pango_context(widget), &families, &count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.emplace_back(pango_font_family_get_name(families[i]));
  // Pango hands over the array but keeps ownership of the families in it, so just the array is
  // freed. The names were copied into strings before this.
  g_free(families);
  // Sorting has to happen before the list is filled, because the row positions recorded for the
  // fonts follow this order.
  std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
    return g_utf8_collate(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

GtkWidget *create_colour_page() {
  PreferencesDialog &d = preferences_dialog;
  GtkWidget *page = page_box();

  // Has an entry, so a label can also be typed; preferences_matching_elements resolves a partial
  // one.
  d.element_combo = gtk_combo_box_text_new_with_entry();
  for (const char *label : preferences_element_labels)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d.element_combo), _(label));
  gtk_box_pack_start(GTK_BOX(page), frame_around(_("Element"), d.element_combo), FALSE, FALSE, 0);

  GtkWidget *font_row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  d.font_combo = gtk_combo_box_text_new_with_entry();
  // The counter must advance once per appended row so that the map holds real row numbers. If a
  // family name occurs twice, emplace keeps the first row, and the count still moves on for the
  // rows after it.
  gint position = 0;
  for (const std::string &family : font_families(d.window)) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d.font_combo), family.c_str());
    d.font_positions.emplace(family, position++);
  }
  d.size_combo = gtk_combo_box_text_new_with_entry();
  position = 0;
  // With this list, "12" is recorded at position 3, the row that select_remembered activates for
  // an element of size 12.
  for (const char *size : font_sizes) {
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(d.size_combo), size);
    d.size_positions.emplace(size, position++);
  }
  gtk_box_pack_start(GTK_BOX(font_row), d.font_combo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(font_row), d.size_combo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), frame_around(_("Font"), font_row), FALSE, FALSE, 0);

  d.sample = gtk_scintilla_new();
  GtkScintilla *sample = GTK_SCINTILLA(d.sample);
  gtk_widget_set_size_request(d.sample, 200, 200);
  gtk_scintilla_set_code_page(sample, 65001);
  gtk_scintilla_set_text(sample, preferences_sample_text);
  gtk_scintilla_goto_pos(sample, 0);
  // Has to follow the setting of the text, because Scintilla refuses changes to a read-only
  // document, including those made by the program.
  gtk_scintilla_set_read_only(sample, 1);
  refresh_sample();
  gtk_box_pack_start(GTK_BOX(page), d.sample, TRUE, TRUE, 0);

  GtkWidget *attributes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  d.bold = gtk_check_button_new_with_label(_("Bold"));
  d.italic = gtk_check_button_new_with_label(_("Italic"));
  gtk_box_pack_start(GTK_BOX(attributes), d.bold, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(attributes), d.italic, FALSE, FALSE, 0);

  GtkWidget *colours = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  d.fore = gtk_color_button_new();
  d.back = gtk_color_button_new();
  gtk_box_pack_start(GTK_BOX(colours), labelled_row(_("Foreground:"), d.fore, FALSE), FALSE, FALSE,
                     0);
  gtk_box_pack_start(GTK_BOX(colours), labelled_row(_("Background:"), d.back, FALSE), FALSE, FALSE,
                     0);

  GtkWidget *bottom = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_box_pack_start(GTK_BOX(bottom), frame_around(_("Attributes"), attributes), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(bottom), frame_around(_("Colours"), colours), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(page), bottom, FALSE, FALSE, 0);

  // The handlers come last, so that building the controls writes nothing back.
  g_signal_connect(d.element_combo, "changed", G_CALLBACK(on_element_entry_changed), nullptr);
  g_signal_connect(d.font_combo, "changed", G_CALLBACK(on_fontname_entry_changed), nullptr);
  g_signal_connect(d.size_combo, "changed", G_CALLBACK(on_fontsize_entry_changed), nullptr);
  g_signal_connect(d.bold, "toggled", G_CALLBACK(on_bold_toggle), nullptr);
  g_signal_connect(d.italic, "toggled", G_CALLBACK(on_italic_toggle), nullptr);
  g_signal_connect(d.fore, "color-set", G_CALLBACK(on_fore_changed), nullptr);
  g_signal_connect(d.back, "color-set", G_CALLBACK(on_back_changed), nullptr);
  return page;
}

// Both entries are filled before their handlers are connected, so the initial text does not count
// as an edit.
GtkWidget *create_php_page() {
  PreferencesDialog &d = preferences_dialog;
  const Preferences &p = temp_preferences;
  GtkWidget *page = page_box();

  d.php_binary = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(d.php_binary), p.php_binary.c_str());
  g_signal_connect(d.php_binary, "changed", G_CALLBACK(on_php_binary_location_changed), nullptr);
  gtk_box_pack_start(GTK_BOX(page), labelled_row(_("Syntax check program:"), d.php_binary, TRUE),
                     FALSE, FALSE, 0);

  d.php_file_extensions = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(d.php_file_extensions), p.php_file_extensions.c_str());
  g_signal_connect(d.php_file_extensions, "changed", G_CALLBACK(on_php_file_extensions_changed),
                   nullptr);
  gtk_box_pack_start(GTK_BOX(page),
                     labelled_row(_("Recognised PHP file extensions:"), d.php_file_extensions, TRUE),
                     FALSE, FALSE, 0);

  // One slider stands for two delays. It shows the calltip delay; a different auto-complete delay
  // is not visible here and is replaced once the slider is moved.
  d.delay = slider(2500, p.calltip_delay, G_CALLBACK(on_calltip_delay_changed));
  gtk_box_pack_start(GTK_BOX(page),
                     labelled_row(_("Delay (calltip/function list):"), d.delay, TRUE), FALSE,
                     FALSE, 0);

  GtkWidget *label = gtk_label_new(_("Templates:"));
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(page), label, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(page), template_area_create(), TRUE, TRUE, 0);
  return page;
}

// Apply keeps the dialog open: its response is handled here and goes no further.
void on_dialog_response(GtkDialog *dialog, gint response, gpointer) {
  // OK, Cancel and closing the window pass through untouched to whoever waits for the dialog's
  // response.
  if (response != PREFERENCES_RESPONSE_APPLY) return;
  g_signal_stop_emission_by_name(dialog, "response");
  apply_preferences();
}

// Runs when the window is destroyed and replaces the dangling widget pointers with null, which
// refresh_sample and set_current_highlighting_font test. It also empties the font and size
// position maps.
void forget_dialog(GtkWidget *, gpointer) { preferences_dialog = PreferencesDialog{}; }

}  // namespace

// Returns element indices in the order of the dialog's list, not in index order. Typing "PHP S" in
// an English interface yields 24 (PHP Simple String) and then 29 (PHP Single-line Comment).
// Callers use the first one and must be ready for an empty result.
std::vector<int> preferences_matching_elements(const char *label) {
  std::vector<int> matches;
  const size_t length = strlen(label);
  for (const char *candidate : preferences_element_labels) {
    // Compares over the shorter of the two lengths, so a partial label matches and so does a full
    // label with extra text after it. The translated label is compared because that is what the
    // list shows, while the index lookup needs the original. Case matters: this keeps "CSS ID"
    // from matching "CSS Identifier".
    const size_t shared = std::min(length, strlen(_(candidate)));
    if (strncmp(label, _(candidate), shared) == 0) matches.push_back(element_of_label(candidate));
  }
  return matches;
}

void preferences_dialog_create() {
  // Starting from a fresh copy each time is what discards the edits of a dialog that was
  // cancelled.
  temp_preferences = preferences;
  current_highlighting_element = "Default";
  // Clears the widget pointers and position maps before the pages are built; emplace would
  // otherwise keep old rows for known fonts.
  preferences_dialog = PreferencesDialog{};
  PreferencesDialog &d = preferences_dialog;

  GtkWindow *parent = main_window.window ? GTK_WINDOW(main_window.window) : nullptr;
  d.window = gtk_dialog_new_with_buttons(
      _("Preferences"), parent,
      static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), "gtk-ok",
      GTK_RESPONSE_ACCEPT, "gtk-cancel", GTK_RESPONSE_REJECT, nullptr);
  d.apply_button = gtk_dialog_add_button(GTK_DIALOG(d.window), _("Apply"),
                                         PREFERENCES_RESPONSE_APPLY);
  // Connected right after creation because GLib runs handlers in the order of connection:
  // on_dialog_response can stop an Apply only for handlers connected after it.
  g_signal_connect(d.window, "response", G_CALLBACK(on_dialog_response), nullptr);
  g_signal_connect(d.window, "destroy", G_CALLBACK(forget_dialog), nullptr);

  d.notebook = gtk_notebook_new();
  gtk_container_set_border_width(GTK_CONTAINER(d.notebook), 8);
  gtk_notebook_append_page(GTK_NOTEBOOK(d.notebook), create_editor_page(),
                           gtk_label_new(_("Editor")));
  gtk_notebook_append_page(GTK_NOTEBOOK(d.notebook), create_colour_page(),
                           gtk_label_new(_("Colour")));
  gtk_notebook_append_page(GTK_NOTEBOOK(d.notebook), create_php_page(),
                           gtk_label_new(_("PHP Coding")));
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(d.window))), d.notebook, TRUE,
                     TRUE, 0);
  // Shows the contents but not the window itself, which is left to the caller.
  gtk_widget_show_all(d.notebook);

  // Choosing the first element fills the highlighting controls from it.
  gtk_combo_box_set_active(GTK_COMBO_BOX(d.element_combo), 0);
}

// Publishes and saves the whole record. The working copy stays intact, so the dialog can go on
// editing after an Apply. Open editors are not touched here.
void set_current_preferences() {
  preferences = temp_preferences;
  preferences_save();
}

void apply_preferences() {
  // Must come first, since the loop configures the editors from the live record and not from the
  // working copy.
  set_current_preferences();
  for (GSList *item = editors; item; item = item->next) {
    Editor *editor = static_cast<Editor *>(item->data);
    // An entry of the list may have no editing widget, and then there is nothing to configure.
    if (editor->scintilla == nullptr) continue;
    // The settings-dependent part of the widget's set-up; its one-time part (the
    // signal connections) must not run twice.
    tab_set_configured_scintilla_properties(editor->scintilla, preferences);
    tab_check_language(editor);
  }
}

// --- Handlers ---------------------------------------------------------------------

void on_tab_size_changed(GtkRange *range, gpointer) {
  // One slider drives both sizes, so moving it to 4 sets both to 4. Stored values that differ stay
  // different until the slider is moved.
  temp_preferences.tabsize = whole_value(range);
  temp_preferences.indentationsize = temp_preferences.tabsize;
}
void on_show_indentation_guides_toggle(GtkToggleButton *button, gpointer) {
  temp_preferences.showindentationguides = gtk_toggle_button_get_active(button) ? 1 : 0;
}
void on_line_wrapping_toggle(GtkToggleButton *button, gpointer) {
  temp_preferences.linewrapping = gtk_toggle_button_get_active(button) ? 1 : 0;
}
void on_use_tabs_instead_spaces_toggle(GtkToggleButton *button, gpointer) {
  temp_preferences.use_tabs_instead_spaces = gtk_toggle_button_get_active(button);
}
void on_edge_mode_toggle(GtkToggleButton *button, gpointer) {
  // The check box covers the two modes of the setting: 0 for no edge and 1 for a vertical line.
  temp_preferences.edgemode = gtk_toggle_button_get_active(button) ? 1 : 0;
}
void on_edge_colour_changed(GtkColorButton *button, gpointer) {
  temp_preferences.edgecolour = colour_of(GTK_WIDGET(button));
}
void on_edge_column_changed(GtkRange *range, gpointer) {
  temp_preferences.edgecolumn = whole_value(range);
}
void on_save_session_toggle(GtkToggleButton *button, gpointer) {
  temp_preferences.save_session = gtk_toggle_button_get_active(button);
}
void on_single_instance_only_toggle(GtkToggleButton *button, gpointer) {
  temp_preferences.single_instance_only = gtk_toggle_button_get_active(button);
}
void on_php_binary_location_changed(GtkEditable *entry, gpointer) {
  // Runs at every edit of the entry. The text belongs to the entry, and the assignment copies it
  // into the record.
  temp_preferences.php_binary = gtk_entry_get_text(GTK_ENTRY(entry));
}
void on_php_file_extensions_changed(GtkEditable *entry, gpointer) {
  temp_preferences.php_file_extensions = gtk_entry_get_text(GTK_ENTRY(entry));
}
void on_calltip_delay_changed(GtkRange *range, gpointer) {
  // Keeps the two delays equal, in milliseconds, from the first movement of the slider.
  temp_preferences.calltip_delay = whole_value(range);
  temp_preferences.auto_complete_delay = temp_preferences.calltip_delay;
}

// Runs for a chosen row and for each typed change. The text is stored first, because later changes
// of the controls find their element through it. Typing "HTML N" already fills the controls from
// HTML Number; a text that matches nothing leaves them as they are.
void on_element_entry_changed(GtkComboBox *combo, gpointer) {
  current_highlighting_element = combo_text(GTK_WIDGET(combo));
  get_current_highlighting_settings(current_highlighting_element.c_str());
}
// None of these six handlers looks at its own control: the common function reads all of them
// again, so the order in which they fire does not matter.
void on_fontname_entry_changed(GtkComboBox *, gpointer) { set_current_highlighting_font(); }
void on_fontsize_entry_changed(GtkComboBox *, gpointer) { set_current_highlighting_font(); }
void on_bold_toggle(GtkToggleButton *, gpointer) { set_current_highlighting_font(); }
void on_italic_toggle(GtkToggleButton *, gpointer) { set_current_highlighting_font(); }
void on_fore_changed(GtkColorButton *, gpointer) { set_current_highlighting_font(); }
void on_back_changed(GtkColorButton *, gpointer) { set_current_highlighting_font(); }
