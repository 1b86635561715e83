// The highlighting set-ups of the six languages: lexer, keyword lists, the style
// elements of the settings on the lexer's style numbers, folding, restyling.
#include "highlighting.h"

#include "background_lexing.h"
#include "editor.h"
#include "keywords.h"

namespace {

// The editing component's lexer numbers and fixed style numbers.
enum {
  LEXER_PYTHON = 2,
  LEXER_CPP = 3,
  LEXER_HTML = 4,
  LEXER_PERL = 6,
  LEXER_SQL = 7,
  LEXER_CSS = 38
};
enum { STYLE_DEFAULT = 32, STYLE_BRACELIGHT = 34, STYLE_BRACEBAD = 35 };
enum { INDICATOR_SYNTAX_ERROR = 0, INDIC_SQUIGGLE = 1 };
enum { SCE_HPHP_DEFAULT = 118 };

// One line of a style map: a style number of the lexer and the element it shows.
struct StyleMapping {
  gint style;
  PreferencesStyleId element;
};

// HTML with embedded JavaScript and PHP (the HTML lexer).
const StyleMapping php_styles[] = {
    {118, PREF_STYLE_php_default_style},
    {1, PREF_STYLE_html_tag},
    {2, PREF_STYLE_html_tag_unknown},
    {3, PREF_STYLE_html_attribute},
    {4, PREF_STYLE_html_attribute_unknown},
    {5, PREF_STYLE_html_number},
    {6, PREF_STYLE_html_double_string},
    {7, PREF_STYLE_html_single_string},
    {9, PREF_STYLE_html_comment},
    {10, PREF_STYLE_html_entity},
    {14, PREF_STYLE_html_script},
    {18, PREF_STYLE_html_question},
    {19, PREF_STYLE_html_value},
    {42, PREF_STYLE_javascript_comment},
    {43, PREF_STYLE_javascript_comment_line},
    {44, PREF_STYLE_javascript_comment_doc},
    {46, PREF_STYLE_javascript_word},
    {47, PREF_STYLE_javascript_keyword},
    {48, PREF_STYLE_javascript_doublestring},
    {49, PREF_STYLE_javascript_singlestring},
    {50, PREF_STYLE_javascript_symbols},
    {119, PREF_STYLE_php_hstring},
    {120, PREF_STYLE_php_simplestring},
    {121, PREF_STYLE_php_word},
    {122, PREF_STYLE_php_number},
    {123, PREF_STYLE_php_variable},
    {124, PREF_STYLE_php_comment},
    {125, PREF_STYLE_php_comment_line},
};

const StyleMapping css_styles[] = {
    {1, PREF_STYLE_css_tag},
    {2, PREF_STYLE_css_class},
    {3, PREF_STYLE_css_pseudoclass},
    {4, PREF_STYLE_css_unknown_pseudoclass},
    {5, PREF_STYLE_css_operator},
    {6, PREF_STYLE_css_identifier},
    {7, PREF_STYLE_css_unknown_identifier},
    {8, PREF_STYLE_css_value},
    {9, PREF_STYLE_css_comment},
    {10, PREF_STYLE_css_id},
    {11, PREF_STYLE_css_important},
    {12, PREF_STYLE_css_directive},
};

const StyleMapping sql_styles[] = {
    {1, PREF_STYLE_sql_comment},
    {2, PREF_STYLE_sql_comment},
    {4, PREF_STYLE_sql_number},
    {5, PREF_STYLE_sql_word},
    {6, PREF_STYLE_sql_string},
    {10, PREF_STYLE_sql_operator},
    {11, PREF_STYLE_sql_identifier},
};

// C/C++, Perl and Python have no elements of their own: they reuse the PHP ones.
const StyleMapping cxx_styles[] = {
    {1, PREF_STYLE_php_comment},
    {2, PREF_STYLE_php_comment_line},
    {4, PREF_STYLE_php_number},
    {5, PREF_STYLE_php_word},
    {6, PREF_STYLE_php_hstring},
    {7, PREF_STYLE_php_simplestring},
    {11, PREF_STYLE_php_default_style},
};

const StyleMapping perl_styles[] = {
    {2, PREF_STYLE_php_comment_line},
    {4, PREF_STYLE_php_number},
    {5, PREF_STYLE_php_word},
    {6, PREF_STYLE_php_hstring},
    {11, PREF_STYLE_php_variable},
    {20, PREF_STYLE_php_simplestring},
    {26, PREF_STYLE_php_hstring},
    {27, PREF_STYLE_php_hstring},
    {28, PREF_STYLE_php_hstring},
    {29, PREF_STYLE_php_hstring},
    {30, PREF_STYLE_php_hstring},
};

const StyleMapping python_styles[] = {
    {1, PREF_STYLE_php_comment_line},
    {2, PREF_STYLE_php_number},
    {3, PREF_STYLE_php_simplestring},
    {4, PREF_STYLE_php_simplestring},
    {5, PREF_STYLE_php_word},
    {6, PREF_STYLE_php_hstring},
    {7, PREF_STYLE_php_hstring},
    {11, PREF_STYLE_php_default_style},
};

// Gives style number `style` the six attributes of one style element.
void apply_element(GtkScintilla *scintilla, gint style, const Preferences &settings,
                   PreferencesStyleId id) {
  const PreferencesStyleElement &element = preferences_style_elements[id];
  gtk_scintilla_style_set_font(scintilla, style, (settings.*element.font).c_str());
  gtk_scintilla_style_set_fore(scintilla, style, settings.*element.fore);
  gtk_scintilla_style_set_back(scintilla, style, settings.*element.back);
  gtk_scintilla_style_set_size(scintilla, style, settings.*element.size);
  gtk_scintilla_style_set_italic(scintilla, style, settings.*element.italic);
  gtk_scintilla_style_set_bold(scintilla, style, settings.*element.bold);
}

template <size_t N>
void apply_map(GtkScintilla *scintilla, const Preferences &settings,
               const StyleMapping (&map)[N]) {
  for (const StyleMapping &mapping : map) {
    apply_element(scintilla, mapping.style, settings, mapping.element);
  }
}

// Matched braces bold blue, unmatched bold red, otherwise like the PHP default text.
void set_brace_styles(GtkScintilla *scintilla, const Preferences &settings) {
  const gint blue = scintilla_color(0, 0, 255);
  const gint red = scintilla_color(255, 0, 0);
  const struct {
    gint style;
    gint fore;
  } braces[] = {{STYLE_BRACELIGHT, blue}, {STYLE_BRACEBAD, red}};
  for (const auto &brace : braces) {
    gtk_scintilla_style_set_font(scintilla, brace.style, settings.php_default_style_font.c_str());
    gtk_scintilla_style_set_fore(scintilla, brace.style, brace.fore);
    gtk_scintilla_style_set_back(scintilla, brace.style, settings.php_default_style_back);
    gtk_scintilla_style_set_size(scintilla, brace.style, settings.php_default_style_size);
    gtk_scintilla_style_set_italic(scintilla, brace.style, settings.php_default_style_italic);
    gtk_scintilla_style_set_bold(scintilla, brace.style, TRUE);
  }
}

// Clearing the document's styling also drops the fold levels (which opens every
// folded block) and the lexer-range indicators, among them the syntax check's
// underline. Both belong to the text, not to the language: they are dropped only
// when the widget changes language. When the widget already has this lexer (the
// settings were applied again), the restyling from the start that every set-up ends
// with gives the same levels, so folds and marks stay.
void clear_style_for_new_lexer(GtkScintilla *scintilla, gint lexer) {
  if (gtk_scintilla_get_lexer(scintilla) != lexer) gtk_scintilla_clear_document_style(scintilla);
}

// What one of the single-lexer set-ups (CSS, SQL, C/C++, Perl, Python) varies.
struct LanguageSetup {
  gint lexer;
  PreferencesStyleId base_element;  // given to style 0
  const char *keywords;
  bool folds;
};

// The steps the single-lexer set-ups share; `styles` gives the language's
// elements to its style numbers.
template <size_t N>
void set_up_language(GtkScintilla *scintilla, const Preferences &settings,
                     const LanguageSetup &language, const StyleMapping (&styles)[N]) {
  clear_style_for_new_lexer(scintilla, language.lexer);
  gtk_scintilla_set_lexer(scintilla, language.lexer);
  gtk_scintilla_set_style_bits(scintilla, 5);
  gtk_scintilla_autoc_set_choose_single(scintilla, 1);

  // These languages always indent with tab characters, whatever the setting says.
  gtk_scintilla_set_use_tabs(scintilla, 1);
  gtk_scintilla_set_tab_indents(scintilla, 1);
  gtk_scintilla_set_backspace_unindents(scintilla, 1);
  gtk_scintilla_set_tab_width(scintilla, settings.indentationsize);
  gtk_scintilla_set_indent(scintilla, settings.tabsize);

  apply_element(scintilla, STYLE_DEFAULT, settings, PREF_STYLE_default_style);
  apply_element(scintilla, 0, settings, language.base_element);

  gtk_scintilla_set_caret_fore(scintilla, 0);
  gtk_scintilla_set_caret_width(scintilla, 2);
  gtk_scintilla_set_caret_period(scintilla, 250);

  set_brace_styles(scintilla, settings);

  gtk_scintilla_set_indentation_guides(scintilla, settings.showindentationguides);
  gtk_scintilla_set_edge_mode(scintilla, settings.edgemode);
  gtk_scintilla_set_edge_column(scintilla, settings.edgecolumn);
  gtk_scintilla_set_edge_colour(scintilla, settings.edgecolour);

  gtk_scintilla_set_keywords(scintilla, 0, language.keywords);
  apply_map(scintilla, settings, styles);

  if (language.folds) gtk_scintilla_set_property(scintilla, "fold", "1");
  gtk_scintilla_colourise(scintilla, 0, -1);
}

GtkScintilla *tab_widget(Editor *editor) {
  if (editor == nullptr || editor->scintilla == nullptr) return nullptr;
  return GTK_SCINTILLA(editor->scintilla);
}

// The tab forms run the widget-level set-up on the tab's widget with the live
// settings; a tab without an editing widget is left alone.
void set_up_tab(Editor *editor, void (*set_up)(GtkScintilla *, const Preferences &)) {
  if (GtkScintilla *scintilla = tab_widget(editor)) set_up(scintilla, preferences);
}

void css_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  const LanguageSetup css = {LEXER_CSS, PREF_STYLE_default_style, keywords_css().c_str(), false};
  set_up_language(scintilla, settings, css, css_styles);
}

