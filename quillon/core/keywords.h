// The keyword lists of the highlighting set-ups: fixed texts of words separated by
// single spaces, and the CSS and SQL word tables that completion offers as well.
#ifndef QUILLON_KEYWORDS_H
#define QUILLON_KEYWORDS_H

#include <string>

// Keyword sets of the PHP set-up (HTML lexer): 0 HTML, 1 JavaScript, 3 Python.
extern const char *const keywords_html;
extern const char *const keywords_javascript;
extern const char *const keywords_python_embedded;
// The words the PHP list starts with; keywords_php() appends the function names.
extern const char *const keywords_php_leading;
// Keyword set 0 of the C/C++, Perl and Python set-ups.
extern const char *const keywords_cxx;
extern const char *const keywords_perl;
extern const char *const keywords_python;

// The CSS (58) and SQL (206) words, one per entry, ended by a null pointer.
extern const char *const css_keywords[];
extern const char *const sql_keywords[];

// The PHP interpreter's built-in function names in byte order, ended by a null
// pointer (php_functions_generated.cpp).
extern const char *const php_function_names[];

// The words of a null-terminated table joined by single spaces.
std::string keywords_join(const char *const *words);

// Keyword set 4 of the PHP set-up: the leading words, then the function names.
const std::string &keywords_php();
// Keyword set 0 of the CSS and SQL set-ups: the tables joined by single spaces.
const std::string &keywords_css();
const std::string &keywords_sql();

#endif
