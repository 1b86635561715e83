// The preferences dialog driven in-process: each control writes its settings, the
// element labels reach their own style only, the font and size questions, Apply, OK
// and Cancel against the live settings and the configuration file, the set-up of
// open tabs, and the template area whose changes outlive Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "config_store.h"
#include "editor_test_fixture.h"
#include "highlighting.h"
#include "keyboard_macro.h"
#include "preferences_dialog.h"
#include "syntax_check.h"
#include "templates.h"

namespace {

using editor_test::read_file;
using editor_test::write_file;

// Runs `steps` one per idle turn of the main loop, whichever loop turns it: so that
// each step finds the modal dialog the previous one opened.
void run_steps_later(std::vector<std::function<void()>> steps) {
  auto *queue = new std::vector<std::function<void()>>(std::move(steps));
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto *pending = static_cast<std::vector<std::function<void()>> *>(data);
        if (!pending->empty()) {
          auto step = std::move(pending->front());
          pending->erase(pending->begin());
          step();
        }
        if (!pending->empty()) return G_SOURCE_CONTINUE;
        delete pending;
        return G_SOURCE_REMOVE;
      },
      queue);
}

// The Preferences command with `steps` done in the running dialog, closed with
// `response`.
void in_dialog(const std::function<void()> &steps, gint response) {
  run_steps_later({[steps, response] {
    ASSERT_NE(preferences_dialog.window, nullptr);
    steps();
    gtk_dialog_response(GTK_DIALOG(preferences_dialog.window), response);
  }});
  on_preferences1_activate(nullptr, nullptr);
  EXPECT_EQ(preferences_dialog.window, nullptr);
}

void press_apply() { gtk_dialog_response(GTK_DIALOG(preferences_dialog.window), GTK_RESPONSE_APPLY); }

void slide(GtkWidget *slider, double value) { gtk_range_set_value(GTK_RANGE(slider), value); }

void pick_colour(GtkWidget *button, gint colour) {
  GdkRGBA rgba = {(colour & 0xff) / 255.0, ((colour >> 8) & 0xff) / 255.0,
                  ((colour >> 16) & 0xff) / 255.0, 1.0};
  gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(button), &rgba);
  g_signal_emit_by_name(button, "color-set");
}

void toggle(GtkWidget *button) {
  GtkToggleButton *box = GTK_TOGGLE_BUTTON(button);
  gtk_toggle_button_set_active(box, !gtk_toggle_button_get_active(box));
}

// Finds the row of `model` whose first column shows `text`.
bool find_row(GtkTreeModel *model, const std::string &text, GtkTreeIter *iter) {
  for (gboolean valid = gtk_tree_model_get_iter_first(model, iter); valid;
       valid = gtk_tree_model_iter_next(model, iter)) {
    g_autofree gchar *shown = nullptr;
    gtk_tree_model_get(model, iter, 0, &shown, -1);
    if (text == shown) return true;
  }
  return false;
}

// Selects the entry of an editable list that shows `text`.
void choose(GtkWidget *combo, const std::string &text) {
  GtkTreeIter iter;
  if (find_row(gtk_combo_box_get_model(GTK_COMBO_BOX(combo)), text, &iter))
    gtk_combo_box_set_active_iter(GTK_COMBO_BOX(combo), &iter);
  else
    ADD_FAILURE() << "no entry " << text;
}

void choose_element(const std::string &label) { choose(preferences_dialog.element_combo, label); }

// What the configuration file holds now.
gint stored_int(const char *path) {
  config_drop_all();
  return config_get_int(path);
}
gboolean stored_bool(const char *path) {
  config_drop_all();
  return config_get_bool(path);
}