// The HTML lexer's PHP part and the SQL lexer lower-case each word of the document
// before they look it up. Their lists are therefore handed over in lower case:
// otherwise upper-case entries (every SQL word; TRUE, NULL, E_ERROR and the other
// constants of the PHP list) would never be shown as words.
std::string lower_case(const std::string &words) {
  g_autofree gchar *text = g_ascii_strdown(words.c_str(), -1);
  return text;
}

const std::string &php_lexer_keywords() {
  static const std::string lowered = lower_case(keywords_php());
  return lowered;
}

const std::string &sql_lexer_keywords() {
  static const std::string lowered = lower_case(keywords_sql());
  return lowered;
}

void sql_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  const LanguageSetup sql = {LEXER_SQL, PREF_STYLE_default_style, sql_lexer_keywords().c_str(),
                             false};
  set_up_language(scintilla, settings, sql, sql_styles);
}

}  // namespace

gint scintilla_color(gint red, gint green, gint blue) { return red + 256 * green + 65536 * blue; }

void scintilla_php_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  clear_style_for_new_lexer(scintilla, LEXER_HTML);
  // A large PHP file is coloured ahead on a thread (the HTML lexer is the slowest).
  background_lexing_set_lexer(scintilla, LEXER_HTML);
  // The HTML lexer's style numbers reach 127.
  gtk_scintilla_set_style_bits(scintilla, 7);

  apply_element(scintilla, SCE_HPHP_DEFAULT, settings, PREF_STYLE_php_default_style);
  set_brace_styles(scintilla, settings);

  gtk_scintilla_set_keywords(scintilla, 0, keywords_html);
  gtk_scintilla_set_keywords(scintilla, 1, keywords_javascript);
  gtk_scintilla_set_keywords(scintilla, 3, keywords_python_embedded);
  gtk_scintilla_set_keywords(scintilla, 4, php_lexer_keywords().c_str());

  apply_map(scintilla, settings, php_styles);

  // The syntax check underlines faulty lines with this indicator.
  gtk_scintilla_indic_set_style(scintilla, INDICATOR_SYNTAX_ERROR, INDIC_SQUIGGLE);
  gtk_scintilla_indic_set_fore(scintilla, INDICATOR_SYNTAX_ERROR, scintilla_color(255, 0, 0));

  gtk_scintilla_set_property(scintilla, "fold.html", "1");
  gtk_scintilla_set_property(scintilla, "fold", "1");
  gtk_scintilla_colourise(scintilla, 0, -1);
}

