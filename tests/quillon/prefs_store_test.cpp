// The settings record against the configuration file: defaults, save and load, the
// two elements with exchanged keys, the old-font migration, damaged files and the
// window-geometry keys.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

#include "config_store.h"
#include "dialogs.h"
#include "gui_test_util.h"
#include "main_window.h"
#include "preferences.h"

namespace {

// The style elements with their defaults, written out independently of the code's
// own table: section, fore, back, bold, italic, and the six fields of the record.
struct ElementRow {
  // Doubles as the section name in the configuration file and as the prefix of the element's six
  // fields in the record.
  const char *section;
  gint fore;
  gint back;
  gboolean bold;
  gboolean italic;
  // The six pointers to members let one loop reach the same field in any record:
  // preferences.*row.fore_field for the live one, saved.*row.fore_field for a copy.
  std::string Preferences::*font_field;
  gint Preferences::*fore_field;
  gint Preferences::*back_field;
  gint Preferences::*size_field;
  gboolean Preferences::*bold_field;
  gboolean Preferences::*italic_field;
};

// The first argument is turned into the section string and also pasted into six member names, so
// ROW(css_id, ...) gives "css_id", &Preferences::css_id_font and so on. A name without matching
// fields in the record does not compile. The suffix _fore is a token of its own, so the macro
// parameter fore does not replace part of it.
#define ROW(s, fore, back, bold, italic)                                                  \
  ElementRow {                                                                           \
    #s, fore, back, bold, italic, &Preferences::s##_font, &Preferences::s##_fore,        \
        &Preferences::s##_back, &Preferences::s##_size, &Preferences::s##_bold,          \
        &Preferences::s##_italic                                                         \
  }
// The order of the rows matters twice. One test compares them by index with
// preferences_style_elements, and fill_with_distinct_values derives its values from the position,
// so html_tag, the third row, has to stay third for the expected "!Family 3" and 1003. A new
// element needs its row at the matching place, not at the end.
const std::vector<ElementRow> element_rows = {
    ROW(default_style, 0, 16777215, FALSE, FALSE),
    ROW(line_numbers, 0, 11053224, FALSE, FALSE),
    ROW(html_tag, 7553164, 16777215, TRUE, FALSE),
    ROW(html_tag_unknown, 7553164, 16777215, TRUE, FALSE),
    ROW(html_attribute, 9204544, 16777215, TRUE, FALSE),
    ROW(html_attribute_unknown, 7472544, 16777215, TRUE, FALSE),
    ROW(html_number, 9204544, 16777215, FALSE, FALSE),
    ROW(html_single_string, 32768, 16777215, FALSE, FALSE),
    ROW(html_double_string, 32768, 16777215, FALSE, FALSE),
    ROW(html_comment, 8421504, 16777215, FALSE, FALSE),
    ROW(html_entity, 8421504, 16777215, FALSE, FALSE),
    ROW(html_script, 7553165, 16777215, FALSE, FALSE),
    ROW(html_question, 7553165, 16777215, FALSE, FALSE),
    ROW(html_value, 21632, 16777215, FALSE, FALSE),
    ROW(javascript_comment, 8421504, 16777215, FALSE, FALSE),
    ROW(javascript_comment_line, 8421504, 16777215, FALSE, FALSE),
    ROW(javascript_comment_doc, 8355712, 16777215, FALSE, FALSE),
    ROW(javascript_word, 9204544, 16777215, FALSE, FALSE),
    ROW(javascript_keyword, 8388608, 16777215, TRUE, FALSE),
    ROW(javascript_doublestring, 8388608, 16777215, FALSE, FALSE),
    ROW(javascript_singlestring, 8388608, 16777215, FALSE, FALSE),
    ROW(javascript_symbols, 8355712, 16777215, TRUE, FALSE),
    ROW(php_default_style, 1052688, 16777215, FALSE, FALSE),
    ROW(php_hstring, 8388736, 16777215, FALSE, FALSE),
    ROW(php_simplestring, 8388736, 16777215, FALSE, FALSE),
    ROW(php_word, 0, 16777215, TRUE, FALSE),
    ROW(php_number, 9204544, 16777215, FALSE, FALSE),
    ROW(php_variable, 16746496, 16777215, FALSE, FALSE),
    ROW(php_comment, 8421504, 16777215, FALSE, TRUE),
    ROW(php_comment_line, 8421504, 16777215, FALSE, TRUE),
    ROW(css_tag, 8388608, 16777215, TRUE, FALSE),
    ROW(css_class, 8388608, 16777215, FALSE, FALSE),
    ROW(css_pseudoclass, 8388608, 16777215, FALSE, FALSE),
    ROW(css_unknown_pseudoclass, 16711680, 16777215, FALSE, FALSE),
    ROW(css_operator, 128, 16777215, FALSE, FALSE),
    ROW(css_identifier, 0, 16777215, FALSE, FALSE),
    ROW(css_unknown_identifier, 16711680, 16777215, FALSE, FALSE),
    ROW(css_value, 8388736, 16777215, FALSE, FALSE),
    ROW(css_comment, 8421504, 16777215, FALSE, TRUE),
    ROW(css_id, 8388608, 16777215, FALSE, FALSE),
    ROW(css_important, 255, 16777215, FALSE, FALSE),
    ROW(css_directive, 32768, 16777215, TRUE, FALSE),
    ROW(sql_word, 0, 16777215, TRUE, FALSE),
    ROW(sql_identifier, 16746496, 16777215, FALSE, FALSE),
    ROW(sql_number, 9204544, 16777215, FALSE, FALSE),
    ROW(sql_string, 8388736, 16777215, FALSE, FALSE),
    ROW(sql_operator, 0, 16777215, FALSE, FALSE),
    ROW(sql_comment, 8421504, 16777215, FALSE, TRUE),
};
#undef ROW

// True for the two elements whose font is stored under "fore" and whose colour is stored under
// "font". Both sides are compared as std::string because == on two char pointers would compare
// addresses.
bool exchanged(const ElementRow &row) {
  return std::string(row.section) == "css_id" || std::string(row.section) == "css_important";
}

std::string settings_path() { return config_file_path("Quillon"); }

// Replaces the whole file but leaves the store's cache alone, so a test that has already read or
// saved settings must drop the cache afterwards, by config_drop_all() or restart(), to see the new
// text.
void write_settings(const std::string &text) {
  g_autofree gchar *folder = g_path_get_dirname(settings_path().c_str());
  // g_file_set_contents() does not create missing folders. A folder that already exists is no
  // error here.
  g_mkdir_with_parents(folder, 0700);
  // The size is passed along so that text with zero bytes in it is written to its end. A failed
  // ASSERT leaves only this helper; the calling test goes on, though it is marked as failed.
  ASSERT_TRUE(g_file_set_contents(settings_path().c_str(), text.data(), text.size(), nullptr));
}

// The file as an independent reader sees it.
GKeyFile *read_key_file() {
  // The caller owns the returned object; the tests hold it in a g_autoptr.
  GKeyFile *file = g_key_file_new();
  // EXPECT is used because ASSERT cannot return from a function with a result. After a failed load
  // the object is still valid to query, and the lookups then give "<missing>".
  EXPECT_TRUE(g_key_file_load_from_file(file, settings_path().c_str(), G_KEY_FILE_NONE, nullptr));
  return file;
}

// Gives the raw text after the equals sign, without conversion to a number or truth value, so the
// tests can check the stored form itself. A missing section or key gives the marker "<missing>",
// which keeps it apart from a key with an empty value. The result is copied into the string before
// the GLib buffer is freed.
std::string file_value(GKeyFile *file, const char *section, const char *key) {
  g_autofree gchar *value = g_key_file_get_value(file, section, key, nullptr);
  return value != nullptr ? value : "<missing>";
}

// Starts every test as a first run: no file, nothing cached, an empty record.
class PreferencesTest : public ::testing::Test {
 protected:
  // The record, the store's cache, the file and the dialog hook all outlive a single test, so each
  // is reset here. Dropping only the file would leave values cached from the test before.
  void SetUp() override {
    config_drop_all();
    g_remove(settings_path().c_str());
    preferences = Preferences{};
    messages.clear();
    // The hook takes the place of real dialogs: it notes the text and returns a default answer at
    // once, so no test waits for a user. A request of another kind than a modal error fails the
    // test that caused it.
    dialogs_set_hook([this](const DialogRequest &request) {
      EXPECT_EQ(request.kind, DialogKind::ModalError);
      messages.push_back(request.text);
      return DialogAnswer{};
    });
  }
  void TearDown() override {
    // The hook captured this fixture by its this pointer, so it must be gone before the object is
    // destroyed.
    dialogs_set_hook(nullptr);
    config_drop_all();
  }
  // A later start of the program: the cache is gone, the record is read again.
  void restart() {
    // Both resets are needed before the load. With the cache in place the values could come from
    // memory instead of the file, and with the old record a field that the load forgets would
    // still hold its saved value and pass the comparison.
    config_drop_all();
    preferences = Preferences{};
    preferences_load();
  }
  // Texts of the dialogs since SetUp, oldest first. restart() does not clear it, which lets a test
  // count the messages over two program starts.
  std::vector<std::string> messages;
};

TEST_F(PreferencesTest, WithoutAFileEveryFieldTakesItsDefault) {
  preferences_load();
  EXPECT_EQ(preferences.default_style_selection, 11250603);
  EXPECT_EQ(preferences.default_style_bookmark, 15908608);
  EXPECT_EQ(preferences.indentationsize, 4);
  EXPECT_EQ(preferences.tabsize, 4);
  EXPECT_EQ(preferences.showindentationguides, 1);
  EXPECT_EQ(preferences.showfolding, 1);
  EXPECT_EQ(preferences.edgemode, 1);
  EXPECT_EQ(preferences.edgecolumn, 80);
  EXPECT_EQ(preferences.edgecolour, 8355712);
  EXPECT_EQ(preferences.php_binary, "php");
  // The path depends on the machine, so only its form is checked: not empty, absolute, ending in a
  // slash. The ASSERT has to come first because back() on an empty string is undefined.
  ASSERT_FALSE(preferences.shared_source.empty());
  EXPECT_TRUE(g_path_is_absolute(preferences.shared_source.c_str()));
  EXPECT_EQ(preferences.shared_source.back(), '/');
  EXPECT_EQ(preferences.auto_complete_delay, 500);
  EXPECT_EQ(preferences.calltip_delay, 500);
  EXPECT_EQ(preferences.linewrapping, 1);
  EXPECT_EQ(preferences.php_file_extensions, "php,inc,phtml,php3,xml,htm,html");
  EXPECT_TRUE(preferences.save_session);
  EXPECT_TRUE(preferences.use_tabs_instead_spaces);
  EXPECT_FALSE(preferences.single_instance_only);

  for (const ElementRow &row : element_rows) {
    SCOPED_TRACE(row.section);
    EXPECT_EQ(preferences.*row.font_field, "!Sans");
    EXPECT_EQ(preferences.*row.fore_field, row.fore);
    EXPECT_EQ(preferences.*row.back_field, row.back);
    EXPECT_EQ(preferences.*row.size_field, 12);
    EXPECT_EQ(preferences.*row.bold_field, row.bold);
    EXPECT_EQ(preferences.*row.italic_field, row.italic);
  }
  // A first run must not be taken for one with old fonts: no migration message appears when there
  // is no file.
  EXPECT_TRUE(messages.empty());
}

TEST_F(PreferencesTest, TheElementTableListsTheElementsInDeclarationOrder) {
  // Fatal on purpose: with different lengths the loop below would index past the end of the
  // shorter table or leave rows unchecked.
  ASSERT_EQ(static_cast<size_t>(PREF_STYLE_COUNT), element_rows.size());
  for (size_t i = 0; i < element_rows.size(); ++i) {
    const PreferencesStyleElement &element = preferences_style_elements[i];
    EXPECT_STREQ(element.section, element_rows[i].section);
    // Compares which field the entry points to, not the colour in it. Comparing values would miss
    // a mix-up between elements with equal defaults, such as css_tag and css_class, both 8388608.
    EXPECT_EQ(element.fore, element_rows[i].fore_field) << element.section;
    EXPECT_EQ(element.exchanged_keys, exchanged(element_rows[i])) << element.section;
  }
  EXPECT_STREQ(preferences_style_elements[PREF_STYLE_css_pseudoclass].label, "CSS Psuedoclass");
}

// Distinct values in every field, so that a field saved under another's key or
// not saved at all shows up after the load.
void fill_with_distinct_values(Preferences &p) {
  p.default_style_selection = 101;
  p.default_style_bookmark = 102;
  p.indentationsize = 3;
  p.tabsize = 5;
  p.showindentationguides = 0;
  p.showfolding = 0;
  // The flags cannot have values of their own like the numbers do; they get the opposite of their
  // default, so a key that is lost shows up as the default after the load.
  p.edgemode = 0;
  p.edgecolumn = 99;
  p.edgecolour = 103;
  p.php_binary = "/opt/php8/bin/php";
  p.shared_source = "/srv/shared/";
  p.auto_complete_delay = 250;
  p.calltip_delay = 750;
  p.linewrapping = 0;
  p.php_file_extensions = "php,inc";
  p.save_session = FALSE;
  p.use_tabs_instead_spaces = FALSE;
  p.single_instance_only = TRUE;
  // Counts the rows from 1, so row 40, css_id, gets "!Family 40", 1040, 2040 and size 46. With 48
  // rows the fore values end at 1048 and the back values start at 2001, so the two never meet. The
  // sizes run from 7 to 54. The values must stay inside the ranges that the load accepts, or they
  // would come back as defaults.
  gint n = 0;
  for (const ElementRow &row : element_rows) {
    ++n;
    p.*row.font_field = "!Family " + std::to_string(n);
    p.*row.fore_field = 1000 + n;
    p.*row.back_field = 2000 + n;
    p.*row.size_field = 6 + n;
    // The inverse of the default, again so that a lost key cannot pass unnoticed.
    p.*row.bold_field = !row.bold;
    p.*row.italic_field = !row.italic;
  }
}

TEST_F(PreferencesTest, EveryFieldSurvivesASaveAndALoad) {
  fill_with_distinct_values(preferences);
  // The copy is taken before the save, so a change that saving made to the live record would also
  // show in the comparison. It has to be a copy in any case, since restart() empties the record.
  const Preferences saved = preferences;
  preferences_save();
  restart();

  EXPECT_EQ(preferences.default_style_selection, saved.default_style_selection);
  EXPECT_EQ(preferences.default_style_bookmark, saved.default_style_bookmark);
  EXPECT_EQ(preferences.indentationsize, saved.indentationsize);
  EXPECT_EQ(preferences.tabsize, saved.tabsize);
  EXPECT_EQ(preferences.showindentationguides, saved.showindentationguides);
  EXPECT_EQ(preferences.showfolding, saved.showfolding);
  EXPECT_EQ(preferences.edgemode, saved.edgemode);
  EXPECT_EQ(preferences.edgecolumn, saved.edgecolumn);
  EXPECT_EQ(preferences.edgecolour, saved.edgecolour);
  EXPECT_EQ(preferences.php_binary, saved.php_binary);
  EXPECT_EQ(preferences.shared_source, saved.shared_source);
  EXPECT_EQ(preferences.auto_complete_delay, saved.auto_complete_delay);
  EXPECT_EQ(preferences.calltip_delay, saved.calltip_delay);
  EXPECT_EQ(preferences.linewrapping, saved.linewrapping);
  EXPECT_EQ(preferences.php_file_extensions, saved.php_file_extensions);
  EXPECT_EQ(preferences.save_session, saved.save_session);
  EXPECT_EQ(preferences.use_tabs_instead_spaces, saved.use_tabs_instead_spaces);
  EXPECT_EQ(preferences.single_instance_only, saved.single_instance_only);
  for (const ElementRow &row : element_rows) {
    SCOPED_TRACE(row.section);
    EXPECT_EQ(preferences.*row.font_field, saved.*row.font_field);
    EXPECT_EQ(preferences.*row.fore_field, saved.*row.fore_field);
    EXPECT_EQ(preferences.*row.back_field, saved.*row.back_field);
    EXPECT_EQ(preferences.*row.size_field, saved.*row.size_field);
    EXPECT_EQ(preferences.*row.bold_field, saved.*row.bold_field);
    EXPECT_EQ(preferences.*row.italic_field, saved.*row.italic_field);
  }
  // One fixed expectation beside the loops: the default is FALSE, the fill inverts it to TRUE, and
  // TRUE has to come back.
  EXPECT_TRUE(preferences.javascript_singlestring_italic);
}

TEST_F(PreferencesTest, TheFileUsesTheKeysAndValueFormsOfTheStore) {
  fill_with_distinct_values(preferences);
  preferences_save();
  g_autoptr(GKeyFile) file = read_key_file();
  EXPECT_EQ(file_value(file, "defaults", "tabsize"), "5");
  // Flags typed gboolean are stored as the words true and false, while gint settings used as
  // switches, such as showfolding, are stored as 0 and 1.
  EXPECT_EQ(file_value(file, "defaults", "single_instance_only"), "true");
  EXPECT_EQ(file_value(file, "defaults", "use_tabs_instead_spaces"), "false");
  EXPECT_EQ(file_value(file, "locations", "php_binary"), "/opt/php8/bin/php");
  // The selection and bookmark colours share the section default_style with that element's own
  // font, fore and back keys.
  EXPECT_EQ(file_value(file, "default_style", "selection"), "101");
  EXPECT_EQ(file_value(file, "html_tag", "font"), "!Family 3");
  EXPECT_EQ(file_value(file, "html_tag", "fore"), "1003");
  // html_tag is bold by default, so the inverted value is false.
  EXPECT_EQ(file_value(file, "html_tag", "bold"), "false");

  // The two CSS elements keep the font under "fore" and the colour under "font".
  EXPECT_EQ(file_value(file, "css_id", "fore"), preferences.css_id_font);
  // For css_id, row 40, this means fore=!Family 40 and font=1040. Writing the pair the usual way
  // round would make files that already exist load a number as the font.
  EXPECT_EQ(file_value(file, "css_id", "font"), std::to_string(preferences.css_id_fore));
  EXPECT_EQ(file_value(file, "css_important", "fore"), preferences.css_important_font);
  EXPECT_EQ(file_value(file, "css_important", "font"),
            std::to_string(preferences.css_important_fore));
}

// The general fields under the key names of the file format, each with a value that
// is not its default: read from a file, then written back under the same names.
TEST_F(PreferencesTest, EveryGeneralFieldIsReadAndWrittenUnderItsKey) {
  // Just one of the three member pointers is set in a row, and the null checks further down pick
  // the comparison by it.
  struct KeyRow {
    const char *section;
    const char *key;
    const char *stored;
    gint Preferences::*int_field;
    gboolean Preferences::*bool_field;
    std::string Preferences::*string_field;
  };
  // Three named helpers instead of one overloaded function: gboolean is a typedef of gint in GLib,
  // so pointers to both kinds of field have the same type and overloads could not tell them apart.
  // The name of the helper is what decides between number and truth value.
  const auto int_row = [](const char *section, const char *key, const char *stored,
                          gint Preferences::*field) {
    return KeyRow{section, key, stored, field, nullptr, nullptr};
  };
  const auto bool_row = [](const char *section, const char *key, const char *stored,
                           gboolean Preferences::*field) {
    return KeyRow{section, key, stored, nullptr, field, nullptr};
  };
  const auto string_row = [](const char *section, const char *key, const char *stored,
                             std::string Preferences::*field) {
    return KeyRow{section, key, stored, nullptr, nullptr, field};
  };
  // Each stored text is in the exact form the store writes, because the second half of the test
  // compares the file with it as text. A value such as "007" would load well and then fail there.
  const KeyRow rows[] = {
      int_row("default_style", "selection", "11", &Preferences::default_style_selection),
      int_row("default_style", "bookmark", "12", &Preferences::default_style_bookmark),
      int_row("defaults", "indentationsize", "2", &Preferences::indentationsize),
      int_row("defaults", "tabsize", "3", &Preferences::tabsize),
      int_row("defaults", "showindentationguides", "0", &Preferences::showindentationguides),
      int_row("defaults", "showfolding", "0", &Preferences::showfolding),
      int_row("defaults", "edgemode", "0", &Preferences::edgemode),
      int_row("defaults", "edgecolumn", "72", &Preferences::edgecolumn),
      int_row("defaults", "edgecolour", "13", &Preferences::edgecolour),
      string_row("locations", "php_binary", "/usr/bin/php8.2", &Preferences::php_binary),
      string_row("locations", "shared_source", "/srv/src/", &Preferences::shared_source),
      int_row("defaults", "auto_complete_delay", "150", &Preferences::auto_complete_delay),
      int_row("defaults", "calltip_delay", "350", &Preferences::calltip_delay),
      int_row("defaults", "linewrapping", "0", &Preferences::linewrapping),
      string_row("defaults", "php_file_extensions", "php,module",
                 &Preferences::php_file_extensions),
      bool_row("defaults", "save_session", "false", &Preferences::save_session),
      bool_row("defaults", "use_tabs_instead_spaces", "false",
               &Preferences::use_tabs_instead_spaces),
      bool_row("defaults", "single_instance_only", "true", &Preferences::single_instance_only),
  };
  // Gathers the lines by section, since the rows of locations stand between rows of defaults. Each
  // section header is then written once, with all its keys below it.
  std::map<std::string, std::string> sections;
  for (const KeyRow &row : rows) {
    sections[row.section] += std::string(row.key) + "=" + row.stored + "\n";
  }
  std::string text;
  for (const auto &section : sections) text += "[" + section.first + "]\n" + section.second;
  write_settings(text);
  preferences_load();
  for (const KeyRow &row : rows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    if (row.int_field != nullptr) {
      EXPECT_EQ(preferences.*row.int_field, atoi(row.stored));
    }
    if (row.bool_field != nullptr) {
      // The comparison with "true" gives 1 or 0, which matches TRUE and FALSE in the record.
      EXPECT_EQ(preferences.*row.bool_field, std::string(row.stored) == "true");
    }
    if (row.string_field != nullptr) {
      EXPECT_EQ(preferences.*row.string_field, row.stored);
    }
  }

  // With both the old file and the cache gone, the record in memory is the only source of the
  // values. Without this step the text written above could still be there and would pass for the
  // result of the save.
  g_remove(settings_path().c_str());
  config_drop_all();
  preferences_save();
  g_autoptr(GKeyFile) file = read_key_file();
  for (const KeyRow &row : rows) {
    EXPECT_EQ(file_value(file, row.section, row.key), row.stored) << row.section << "/" << row.key;
  }
}

TEST_F(PreferencesTest, ExchangedKeysAreReadUnderTheirExchangedNames) {
  // In the two exchanged sections fore holds a font name and font a number. css_tag is the
  // counter-check with the usual meaning, so exchanging the keys for every CSS element would fail
  // as well.
  write_settings(
      "[css_id]\nfore=!Serif\nfont=4242\n"
      "[css_important]\nfore=!Mono\nfont=77\n"
      "[css_tag]\nfore=31\nfont=!Courier\n");
  preferences_load();
  EXPECT_EQ(preferences.css_id_font, "!Serif");
  EXPECT_EQ(preferences.css_id_fore, 4242);
  EXPECT_EQ(preferences.css_important_font, "!Mono");
  EXPECT_EQ(preferences.css_important_fore, 77);
  EXPECT_EQ(preferences.css_tag_font, "!Courier");
  EXPECT_EQ(preferences.css_tag_fore, 31);
}

TEST_F(PreferencesTest, AnOldDefaultFontIsMigratedOnceEverywhere) {
  // The font of default_style starts the migration. The other two old fonts check that the
  // replacement reaches elements of both key layouts: html_tag has its font under "font", css_id
  // under "fore".
  write_settings(
      "[default_style]\nfont=-adobe-courier-medium-r-normal-*-*-120-*-*-m-*-iso8859-1\n"
      "[html_tag]\nfont=-misc-fixed-*\nfore=5\n"
      "[css_id]\nfore=-misc-fixed-*\n");
  preferences_load();
  // Fatal, because messages[0] below needs an entry. Three old fonts in the file still give a
  // single message.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0],
            "Your old settings used non-Pango (modern) fonts.  Quillon no longer supports old "
            "fonts, your preferences have been updated.");
  for (const ElementRow &row : element_rows) {
    EXPECT_EQ(preferences.*row.font_field, "!Sans") << row.section;
  }
  EXPECT_EQ(preferences.html_tag_fore, 5);  // only the fonts change