// The element attributes that differ between two records, as "section.attribute".
std::vector<std::string> changed_attributes(const Preferences &a, const Preferences &b) {
  std::vector<std::string> changed;
  for (const PreferencesStyleElement &e : preferences_style_elements) {
    const std::string s = e.section;
    if (a.*e.font != b.*e.font) changed.push_back(s + ".font");
    if (a.*e.fore != b.*e.fore) changed.push_back(s + ".fore");
    if (a.*e.back != b.*e.back) changed.push_back(s + ".back");
    if (a.*e.size != b.*e.size) changed.push_back(s + ".size");
    if (a.*e.bold != b.*e.bold) changed.push_back(s + ".bold");
    if (a.*e.italic != b.*e.italic) changed.push_back(s + ".italic");
  }
  return changed;
}

GtkScintilla *sample() { return GTK_SCINTILLA(preferences_dialog.sample); }
GtkScintilla *sci_of(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

class PreferencesDialogTest : public editor_test::EditorFolderTest {
 protected:
  static void SetUpTestSuite() {
    EditorFolderTest::SetUpTestSuite();
    g_mkdir_with_parents((std::string(g_get_home_dir()) + "/.quillon").c_str(), 0700);
  }

  void SetUp() override {
    EditorFolderTest::SetUp();
    template_db_open();
    initial = preferences;
  }

  void after_tabs_closed() override {
    if (preferences_dialog.window) gtk_widget_destroy(preferences_dialog.window);
    preferences = initial;
    preferences_save();
    template_db_close();
    g_remove(template_get_filename().c_str());
  }

  // A dialog built as the Preferences command builds it, for steps that need the
  // dialog while no modal loop runs.
  void open_dialog() {
    preferences_dialog_create();
    ASSERT_NE(preferences_dialog.window, nullptr);
  }
  void close_dialog() { gtk_widget_destroy(preferences_dialog.window); }

  Editor *open_php_page() {
    write_file(path("page.php"), "<html><script>var a = 'x'; var b = \"y\";</script>\n"
                                 "<?php $v = 1; ?></html>\n");
    return open(path("page.php"));
  }

  Preferences initial;
};

TEST_F(PreferencesDialogTest, TabSizeEightWithOkStoresBothKeys) {
  Editor *page = open_php_page();
  in_dialog([] { slide(preferences_dialog.tab_size, 8); }, GTK_RESPONSE_ACCEPT);
  EXPECT_EQ(preferences.tabsize, 8);
  EXPECT_EQ(preferences.indentationsize, 8);
  EXPECT_EQ(stored_int("Quillon/defaults/tabsize=0"), 8);
  EXPECT_EQ(stored_int("Quillon/defaults/indentationsize=0"), 8);
  EXPECT_EQ(gtk_scintilla_get_tab_width(sci_of(page)), 8);
  EXPECT_EQ(gtk_scintilla_get_indent(sci_of(page)), 8);
  // Setting the tab up again connects its handlers no second time (a macro would
  // record every key twice).
  const auto handlers = [page](gpointer handler) {
    const guint count = g_signal_handlers_block_matched(page->scintilla, G_SIGNAL_MATCH_FUNC, 0,
                                                        0, nullptr, handler, nullptr);
    g_signal_handlers_unblock_matched(page->scintilla, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                      handler, nullptr);
    return count;
  };
  EXPECT_EQ(handlers(reinterpret_cast<gpointer>(save_point_reached)), 1u);
  EXPECT_EQ(handlers(reinterpret_cast<gpointer>(macro_record)), 1u);
}

TEST_F(PreferencesDialogTest, DelaySliderStoresBothDelays) {
  open_dialog();
  slide(preferences_dialog.delay, 1234);
  press_apply();
  EXPECT_NE(preferences_dialog.window, nullptr);  // Apply keeps the dialog open
  close_dialog();
  EXPECT_EQ(preferences.calltip_delay, 1234);
  EXPECT_EQ(preferences.auto_complete_delay, 1234);
  EXPECT_EQ(stored_int("Quillon/defaults/calltip_delay=0"), 1234);
  EXPECT_EQ(stored_int("Quillon/defaults/auto_complete_delay=0"), 1234);
}

TEST_F(PreferencesDialogTest, EveryGeneralControlWritesItsSetting) {
  open_dialog();
  PreferencesDialog &d = preferences_dialog;
  const Preferences &t = temp_preferences;
  const struct {
    const char *what;
    GtkWidget *box;
    std::function<gint()> field;
  } boxes[] = {
      {"indentation guides", d.show_indentation_guides, [&] { return t.showindentationguides; }},
      {"wrap", d.line_wrapping, [&] { return t.linewrapping; }},
      {"tabs", d.use_tabs_instead_spaces, [&] { return gint(t.use_tabs_instead_spaces); }},
      {"edge", d.edge_mode, [&] { return t.edgemode; }},
      {"session", d.save_session, [&] { return gint(t.save_session); }},
      {"single instance", d.single_instance_only, [&] { return gint(t.single_instance_only); }},
  };
  for (const auto &b : boxes) {
    const gint before = b.field();
    toggle(b.box);
    EXPECT_EQ(b.field(), before ? 0 : 1) << b.what;
  }
  slide(d.edge_column, 120);
  EXPECT_EQ(t.edgecolumn, 120);
  slide(d.edge_column, 500);  // the slider stops at 160
  EXPECT_EQ(t.edgecolumn, 160);
  pick_colour(d.edge_colour, 0x123456);
  EXPECT_EQ(t.edgecolour, 0x123456);
  gtk_entry_set_text(GTK_ENTRY(d.php_binary), "/opt/php/bin/php");
  gtk_entry_set_text(GTK_ENTRY(d.php_file_extensions), "php,tpl");
  EXPECT_EQ(t.php_binary, "/opt/php/bin/php");
  EXPECT_EQ(t.php_file_extensions, "php,tpl");
  EXPECT_EQ(preferences.php_binary, initial.php_binary);  // only the working copy changed
  close_dialog();
}

TEST_F(PreferencesDialogTest, EachLabelChangesItsOwnElementOnly) {
  Editor *page = open_php_page();
  open_dialog();
  const Preferences start = temp_preferences;

  choose_element("JavaScript Single-quoted String");
  pick_colour(preferences_dialog.fore, 255);
  EXPECT_EQ(changed_attributes(start, temp_preferences),
            std::vector<std::string>{"javascript_singlestring.fore"});
  EXPECT_EQ(gtk_scintilla_style_get_fore(sample(), 49), 255);
  EXPECT_EQ(gtk_scintilla_style_get_fore(sample(), 48), start.javascript_doublestring_fore);

  choose_element("JavaScript Double-quoted String");
  pick_colour(preferences_dialog.back, 0x00ffff);
  EXPECT_EQ(changed_attributes(start, temp_preferences),
            (std::vector<std::string>{"javascript_doublestring.back",
                                      "javascript_singlestring.fore"}));
  EXPECT_EQ(gtk_scintilla_style_get_back(sample(), 48), 0x00ffff);
  EXPECT_EQ(gtk_scintilla_style_get_back(sample(), 49), start.javascript_singlestring_back);

  choose_element("JavaScript Symbol");
  toggle(preferences_dialog.italic);
  choose_element("HTML Double-quoted String");
  toggle(preferences_dialog.bold);
  EXPECT_EQ(changed_attributes(start, temp_preferences),
            (std::vector<std::string>{"html_double_string.bold", "javascript_doublestring.back",
                                      "javascript_singlestring.fore",
                                      "javascript_symbols.italic"}));
  EXPECT_TRUE(count_asked(DialogKind::Question) == 0);

  // The tab sees nothing until Apply, then the same styles.
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci_of(page), 49), start.javascript_singlestring_fore);
  press_apply();
  close_dialog();
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci_of(page), 49), 255);
  EXPECT_EQ(gtk_scintilla_style_get_back(sci_of(page), 48), 0x00ffff);
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci_of(page), 48), start.javascript_doublestring_fore);
  EXPECT_TRUE(gtk_scintilla_style_get_bold(sci_of(page), 6));
  EXPECT_TRUE(gtk_scintilla_style_get_italic(sci_of(page), 50));
}