void scintilla_cxx_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  const LanguageSetup cxx = {LEXER_CPP, PREF_STYLE_php_default_style, keywords_cxx, true};
  set_up_language(scintilla, settings, cxx, cxx_styles);
}

void scintilla_perl_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  const LanguageSetup perl = {LEXER_PERL, PREF_STYLE_php_default_style, keywords_perl, true};
  set_up_language(scintilla, settings, perl, perl_styles);
}

void scintilla_python_set_lexer(GtkScintilla *scintilla, const Preferences &settings) {
  const LanguageSetup python = {LEXER_PYTHON, PREF_STYLE_php_default_style, keywords_python, true};
  set_up_language(scintilla, settings, python, python_styles);
}

void tab_php_set_lexer(Editor *editor) { set_up_tab(editor, scintilla_php_set_lexer); }
void tab_css_set_lexer(Editor *editor) { set_up_tab(editor, css_set_lexer); }
void tab_sql_set_lexer(Editor *editor) { set_up_tab(editor, sql_set_lexer); }
void tab_cxx_set_lexer(Editor *editor) { set_up_tab(editor, scintilla_cxx_set_lexer); }
void tab_perl_set_lexer(Editor *editor) { set_up_tab(editor, scintilla_perl_set_lexer); }
void tab_python_set_lexer(Editor *editor) { set_up_tab(editor, scintilla_python_set_lexer); }