  // The test has not called preferences_save(), so what is found here was written by the load
  // itself. Every element has its font in the file now, also those that the old file did not
  // mention.
  g_autoptr(GKeyFile) file = read_key_file();
  for (const ElementRow &row : element_rows) {
    EXPECT_EQ(file_value(file, row.section, exchanged(row) ? "fore" : "font"), "!Sans")
        << row.section;
  }

  // The second start reads the migrated file. The count stays at 1 because messages is kept across
  // restart(), so a repeated migration would make it 2.
  restart();
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(PreferencesTest, AnOldFontOutsideTheDefaultStyleIsLeftAlone) {
  // Only the font of default_style is looked at to recognise old settings. With "!Sans" there, the
  // old name in php_word is loaded as it stands and no message appears.
  write_settings("[default_style]\nfont=!Sans\n[php_word]\nfont=-misc-fixed-*-*\n");
  preferences_load();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(preferences.php_word_font, "-misc-fixed-*-*");
}

TEST_F(PreferencesTest, ADamagedFileGivesDefaultsForWhatCannotBeRead) {
  // Damage costs only the settings it touches. tabsize stands before the bad lines and html_tag
  // after them, and both have to be read; a value that is no number or no truth value counts as
  // missing.
  write_settings(
      "[defaults]\n"
      "tabsize=8\n"
      "garbage without an equals sign\n"
      "edgecolumn=eighty\n"
      "save_session=perhaps\n"
      "\x01\x7f\xff\n"
      "[html_tag]\n"
      "fore=12\n"
      "bold=false\n"
      "[php_wo");  // the write stopped here
  preferences_load();
  EXPECT_EQ(preferences.tabsize, 8);
  EXPECT_EQ(preferences.edgecolumn, 80);
  EXPECT_TRUE(preferences.save_session);
  EXPECT_EQ(preferences.html_tag_fore, 12);
  EXPECT_FALSE(preferences.html_tag_bold);
  EXPECT_EQ(preferences.html_tag_back, 16777215);
  // The cut-off header "[php_wo" must not count as the section php_word, nor disturb the values
  // before it; php_word keeps its bold default.
  EXPECT_TRUE(preferences.php_word_bold);
  EXPECT_EQ(preferences.indentationsize, 4);

  // Random bytes read as an empty file.
  std::string noise;
  // The step 37 is odd, so 256 steps in a row meet each byte value once, and 512 meet each twice:
  // zero bytes, line ends, brackets and equals signs included. The sequence is the same in every
  // run, so a failure can be repeated.
  for (int i = 0; i < 512; ++i) noise += static_cast<char>((i * 37 + 11) % 256);
  write_settings(noise);
  // The first half of the test left its values in the cache and the record, so a plain load would
  // not prove anything about the new file.
  restart();
  EXPECT_EQ(preferences.tabsize, 4);
  // The exchanged elements are checked here too, since their defaults must also land in the right
  // fields: the number in the colour, "!Sans" in the font.
  EXPECT_EQ(preferences.css_id_fore, 8388608);
  EXPECT_EQ(preferences.css_important_fore, 255);
  EXPECT_EQ(preferences.css_important_font, "!Sans");
}

// Values no sensible setting has are read as the defaults, and so saved back as
// those; values at the ends of their range are kept.
TEST_F(PreferencesTest, ValuesOutsideTheirRangeAreReadAsTheDefaults) {
  // A value outside its range is replaced by the default, not moved to the nearest limit: an
  // edgecolumn of 2147483647 gives 80. The limits differ by field, so 0 is refused as a tab size
  // but kept as a delay. For colours 16777215 is a valid value, as the default backgrounds show,
  // and 16777216 is one too many.
  struct Case {
    const char *line;
    gint Preferences::*field;
    gint expected;
  } cases[] = {
      {"[defaults]\ntabsize=0\n", &Preferences::tabsize, 4},
      {"[defaults]\ntabsize=32\n", &Preferences::tabsize, 32},
      {"[defaults]\nindentationsize=-3\n", &Preferences::indentationsize, 4},
      {"[defaults]\nedgecolumn=2147483647\n", &Preferences::edgecolumn, 80},
      {"[defaults]\nedgemode=7\n", &Preferences::edgemode, 1},
      {"[defaults]\ncalltip_delay=-1\n", &Preferences::calltip_delay, 500},
      {"[defaults]\nauto_complete_delay=0\n", &Preferences::auto_complete_delay, 0},
      {"[defaults]\nedgecolour=16777216\n", &Preferences::edgecolour, 8355712},
      {"[default_style]\nsize=-12\n", &Preferences::default_style_size, 12},
      {"[default_style]\nsize=200\n", &Preferences::default_style_size, 200},
      {"[default_style]\nback=-1\n", &Preferences::default_style_back, 16777215},
      {"[line_numbers]\nsize=100000\n", &Preferences::line_numbers_size, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    write_settings(c.line);
    // Each case replaces the file of the one before, so cache and record have to go before the
    // load.
    restart();
    EXPECT_EQ(preferences.*c.field, c.expected);
  }
}

// The geometry keys need the main window's widgets; these tests make stand-ins.
class GeometryTest : public PreferencesTest {
 protected:
  void SetUp() override {
    // The base part runs first, so file, cache and record are already reset before the first
    // widget is made.
    PreferencesTest::SetUp();
    SUITE_REQUIRE_DISPLAY();
    // main_window is shared by the whole program, so the complete struct is kept here and put back
    // in TearDown().
    saved_window = main_window;
    main_window.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    main_window.main_horizontal_pane = gtk_paned_new(GTK_ORIENTATION_HORIZONTAL);
    // The last argument lets the child shrink below the size it asks for, so the label does not
    // keep the divider from going to 0. The left child does not grow with the window; the right
    // one, in the place of the editing area, takes the extra room.
    gtk_paned_pack1(GTK_PANED(main_window.main_horizontal_pane), gtk_label_new("left"), FALSE,
                    TRUE);
    gtk_paned_pack2(GTK_PANED(main_window.main_horizontal_pane), gtk_label_new("right"), TRUE,
                    TRUE);
    gtk_container_add(GTK_CONTAINER(main_window.window), main_window.main_horizontal_pane);
  }
  void TearDown() override {
    // Destroying the window takes the pane and both labels with it. It must come before the struct
    // is put back, because main_window holds the only pointer to it.
    if (main_window.window != nullptr) gtk_widget_destroy(main_window.window);
    main_window = saved_window;
    PreferencesTest::TearDown();
  }
  MainWindow saved_window;
};

TEST_F(GeometryTest, TheWindowTakesTheStoredPlaceAndSizeOrTheDefaults) {
  GtkWindow *window = GTK_WINDOW(main_window.window);
  preferences_apply();
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(window, &x, &y);
  // The default size is the size that was requested for the window, so it can be checked without
  // showing the window and without a window manager having its say.
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, 20);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);