TEST_F(PreferencesDialogTest, FontAndSizeQuestions) {
  const struct {
    const char *what;
    bool font;  // else the size
    int answer;
  } cases[] = {{"font, Yes", true, DIALOG_YES},
               {"font, No", true, DIALOG_NO},
               {"size, Yes", false, DIALOG_YES},
               {"size, No", false, DIALOG_NO}};
  for (const auto &c : cases) {
    asked.clear();
    open_dialog();
    choose_element("HTML Tag");
    const Preferences start = temp_preferences;
    answer(c.answer);
    if (c.font)
      choose(preferences_dialog.font_combo, "DejaVu Serif");
    else
      choose(preferences_dialog.size_combo, "20");
    ASSERT_EQ(count_asked(DialogKind::Question), 1u) << c.what;
    EXPECT_EQ(asked.back().text,
              c.font ? "You have just changed the font to DejaVu Serif\n\nWould you like to use "
                       "this font as the default for every element?"
                     : "You have just changed the font size to 20pt\n\nWould you like to use "
                       "this font size as the default for every element?")
        << c.what;
    for (const PreferencesStyleElement &e : preferences_style_elements) {
      const bool changes = c.answer == DIALOG_YES || std::string(e.section) == "html_tag";
      if (c.font)
        EXPECT_EQ(temp_preferences.*e.font, changes ? "!DejaVu Serif" : start.*e.font)
            << c.what << " " << e.section;
      else
        EXPECT_EQ(temp_preferences.*e.size, changes ? 20 : start.*e.size)
            << c.what << " " << e.section;
    }
    EXPECT_EQ(gtk_scintilla_style_get_size(sample(), 1), c.font ? start.html_tag_size : 20);
    close_dialog();
  }
}

