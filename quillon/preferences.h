// The editor's settings: the process-wide `Preferences` record, its configuration
// keys and defaults, and the window-geometry keys that are kept outside it.
//
// Every setting lives in the configuration file ~/.gnome2/Quillon (see
// core/config_store.h). `preferences_load` fills the live record `preferences` once
// at start-up; the other modules read its fields directly.
#ifndef QUILLON_PREFERENCES_H
#define QUILLON_PREFERENCES_H

#include <glib.h>

#include <string>

// The 48 style elements, in declaration order. A style element is six settings
// stored under one configuration section: font ("!" + Pango family, default
// "!Sans"), fore and back (colours red + 256 * green + 65536 * blue), size (points,
// default 12), bold and italic. The record's fields are the section and the key
// joined by an underscore: html_tag_font, html_tag_fore, ..., html_tag_italic.
//
// Columns: section, label in the preferences dialog, default fore, default back,
// default bold, default italic, and whether the element stores its font under the
// key "fore" and its text colour under the key "font" (existing configuration files
// depend on this exchange for the two CSS elements that have it).
#define QUILLON_STYLE_ELEMENTS(X) \
  X(default_style,           "Default",                                  0, 16777215, FALSE, FALSE, FALSE) \
  X(line_numbers,            "Line Number (margin)",                     0, 11053224, FALSE, FALSE, FALSE) \
  X(html_tag,                "HTML Tag",                           7553164, 16777215, TRUE , FALSE, FALSE) \
  X(html_tag_unknown,        "HTML Unknown Tag",                   7553164, 16777215, TRUE , FALSE, FALSE) \
  X(html_attribute,          "HTML Attribute",                     9204544, 16777215, TRUE , FALSE, FALSE) \
  X(html_attribute_unknown,  "HTML Unknown Attribute",             7472544, 16777215, TRUE , FALSE, FALSE) \
  X(html_number,             "HTML Number",                        9204544, 16777215, FALSE, FALSE, FALSE) \
  X(html_single_string,      "HTML Single-quoted String",            32768, 16777215, FALSE, FALSE, FALSE) \
  X(html_double_string,      "HTML Double-quoted String",            32768, 16777215, FALSE, FALSE, FALSE) \
  X(html_comment,            "HTML Comment",                       8421504, 16777215, FALSE, FALSE, FALSE) \
  X(html_entity,             "HTML Entity",                        8421504, 16777215, FALSE, FALSE, FALSE) \
  X(html_script,             "HTML Script",                        7553165, 16777215, FALSE, FALSE, FALSE) \
  X(html_question,           "HTML Question",                      7553165, 16777215, FALSE, FALSE, FALSE) \
  X(html_value,              "HTML Value",                           21632, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_comment,      "JavaScript Multiple-line Comment",   8421504, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_comment_line, "JavaScript Single-line Comment",     8421504, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_comment_doc,  "JavaScript Document Comment",        8355712, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_word,         "JavaScript Word",                    9204544, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_keyword,      "JavaScript Keyword",                 8388608, 16777215, TRUE , FALSE, FALSE) \
  X(javascript_doublestring, "JavaScript Double-quoted String",    8388608, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_singlestring, "JavaScript Single-quoted String",    8388608, 16777215, FALSE, FALSE, FALSE) \
  X(javascript_symbols,      "JavaScript Symbol",                  8355712, 16777215, TRUE , FALSE, FALSE) \
  X(php_default_style,       "PHP Default",                        1052688, 16777215, FALSE, FALSE, FALSE) \
  X(php_hstring,             "PHP 'HString'",                      8388736, 16777215, FALSE, FALSE, FALSE) \
  X(php_simplestring,        "PHP Simple String",                  8388736, 16777215, FALSE, FALSE, FALSE) \
  X(php_word,                "PHP Word",                                 0, 16777215, TRUE , FALSE, FALSE) \
  X(php_number,              "PHP Number",                         9204544, 16777215, FALSE, FALSE, FALSE) \
  X(php_variable,            "PHP Variable",                      16746496, 16777215, FALSE, FALSE, FALSE) \
  X(php_comment,             "PHP Multiple-line Comment",          8421504, 16777215, FALSE, TRUE , FALSE) \
  X(php_comment_line,        "PHP Single-line Comment",            8421504, 16777215, FALSE, TRUE , FALSE) \
  X(css_tag,                 "CSS Tag",                            8388608, 16777215, TRUE , FALSE, FALSE) \
  X(css_class,               "CSS Class",                          8388608, 16777215, FALSE, FALSE, FALSE) \
  X(css_pseudoclass,         "CSS Psuedoclass",                    8388608, 16777215, FALSE, FALSE, FALSE) \
  X(css_unknown_pseudoclass, "CSS Unknown Pseudoclass",           16711680, 16777215, FALSE, FALSE, FALSE) \
  X(css_operator,            "CSS Operator",                           128, 16777215, FALSE, FALSE, FALSE) \
  X(css_identifier,          "CSS Identifier",                           0, 16777215, FALSE, FALSE, FALSE) \
  X(css_unknown_identifier,  "CSS Unknown Identifier",            16711680, 16777215, FALSE, FALSE, FALSE) \
  X(css_value,               "CSS Value",                          8388736, 16777215, FALSE, FALSE, FALSE) \
  X(css_comment,             "CSS Comment",                        8421504, 16777215, FALSE, TRUE , FALSE) \
  X(css_id,                  "CSS ID",                             8388608, 16777215, FALSE, FALSE, TRUE ) \
  X(css_important,           "CSS Important",                          255, 16777215, FALSE, FALSE, TRUE ) \
  X(css_directive,           "CSS Directive",                        32768, 16777215, TRUE , FALSE, FALSE) \
  X(sql_word,                "SQL Word",                                 0, 16777215, TRUE , FALSE, FALSE) \
  X(sql_identifier,          "SQL Identifier",                    16746496, 16777215, FALSE, FALSE, FALSE) \
  X(sql_number,              "SQL Number",                         9204544, 16777215, FALSE, FALSE, FALSE) \
  X(sql_string,              "SQL String",                         8388736, 16777215, FALSE, FALSE, FALSE) \
  X(sql_operator,            "SQL Operator",                             0, 16777215, FALSE, FALSE, FALSE) \
  X(sql_comment,             "SQL Comment",                        8421504, 16777215, FALSE, TRUE , FALSE)