  // Nothing is written to disk between this call and the next preferences_apply(), so the second
  // round also shows that geometry is read back through the store's cache.
  main_window_size_save_details(30, 40, 640, 480);
  preferences_apply();
  gtk_window_get_position(window, &x, &y);
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);
}

TEST_F(GeometryTest, GeometryReachesTheFileOnlyAtTheNextSync) {
  main_window_size_save_details(30, 40, 640, 480);
  // The values are only in the cache at this point. The save below then brings them to disk
  // together with the settings, although they are not fields of the record.
  EXPECT_FALSE(g_file_test(settings_path().c_str(), G_FILE_TEST_EXISTS));
  preferences_save();
  g_autoptr(GKeyFile) file = read_key_file();
  EXPECT_EQ(file_value(file, "main_window", "x"), "30");
  EXPECT_EQ(file_value(file, "main_window", "y"), "40");
  EXPECT_EQ(file_value(file, "main_window", "width"), "640");
  EXPECT_EQ(file_value(file, "main_window", "height"), "480");
}

TEST_F(GeometryTest, TheClassBrowserDividerIsStoredUnlessHidden) {
  GtkPaned *pane = GTK_PANED(main_window.main_horizontal_pane);
  // Nothing is stored yet, so the divider goes to its default of 100.
  move_classbrowser_position();
  EXPECT_EQ(gtk_paned_get_position(pane), 100);

  gtk_paned_set_position(pane, 150);
  save_classbrowser_position();
  {
    g_autoptr(GKeyFile) file = read_key_file();  // stored and synced at once
    EXPECT_EQ(file_value(file, "main_window", "classbrowser_size"), "150");
  }

  // Storing the 0 would bring the class browser back without any width the next time it is shown,
  // so the last real position, 150, has to survive this call.
  gtk_paned_set_position(pane, 0);  // the class browser hidden
  save_classbrowser_position();
  // Dropping the cache makes the check below read the file. The key carries its own fallback, 100,
  // which differs from the expected 150, so a lost value cannot pass.
  config_drop_all();
  EXPECT_EQ(config_get_int("Quillon/main_window/classbrowser_size=100"), 150);

  // The divider still stands at 0 here, so reaching 150 proves that the stored value was applied.
  move_classbrowser_position();
  EXPECT_EQ(gtk_paned_get_position(pane), 150);
}