TEST_F(PreferencesDialogTest, FontTextsAreNoFormatsAndPrefixesAreNoChange) {
  open_dialog();
  choose_element("PHP Word");
  answer(DIALOG_NO);
  choose(preferences_dialog.font_combo, "DejaVu Sans");
  EXPECT_EQ(temp_preferences.php_word_font, "!DejaVu Sans");

  // A family that begins with the current one counts as no change.
  choose(preferences_dialog.font_combo, "DejaVu Sans Mono");
  EXPECT_EQ(temp_preferences.php_word_font, "!DejaVu Sans");
  EXPECT_EQ(count_asked(DialogKind::Question), 1u);

  // A typed family with format directives is shown as it is.
  answer(DIALOG_NO);
  GtkEntry *entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.font_combo)));
  gtk_entry_set_text(entry, "%s%n%d");
  ASSERT_EQ(count_asked(DialogKind::Question), 2u);
  EXPECT_EQ(asked.back().text,
            "You have just changed the font to %s%n%d\n\nWould you like to use this font as the "
            "default for every element?");
  EXPECT_EQ(temp_preferences.php_word_font, "!%s%n%d");

  // A size that is no number is ignored.
  GtkEntry *size = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.size_combo)));
  gtk_entry_set_text(size, "big");
  EXPECT_EQ(temp_preferences.php_word_size, initial.php_word_size);
  EXPECT_EQ(count_asked(DialogKind::Question), 2u);
  close_dialog();
}

// An element whose font or size the lists do not hold shows it as it is, so that
// ticking Bold changes the bold flag and nothing else.
TEST_F(PreferencesDialogTest, FontAndSizeOutsideTheListsSurviveOtherChanges) {
  preferences.html_tag_font = "!No Such Family";
  preferences.html_tag_size = 11;
  open_dialog();
  choose_element("HTML Tag");
  GtkEntry *family = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.font_combo)));
  GtkEntry *size = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.size_combo)));
  EXPECT_STREQ(gtk_entry_get_text(family), "No Such Family");
  EXPECT_STREQ(gtk_entry_get_text(size), "11");
  const Preferences start = temp_preferences;
  toggle(preferences_dialog.bold);
  EXPECT_EQ(count_asked(DialogKind::Question), 0u);
  EXPECT_EQ(changed_attributes(start, temp_preferences),
            std::vector<std::string>{"html_tag.bold"});

  // Listed values are still selected from the list.
  choose_element("Default");
  EXPECT_STREQ(gtk_entry_get_text(family), "Sans");
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(preferences_dialog.size_combo)), 3);
  close_dialog();
}