// The preferences record. Copies are plain value copies (the dialog's working copy).
struct Preferences {
  // Style section default_style, general keys.
  gint default_style_selection;  // selection colour (stored, not applied)
  gint default_style_bookmark;   // bookmark colour (stored, not applied)

  // Section defaults and locations.
  gint indentationsize;           // indentation step; the editing widget's tab width
  gint tabsize;                   // the editing widget's indentation size
  gint showindentationguides;     // 0/1
  gint showfolding;               // 0/1
  gint edgemode;                  // 0 none, 1 a vertical line
  gint edgecolumn;
  gint edgecolour;
  std::string php_binary;         // the PHP interpreter run by the syntax check
  std::string shared_source;      // stored, not used
  gint auto_complete_delay;       // ms
  gint calltip_delay;             // ms
  gint linewrapping;              // 0/1
  std::string php_file_extensions;  // comma-separated extensions treated as PHP
  gboolean save_session;
  gboolean use_tabs_instead_spaces;
  gboolean single_instance_only;

  // The style elements: <section>_font, _fore, _back, _size, _bold, _italic.
#define QUILLON_STYLE_FIELDS(section, label, fore, back, bold, italic, exchanged) \
  std::string section##_font;                                                     \
  gint section##_fore;                                                            \
  gint section##_back;                                                            \
  gint section##_size;                                                            \
  gboolean section##_bold;                                                        \
  gboolean section##_italic;
  QUILLON_STYLE_ELEMENTS(QUILLON_STYLE_FIELDS)
#undef QUILLON_STYLE_FIELDS
};

// The index of each style element in declaration order: PREF_STYLE_html_tag, ...
enum PreferencesStyleId {
#define QUILLON_STYLE_ID(section, label, fore, back, bold, italic, exchanged) PREF_STYLE_##section,
  QUILLON_STYLE_ELEMENTS(QUILLON_STYLE_ID)
#undef QUILLON_STYLE_ID
  PREF_STYLE_COUNT
};

// One style element described as data: its section, dialog label, defaults, the
// key exchange, and the six fields of the record that hold it.
struct PreferencesStyleElement {
  const char *section;
  const char *label;  // untranslated; pass through _() when shown
  gint default_fore;
  gint default_back;
  gboolean default_bold;
  gboolean default_italic;
  bool exchanged_keys;  // font under "fore", text colour under "font"
  std::string Preferences::*font;
  gint Preferences::*fore;
  gint Preferences::*back;
  gint Preferences::*size;
  gboolean Preferences::*bold;
  gboolean Preferences::*italic;
};

// The 48 elements in declaration order, indexed by PreferencesStyleId.
extern const PreferencesStyleElement preferences_style_elements[PREF_STYLE_COUNT];

// The default of the style elements' font and size.
#define PREFERENCES_DEFAULT_FONT "!Sans"
#define PREFERENCES_DEFAULT_SIZE 12

// The live settings, and the preferences dialog's working copy.
extern Preferences preferences;
extern Preferences temp_preferences;

// Fills `preferences` from the configuration, every field from its key with its
// default, then runs check_for_pango_fonts().
void preferences_load();
// Writes every field of `preferences` to its key and syncs the configuration.
void preferences_save();
// Moves the main window to the stored position and gives it the stored default size.
void preferences_apply();
// Records the main window's geometry (written to disk at the next sync).
void main_window_size_save_details(gint x, gint y, gint width, gint height);
// Stores the class-browser divider position and syncs, unless it is 0 (hidden).
void save_classbrowser_position();
// Sets the class-browser divider from the stored position.
void move_classbrowser_position();
// The stored width of the class browser, the default when it is out of range.
gint preferences_classbrowser_size();
// Converts settings that name X core fonts: when the default style's font contains
// "*", tells the user, sets every element's font to "!Sans" and saves.
void check_for_pango_fonts();

// The text of the message shown by check_for_pango_fonts (untranslated).
extern const char *const preferences_old_fonts_message;

#endif
