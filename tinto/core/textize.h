// Character art and line art from a picture: the text shown by "Textize", the HTML
// page of coloured characters and the PostScript paths of an outlined picture.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "operations.h"

// The ramp character of a pixel: "@*%O+-. "[(R + G + B) / 96].
char textize_char(int r, int g, int b);
// The character art of the picture: lines of 79 characters, each followed by "\n".
std::string textize_text(GdkPixbuf *src);
// The HTML page of the character art, titled after `title_path`.
std::string textize_html(GdkPixbuf *src, const char *title_path);
// The PostScript document of the black pixels of `src` (an outlined picture: black
// lines on white), each path a walk through 8-connected black pixels started from
// randomly chosen pixels. Logs the table failures; the document then holds only the
// prologue and "showpage".
std::string textize_postscript(GdkPixbuf *src, const char *title_path);

// Writes `contents` to `file`, replacing it; nothing is written when the file cannot
// be created. Returns false with the reason in `error`.
bool textize_write_file(const char *file, const std::string &contents, std::string *error);

// The batch mode's exporters: the HTML character art ("html") and the PostScript
// line art ("ps", which outlines a copy of the picture or area first).
bool textize_export_html(GdkPixbuf *picture, const ImageArea *area, const char *file,
                         const char *title_path, OperationContext *ctx, std::string *error);
bool textize_export_ps(GdkPixbuf *picture, const ImageArea *area, const char *file,
                       const char *title_path, OperationContext *ctx, std::string *error);

// "Textize" for the registry: outside the window it prints the character art on
// standard output and leaves the picture as it was.
extern const OperationTable textize_operation_table;