TEST_F(PreferencesDialogTest, LabelsMatchOverTheShorterLength) {
  EXPECT_EQ(preferences_matching_elements("Default"), std::vector<int>{PREF_STYLE_default_style});
  EXPECT_EQ(preferences_matching_elements("CSS ID"), std::vector<int>{PREF_STYLE_css_id});
  EXPECT_EQ(preferences_matching_elements("SQL Str"), std::vector<int>{PREF_STYLE_sql_string});
  EXPECT_EQ(preferences_matching_elements("PHP S"),
            (std::vector<int>{PREF_STYLE_php_simplestring, PREF_STYLE_php_comment_line}));
  EXPECT_TRUE(preferences_matching_elements("Nothing like it").empty());

  // Every listed label stands for a different element.
  std::vector<int> firsts;
  for (const char *label : preferences_element_labels) {
    const std::vector<int> matches = preferences_matching_elements(label);
    ASSERT_FALSE(matches.empty()) << label;
    EXPECT_STREQ(preferences_style_elements[matches.front()].label, label);
    firsts.push_back(matches.front());
  }
  std::sort(firsts.begin(), firsts.end());
  EXPECT_EQ(std::unique(firsts.begin(), firsts.end()), firsts.end());
  EXPECT_EQ(firsts.size(), size_t{PREF_STYLE_COUNT});

  // A typed prefix shows the element that a change is written to, and a change of one
  // control leaves that element's other attributes as they were.
  open_dialog();
  {
    GtkEntry *entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.element_combo)));
    gtk_entry_set_text(entry, "PHP S");
    const Preferences start = temp_preferences;
    EXPECT_EQ(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(preferences_dialog.italic)),
              start.php_simplestring_italic);
    toggle(preferences_dialog.bold);
    EXPECT_EQ(changed_attributes(start, temp_preferences),
              std::vector<std::string>{"php_simplestring.bold"});
  }
  close_dialog();

  // A typed label that matches nothing leaves the working copy alone.
  open_dialog();
  const Preferences start = temp_preferences;
  GtkEntry *entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(preferences_dialog.element_combo)));
  gtk_entry_set_text(entry, "Nothing like it");
  toggle(preferences_dialog.bold);
  pick_colour(preferences_dialog.fore, 0x0000ff);
  EXPECT_TRUE(changed_attributes(start, temp_preferences).empty());
  close_dialog();
}

TEST_F(PreferencesDialogTest, LineNumberBoldIsStoredButNotApplied) {
  Editor *page = open_php_page();
  open_dialog();
  choose_element("Line Number (margin)");
  toggle(preferences_dialog.bold);
  pick_colour(preferences_dialog.back, 0x00ff00);
  press_apply();
  close_dialog();
  EXPECT_TRUE(preferences.line_numbers_bold);
  EXPECT_TRUE(stored_bool("Quillon/line_numbers/bold=false"));
  EXPECT_EQ(gtk_scintilla_style_get_back(sci_of(page), 33), 0x00ff00);
  EXPECT_FALSE(gtk_scintilla_style_get_bold(sci_of(page), 33));
}

TEST_F(PreferencesDialogTest, CancelAfterApplyKeepsTheAppliedValues) {
  in_dialog(
      [] {
        slide(preferences_dialog.tab_size, 6);
        press_apply();
        slide(preferences_dialog.tab_size, 10);
      },
      GTK_RESPONSE_REJECT);
  EXPECT_EQ(preferences.tabsize, 6);
  EXPECT_EQ(stored_int("Quillon/defaults/tabsize=0"), 6);
}