// A stored divider or window size that no screen has, or a negative one, gives way
// to the defaults instead of hiding the editing area or upsetting the toolkit.
TEST_F(GeometryTest, SizesOutsideTheirRangeGiveTheDefaults) {
  // Each key is judged by itself: x is too large and gives 20, while y beside it is kept. A
  // negative position is legitimate, since a window can start above or left of the screen's
  // origin; a negative or zero size is not.
  write_settings("[main_window]\nclassbrowser_size=2147483647\nwidth=-5\nheight=0\nx=99999999\ny=-7\n");
  config_drop_all();
  move_classbrowser_position();
  EXPECT_EQ(gtk_paned_get_position(GTK_PANED(main_window.main_horizontal_pane)), 100);
  preferences_apply();
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(main_window.window), &x, &y);
  gtk_window_get_default_size(GTK_WINDOW(main_window.window), &width, &height);
  EXPECT_EQ(x, 20);
  EXPECT_EQ(y, -7);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 400);
}

// The divider is restored only where it leaves the editing area some room in the
// window as last stored: a wider class browser would hide it, and its clamped
// position would be stored again, for good. On a wide window a wide browser stays.
TEST_F(GeometryTest, ADividerThatWouldHideTheEditingAreaGivesTheDefault) {
  // Without a width key the window counts as 400 wide. A divider at 399 would leave 1 for the
  // editing area and is refused, 300 leaves 100 and is kept; at a width of 1280 the same 399
  // leaves 881 and stays. 7600 of 7680 leaves only 80, which is too little, so the least room
  // accepted lies above 80 and is at most 100.
  struct Case {
    const char *settings;
    gint expected;
  } cases[] = {
      {"[main_window]\nclassbrowser_size=3000\n", 100},
      {"[main_window]\nclassbrowser_size=399\n", 100},
      {"[main_window]\nclassbrowser_size=300\n", 300},
      {"[main_window]\nclassbrowser_size=399\nwidth=1280\n", 399},
      {"[main_window]\nclassbrowser_size=4500\nwidth=7680\n", 4500},
      {"[main_window]\nclassbrowser_size=7600\nwidth=7680\n", 100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.settings);
    write_settings(c.settings);
    // restart() is not needed here: the divider position comes from the store and not from the
    // record, so dropping the cache is enough to make the new file count.
    config_drop_all();
    EXPECT_EQ(preferences_classbrowser_size(), c.expected);
  }
}

}  // namespace
