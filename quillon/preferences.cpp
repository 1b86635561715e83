// The editor's settings record: reading every field from its configuration key with
// its default, writing it back, the window-geometry keys and the conversion of
// settings that still name X core fonts.
#include "preferences.h"

#include <algorithm>

#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <string>

#include "config_store.h"
#include "dialogs.h"
#include "main_window.h"

// Loading, saving and the font check all work on this one record; none of them touches
// temp_preferences.
Preferences preferences;
Preferences temp_preferences;

// N_ only marks the text for translation, because this constant is initialised before a
// translation can be looked up. The lookup itself is the _() call in check_for_pango_fonts.
const char *const preferences_old_fonts_message =
    N_("Your old settings used non-Pango (modern) fonts.  Quillon no longer supports old "
       "fonts, your preferences have been updated.");

// Makes one table row from a section name, which serves twice: as text it is the section in the
// key path, and pasted it forms the member names. A section default_style gives the key part
// "default_style" and the field default_style_font. Renaming the fields of a style therefore also
// renames its keys, and values stored under the old ones are no longer found.
#define QUILLON_STYLE_ROW(section, label, fore, back, bold, italic, exchanged)             \
  {#section,          label,                                                             \
   fore,              back,                                                              \
   bold,              italic,                                                            \
   exchanged,         &Preferences::section##_font,                                      \
   &Preferences::section##_fore, &Preferences::section##_back, &Preferences::section##_size, \
   &Preferences::section##_bold, &Preferences::section##_italic},
// Surplus rows fail to compile, but missing ones would be zero-filled, with a null section that
// style_path cannot append. PREF_STYLE_COUNT must therefore equal the number of rows.
const PreferencesStyleElement preferences_style_elements[PREF_STYLE_COUNT] = {
    QUILLON_STYLE_ELEMENTS(QUILLON_STYLE_ROW)};
#undef QUILLON_STYLE_ROW

namespace {

constexpr gint kMinFontSize = 1, kMaxFontSize = 200;  // points
// The maximum also bounds the window position, in both directions, while the minimum applies to
// width and height only.
constexpr gint kMinWindowSize = 100, kMaxWindowSize = 32767;  // pixels
// The editing area keeps at least this much of the window beside the class browser.
constexpr gint kMinEditingWidth = 100;  // pixels

// The general fields: their key path with its default, and the field that holds it.
enum class FieldType { Int, Bool, String };

// One row of the table that drives both loading and saving. Exactly one of the three member
// pointers is set, the one `type` names; the switches in preferences_load and preferences_save
// follow it without a null check.
struct GeneralField {
  FieldType type;
  const char *path;  // "Quillon/section/key=default"
  gint Preferences::*int_field;
  gboolean Preferences::*bool_field;
  std::string Preferences::*string_field;
  gint min, max;  // integers outside this range are read as the default
};

// The ranges of the integer settings: a stored value outside them (from an edited or
// damaged settings file) would make the editor unusable or the toolkit complain.
constexpr gint kColour = 0xFFFFFF;  // 0xBBGGRR
constexpr gint kDelay = 60000;      // milliseconds

// These three helpers are what keeps the tag and the pointer in step: each takes a member of one
// type only, so a row with the wrong kind of field does not compile.
constexpr GeneralField int_field(const char *path, gint Preferences::*field, gint min, gint max) {
  return {FieldType::Int, path, field, nullptr, nullptr, min, max};
}
constexpr GeneralField bool_field(const char *path, gboolean Preferences::*field) {
  return {FieldType::Bool, path, nullptr, field, nullptr, 0, 0};
}
constexpr GeneralField string_field(const char *path, std::string Preferences::*field) {
  return {FieldType::String, path, nullptr, nullptr, field, 0, 0};
}

// A row here is enough for a setting to be both read and written. Colours are decimal forms of
// 0xBBGGRR: 15908608 is 0xF2BF00, so blue 242, green 191 and red 0. On/off settings kept in a
// gint, such as showfolding, use the range 0 to 1 and are stored as integers, not as true or
// false.
const GeneralField general_fields[] = {
    int_field("Quillon/default_style/selection=11250603", &Preferences::default_style_selection, 0,
              kColour),
    int_field("Quillon/default_style/bookmark=15908608", &Preferences::default_style_bookmark, 0,
              kColour),
    int_field("Quillon/defaults/indentationsize=4", &Preferences::indentationsize, 1, 32),
    int_field("Quillon/defaults/tabsize=4", &Preferences::tabsize, 1, 32),
    int_field("Quillon/defaults/showindentationguides=1", &Preferences::showindentationguides, 0, 3),
    int_field("Quillon/defaults/showfolding=1", &Preferences::showfolding, 0, 1),
    int_field("Quillon/defaults/edgemode=1", &Preferences::edgemode, 0, 2),
    int_field("Quillon/defaults/edgecolumn=80", &Preferences::edgecolumn, 0, 1000),
    int_field("Quillon/defaults/edgecolour=8355712", &Preferences::edgecolour, 0, kColour),
    string_field("Quillon/locations/php_binary=php", &Preferences::php_binary),
    string_field("Quillon/locations/shared_source=/usr/local/share/quillon/shared/",
                 &Preferences::shared_source),
    int_field("Quillon/defaults/auto_complete_delay=500", &Preferences::auto_complete_delay, 0, kDelay),
    int_field("Quillon/defaults/calltip_delay=500", &Preferences::calltip_delay, 0, kDelay),
    int_field("Quillon/defaults/linewrapping=1", &Preferences::linewrapping, 0, 1),
    string_field("Quillon/defaults/php_file_extensions=php,inc,phtml,php3,xml,htm,html",
                 &Preferences::php_file_extensions),
    bool_field("Quillon/defaults/save_session=true", &Preferences::save_session),
    bool_field("Quillon/defaults/use_tabs_instead_spaces=true",
               &Preferences::use_tabs_instead_spaces),
    bool_field("Quillon/defaults/single_instance_only=false", &Preferences::single_instance_only),
};

// The key path of a field without its default: what a write is given.
std::string path_without_default(const char *path) {
  std::string text(path);
  const size_t equals = text.find('=');
  // Cuts from the first equals sign on: "Quillon/defaults/tabsize=4" becomes
  // "Quillon/defaults/tabsize". A path without one is returned whole.
  if (equals != std::string::npos) text.erase(equals);
  return text;
}

std::string style_path(const PreferencesStyleElement &element, const char *key) {
  return std::string("Quillon/") + element.section + "/" + key;
}

std::string with_default(const std::string &path, const std::string &value) {
  return path + "=" + value;
}

std::string with_default(const std::string &path, gint value) {
  return path + "=" + std::to_string(value);
}

// Overload choice matters here. A gboolean is an int and would pick the gint version, giving "=1",
// so callers compare with FALSE first. A plain const char * would convert to bool before
// std::string, so the font default is wrapped in a std::string explicitly.
std::string with_default(const std::string &path, bool value) {
  return path + (value ? "=true" : "=false");
}

void load_style_element(Preferences &settings, const PreferencesStyleElement &element) {
  // For elements with exchanged keys the font name is stored under "fore" and the text colour
  // under "font". save_style_element makes the same swap; changing only one of the two would read
  // a font name as a colour.
  const char *font_key = element.exchanged_keys ? "fore" : "font";
  const char *fore_key = element.exchanged_keys ? "font" : "fore";
  settings.*element.font = config_get_std_string(
      with_default(style_path(element, font_key), std::string(PREFERENCES_DEFAULT_FONT)).c_str());
  settings.*element.fore = config_get_int_in_range(
      with_default(style_path(element, fore_key), element.default_fore).c_str(), 0, kColour);
  settings.*element.back = config_get_int_in_range(
      with_default(style_path(element, "back"), element.default_back).c_str(), 0, kColour);
  settings.*element.size = config_get_int_in_range(
      with_default(style_path(element, "size"), PREFERENCES_DEFAULT_SIZE).c_str(), kMinFontSize,
      kMaxFontSize);
  settings.*element.bold = config_get_bool(
      with_default(style_path(element, "bold"), element.default_bold != FALSE).c_str());
  settings.*element.italic = config_get_bool(
      with_default(style_path(element, "italic"), element.default_italic != FALSE).c_str());
}

void save_style_element(const Preferences &settings, const PreferencesStyleElement &element) {
  // Must stay the mirror of the swap in load_style_element, or existing settings files would be
  // misread.
  const char *font_key = element.exchanged_keys ? "fore" : "font";
  const char *fore_key = element.exchanged_keys ? "font" : "fore";
  config_set_string(style_path(element, font_key).c_str(), (settings.*element.font).c_str());
  config_set_int(style_path(element, fore_key).c_str(), settings.*element.fore);
  config_set_int(style_path(element, "back").c_str(), settings.*element.back);
  config_set_int(style_path(element, "size").c_str(), settings.*element.size);
  config_set_bool(style_path(element, "bold").c_str(), settings.*element.bold);
  config_set_bool(style_path(element, "italic").c_str(), settings.*element.italic);
}

}  // namespace

void preferences_load() {
  for (const GeneralField &field : general_fields) {
    switch (field.type) {
      case FieldType::Int:
        preferences.*field.int_field = config_get_int_in_range(field.path, field.min, field.max);
        break;
      case FieldType::Bool:
        preferences.*field.bool_field = config_get_bool(field.path);
        break;
      case FieldType::String:
        preferences.*field.string_field = config_get_std_string(field.path);
        break;
    }
  }
  for (const PreferencesStyleElement &element : preferences_style_elements) {
    load_style_element(preferences, element);
  }
  // Has to come last: it examines a loaded font and may save the whole record, which would
  // overwrite stored settings with values not yet loaded.
  check_for_pango_fonts();
}

// Values are written as they stand, with no range check; the ranges are applied when they are next
// read.
void preferences_save() {
  for (const GeneralField &field : general_fields) {
    const std::string path = path_without_default(field.path);
    switch (field.type) {
      case FieldType::Int:
        config_set_int(path.c_str(), preferences.*field.int_field);
        break;
      case FieldType::Bool:
        config_set_bool(path.c_str(), preferences.*field.bool_field);
        break;
      case FieldType::String:
        config_set_string(path.c_str(), (preferences.*field.string_field).c_str());
        break;
    }
  }
  for (const PreferencesStyleElement &element : preferences_style_elements) {
    save_style_element(preferences, element);
  }
  // One sync after the last key covers the whole record.
  config_sync();
}

void check_for_pango_fonts() {
  // Only the default style is examined: a settings file from the X core font era
  // names such a font there first.
  if (preferences.default_style_font.find('*') == std::string::npos) return;

  dialogs_show_modal_error(_(preferences_old_fonts_message));
  // Every element gets the default font, even one whose own name has no asterisk. Colours, sizes,
  // bold and italic are kept.
  for (const PreferencesStyleElement &element : preferences_style_elements) {
    preferences.*element.font = PREFERENCES_DEFAULT_FONT;
  }
  // Stores the replaced fonts at once, so that the next load does not find the old name and show
  // the message again.
  preferences_save();
}

// Takes the geometry straight from the configuration, not from the preferences record. The default
// size is the one a window is first shown with, so the call belongs before the window is shown.
void preferences_apply() {
  // Negative positions are accepted, since a monitor can lie left of or above the origin.
  const gint x = config_get_int_in_range("Quillon/main_window/x=20", -kMaxWindowSize, kMaxWindowSize);
  const gint y = config_get_int_in_range("Quillon/main_window/y=20", -kMaxWindowSize, kMaxWindowSize);
  const gint width = config_get_int_in_range("Quillon/main_window/width=400", kMinWindowSize, kMaxWindowSize);
  const gint height =
      config_get_int_in_range("Quillon/main_window/height=400", kMinWindowSize, kMaxWindowSize);
  if (main_window.window == nullptr) return;
  gtk_window_move(GTK_WINDOW(main_window.window), x, y);
  gtk_window_set_default_size(GTK_WINDOW(main_window.window), width, height);
}

// Writes the keys preferences_apply reads, unchecked and without a config_sync of its own. A width
// of 50 would be stored but read back as the default 400.
void main_window_size_save_details(gint x, gint y, gint width, gint height) {
  config_set_int("Quillon/main_window/x", x);
  config_set_int("Quillon/main_window/y", y);
  config_set_int("Quillon/main_window/width", width);
  config_set_int("Quillon/main_window/height", height);
}

void save_classbrowser_position() {
  if (main_window.main_horizontal_pane == nullptr) return;
  const gint position = gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane));
  // 0 means the class browser is hidden; its width to come back to stays stored.
  if (position == 0) return;
  config_set_int("Quillon/main_window/classbrowser_size", position);
  config_sync();
}

// Puts back the position save_classbrowser_position stored, once it has passed the range check;
// does nothing while there is no pane.
void move_classbrowser_position() {
  if (main_window.main_horizontal_pane == nullptr) return;
  gtk_paned_set_position(GTK_PANED(main_window.main_horizontal_pane), preferences_classbrowser_size());
}

gint preferences_classbrowser_size() {
  // The divider is a position in the window: one that leaves the editing area no
  // room would hide it, and its clamped position would be stored back every time.
  const gint width = config_get_int_in_range("Quillon/main_window/width=400", kMinWindowSize, kMaxWindowSize);
  // The limit comes from the stored window width, not the live one. With a width of 400 positions
  // 0 to 300 are accepted, and a stored 350 is read as the default 100. At the smallest width,
  // 100, the limit is 0; std::max keeps it from going negative should the two minimums ever
  // differ.
  return config_get_int_in_range("Quillon/main_window/classbrowser_size=100", 0,
                                 std::max(0, width - kMinEditingWidth));
}
