// The highlighting set-ups: each turns an editing widget into a highlighter for one
// language (lexer, keyword lists, the style elements of the settings on the lexer's
// style numbers, folding) and restyles the whole document.
#ifndef QUILLON_HIGHLIGHTING_H
#define QUILLON_HIGHLIGHTING_H

#include "gtkscintilla.h"
#include "preferences.h"

struct Editor;

// PHP with the HTML and embedded JavaScript around it, C and C++, Perl, Python, on
// any editing widget (the preferences dialog previews on a widget that is no tab).
void scintilla_php_set_lexer(GtkScintilla *scintilla, const Preferences &settings);
void scintilla_cxx_set_lexer(GtkScintilla *scintilla, const Preferences &settings);
void scintilla_perl_set_lexer(GtkScintilla *scintilla, const Preferences &settings);
void scintilla_python_set_lexer(GtkScintilla *scintilla, const Preferences &settings);

// The same on a tab's editing widget with the live `preferences`.
void tab_php_set_lexer(Editor *editor);
void tab_css_set_lexer(Editor *editor);
void tab_sql_set_lexer(Editor *editor);
void tab_cxx_set_lexer(Editor *editor);
void tab_perl_set_lexer(Editor *editor);
void tab_python_set_lexer(Editor *editor);

// The editing component's colour for 0..255 channels: red + 256 * green + 65536 * blue.
gint scintilla_color(gint red, gint green, gint blue);

#endif