TEST_F(PreferencesDialogTest, CancelWithoutApplyTouchesNothing) {
  preferences_save();
  const std::string file = config_file_path("Quillon");
  const std::string before = read_file(file);
  ASSERT_FALSE(before.empty());
  in_dialog(
      [] {
        slide(preferences_dialog.tab_size, 12);
        toggle(preferences_dialog.line_wrapping);
        choose_element("HTML Tag");
        pick_colour(preferences_dialog.fore, 255);
      },
      GTK_RESPONSE_REJECT);
  EXPECT_EQ(read_file(file), before);
  EXPECT_EQ(preferences.tabsize, initial.tabsize);
  EXPECT_EQ(preferences.linewrapping, initial.linewrapping);
  EXPECT_EQ(preferences.html_tag_fore, initial.html_tag_fore);
}

TEST_F(PreferencesDialogTest, ForcedLanguageIsReconfiguredButNotRehighlighted) {
  write_file(path("notes.txt"), "<b>bold</b>\n");
  Editor *notes = open(path("notes.txt"));
  set_editor_to_php(notes);
  Editor *page = open_php_page();
  open_dialog();
  slide(preferences_dialog.edge_column, 100);
  choose_element("HTML Tag");
  pick_colour(preferences_dialog.fore, 255);
  press_apply();
  close_dialog();
  EXPECT_EQ(gtk_scintilla_get_edge_column(sci_of(notes)), 100);
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci_of(notes), 1), initial.html_tag_fore);
  EXPECT_EQ(gtk_scintilla_get_edge_column(sci_of(page)), 100);
  EXPECT_EQ(gtk_scintilla_style_get_fore(sci_of(page), 1), 255);
}

// The styles of a tab's widget that the component may not measure as monospaced:
// empty when every style carries the mark.
std::vector<gint> styles_without_monospaced_check(GtkScintilla *sci) {
  std::vector<gint> unmarked;
  for (gint style = 0; style < 256; ++style)
    if (!gtk_scintilla_style_get_check_monospaced(sci, style)) unmarked.push_back(style);
  return unmarked;
}

// Every style of a tab, the lexers' and the fixed ones (default, line numbers,
// braces), lets the component measure a monospaced font without the text shaper:
// from the tab's creation on, after each language's set-up, and after Apply.
TEST_F(PreferencesDialogTest, EveryStyleKeepsTheMonospacedCheckThroughLanguagesAndApply) {
  Editor *page = open_php_page();
  GtkScintilla *sci = sci_of(page);
  EXPECT_EQ(styles_without_monospaced_check(sci), std::vector<gint>{}) << "new PHP tab";

  const struct {
    const char *name;
    void (*set_up)(Editor *);
  } languages[] = {{"CSS", set_editor_to_css},   {"SQL", set_editor_to_sql},
                   {"C/C++", set_editor_to_cxx}, {"Perl", set_editor_to_perl},
                   {"Python", set_editor_to_python}, {"PHP", set_editor_to_php}};
  for (const auto &language : languages) {
    language.set_up(page);
    EXPECT_EQ(styles_without_monospaced_check(sci), std::vector<gint>{}) << language.name;
  }

  open_dialog();
  choose_element("HTML Tag");
  pick_colour(preferences_dialog.fore, 255);
  press_apply();
  close_dialog();
  ASSERT_EQ(gtk_scintilla_style_get_fore(sci, 1), 255);  // the Apply reached the tab
  EXPECT_EQ(styles_without_monospaced_check(sci), std::vector<gint>{}) << "after Apply";
}

// What a tab shows of the syntax check and of folding: the ranges under the error
// underline, the folded block headers and the lines folded away.
std::string marks_and_folds(GtkScintilla *sci) {
  std::string shown;
  const gint length = gtk_scintilla_get_length(sci);
  for (gint pos = 0; pos < length;) {
    const gint end = gtk_scintilla_indicator_end(sci, 0, pos);
    if (end <= pos) break;
    if (gtk_scintilla_indicator_value_at(sci, 0, pos))
      shown += "underline " + std::to_string(pos) + "-" + std::to_string(end) + "\n";
    pos = end;
  }
  for (gint line = 0; line < gtk_scintilla_get_line_count(sci); ++line) {
    if ((gtk_scintilla_get_fold_level(sci, line) & 0x2000) &&
        !gtk_scintilla_get_fold_expanded(sci, line))
      shown += "folded " + std::to_string(line) + "\n";
    if (!gtk_scintilla_get_line_visible(sci, line)) shown += "hidden " + std::to_string(line) + "\n";
  }
  return shown;
}

// Apply and OK restyle a PHP tab with the new settings but leave the syntax check's
// underline (it stays until the next check) and a block folded by a margin click.
TEST_F(PreferencesDialogTest, ApplyRestylesButKeepsSyntaxMarksAndFolds) {
  // Line 7 holds a parse error; the braces of lines 4 to 6 make a block.
  const std::string page_text =
      "<b>x</b>\n<?php\nfunction f()\n{\n\t$a = 1;\n}\n\t$b = ;\n?>\n";
  const gint block = 3;  // the line of the block's opening brace
  const struct {
    const char *name;
    std::function<void(GtkScintilla *)> mark;
  } marks[] = {
      {"syntax check", [](GtkScintilla *) { syntax_check(nullptr, nullptr); }},
      {"fold", [block](GtkScintilla *sci) {
         ASSERT_TRUE(gtk_scintilla_get_fold_level(sci, block) & 0x2000);
         g_signal_emit_by_name(sci, "margin_click", 0, gtk_scintilla_position_from_line(sci, block),
                               2);
       }},
  };
  const struct {
    const char *name;
    bool apply_button;  // Apply, then Cancel; otherwise OK
  } closers[] = {{"Apply", true}, {"OK", false}};

  preferences.php_binary = "php";
  gint colour = 0x102030;
  for (const auto &m : marks) {
    for (const auto &closer : closers) {
      SCOPED_TRACE(std::string(m.name) + " then " + closer.name);
      write_file(path("page.php"), page_text);
      Editor *page = open(path("page.php"));
      GtkScintilla *sci = sci_of(page);
      gtk_scintilla_colourise(sci, 0, -1);
      const std::string unmarked = marks_and_folds(sci);
      m.mark(sci);
      const std::string marked = marks_and_folds(sci);
      ASSERT_NE(marked, unmarked);

      ++colour;
      // Spoilt styling of the first tag shows whether the text is lexed again; it is
      // read back at once, before the widget could style it on its own.
      auto spoil_tag_style = [sci] {
        gtk_scintilla_start_styling(sci, 0, 0);
        gtk_scintilla_set_styling(sci, 3, 0);
      };
      gint tag_style = -1;
      in_dialog(
          [&] {
            choose_element("HTML Tag");
            pick_colour(preferences_dialog.fore, colour);
            spoil_tag_style();
            if (!closer.apply_button) return;
            press_apply();
            tag_style = gtk_scintilla_get_style_at(sci, 0);
          },
          closer.apply_button ? GTK_RESPONSE_REJECT : GTK_RESPONSE_ACCEPT);
      if (!closer.apply_button) tag_style = gtk_scintilla_get_style_at(sci, 0);

      EXPECT_EQ(tag_style, 1);
      EXPECT_EQ(gtk_scintilla_style_get_fore(sci, 1), colour);
      EXPECT_EQ(marks_and_folds(sci), marked);
      close_all_tabs();
    }
  }
}

std::vector<std::string> listed_templates() {
  std::vector<std::string> names;
  GtkTreeModel *model = GTK_TREE_MODEL(template_area.store);
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
       valid = gtk_tree_model_iter_next(model, &iter)) {
    g_autofree gchar *name = nullptr;
    gtk_tree_model_get(model, &iter, 0, &name, -1);
    names.emplace_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void select_template(const std::string &name) {
  GtkTreeIter iter;
  if (find_row(GTK_TREE_MODEL(template_area.store), name, &iter))
    gtk_tree_selection_select_iter(template_area.selection, &iter);
  else
    ADD_FAILURE() << "no row " << name;
}

std::string displayed_template() {
  GtkTextBuffer *buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(template_area.display));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  g_autofree gchar *text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  return text;
}

// Fills the running template dialog and presses OK.
void fill_template_dialog(const char *name, const char *code) {
  ASSERT_NE(edit_template_dialog.window, nullptr);
  gtk_entry_set_text(GTK_ENTRY(edit_template_dialog.name), name);
  if (code)
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(edit_template_dialog.code)),
                             code, -1);
  gtk_dialog_response(GTK_DIALOG(edit_template_dialog.window), GTK_RESPONSE_ACCEPT);
}

TEST_F(PreferencesDialogTest, TemplateChangesOutliveCancelAndReachTheFile) {
  answer(DIALOG_YES);  // the Delete question
  std::string refused_reason;
  in_dialog(
      [&] {
        EXPECT_EQ(listed_templates(), (std::vector<std::string>{
                                          "class", "for", "function", "if", "ife", "switch",
                                          "while"}));
        // Add: a name with a tab is refused with the reason shown, then a good one.
        run_steps_later({[] { fill_template_dialog("bad\tname", "x"); },
                         [&] {
                           ASSERT_NE(edit_template_dialog.window, nullptr);
                           EXPECT_TRUE(gtk_widget_get_visible(edit_template_dialog.reason));
                           refused_reason =
                               gtk_label_get_text(GTK_LABEL(edit_template_dialog.reason));
                           fill_template_dialog("each", "foreach (| as $v) {\n\t\n}");
                         }});
        add_template_clicked(nullptr, nullptr);
        EXPECT_STREQ(template_find("each"), "foreach (| as $v) {\\n\\t\\n}\n");
        EXPECT_EQ(template_find("bad\tname"), nullptr);

        // Adding a name again replaces its text and keeps one row.
        run_steps_later({[] { fill_template_dialog("each", "foreach (|)"); }});
        add_template_clicked(nullptr, nullptr);
        EXPECT_STREQ(template_find("each"), "foreach (|)\n");

        // Edit: renames the selected template and keeps its text.
        select_template("while");
        EXPECT_EQ(displayed_template(), "while (|)\n{\n\t\n}\n");
        run_steps_later({[] { fill_template_dialog("loop", nullptr); }});
        edit_template_clicked(nullptr, nullptr);
        EXPECT_EQ(template_find("while"), nullptr);
        EXPECT_STREQ(template_find("loop"), "while (|)\\n{\\n\\t\\n}\n");
        EXPECT_STREQ(current_key, "loop");

        // Edit and OK without a change keeps the text, also its own final line break.
        const struct {
          const char *code;
          const char *stored;
        } unchanged[] = {{"while (|)", "while (|)\n"}, {"x\n", "x\\n\n"}, {"", "\n"}};
        for (const auto &u : unchanged) {
          template_replace("loop", u.stored);
          select_template("if");
          select_template("loop");
          run_steps_later({[] { fill_template_dialog("loop", nullptr); }});
          edit_template_clicked(nullptr, nullptr);
          EXPECT_STREQ(template_find("loop"), u.stored) << u.code;
        }
        template_replace("loop", "while (|)\\n{\\n\\t\\n}\n");

        select_template("class");
        delete_template_clicked(nullptr, nullptr);
        EXPECT_EQ(template_find("class"), nullptr);
        EXPECT_EQ(current_key, nullptr);
        EXPECT_EQ(listed_templates(), (std::vector<std::string>{"each", "for", "function", "if",
                                                                "ife", "loop", "switch"}));
      },
      GTK_RESPONSE_REJECT);

  EXPECT_EQ(refused_reason, "A template name cannot hold a tab or a line break.");
  ASSERT_GE(asked.size(), 1u);
  EXPECT_EQ(asked.back().text, "Are you sure you want to delete template class?");
  EXPECT_STREQ(template_find("each"), "foreach (|)\n");

  template_db_close();  // as at exit
  const std::string file = read_file(template_get_filename());
  EXPECT_NE(file.find("each\tforeach (|)\n"), std::string::npos);
  EXPECT_NE(file.find("loop\twhile (|)\\n{\\n\\t\\n}\n"), std::string::npos);
  EXPECT_EQ(file.find("class\t"), std::string::npos);
  EXPECT_EQ(file.find("while\t"), std::string::npos);
}

}  // namespace
