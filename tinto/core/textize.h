// Character art and line art from a picture: the text shown by "Textize", the HTML
// page of coloured characters and the PostScript paths of an outlined picture.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

#include "operations.h"

// The most lines the character art may have (Textize, the HTML export): far more
// than any picture of sensible proportions gives (lines = 79 / width x height / 2,
// so a picture must be about 1250 times as high as wide to pass it).
constexpr int TEXTIZE_MAX_LINES = 50000;
// The lines of the character art of a picture of w x h, computed without overflow.
long long textize_line_count(int w, int h);
// Why the character art of a w x h picture is refused, or "" when it is not:
// "the character art would have N lines, more than 50000".
std::string textize_art_refusal(int w, int h);
// Why the line art of a w x h picture is refused, or "": it numbers the pixels
// with int, so 2^31 pixels or more are refused.
std::string textize_vector_refusal(int w, int h);

// The ramp character of a pixel: "@*%O+-. "[(R + G + B) / 96].
char textize_char(int r, int g, int b);
// The character art of the picture: lines of 79 characters, each followed by "\n";
// empty when the art is refused (see textize_art_refusal).
std::string textize_text(GdkPixbuf *src);
// The HTML page of the character art, titled after `title_path`.
std::string textize_html(GdkPixbuf *src, const char *title_path);
// The PostScript document of the black pixels of `src` (an outlined picture: black
// lines on white), each path a walk through 8-connected black pixels started from
// randomly chosen pixels. Logs the table failures; the document then holds only the
// prologue and "showpage".
std::string textize_postscript(GdkPixbuf *src, const char *title_path);

// Writes `contents` to `file` as picture saves do: through a symbolic link to the
// file it names, keeping an existing file's mode, into a temporary file flushed to
// disk and renamed over the target, so `file` holds the old or the new contents and
// nothing else. Returns false with the reason in `error`.
bool textize_write_file(const char *file, const std::string &contents, std::string *error);

// The batch mode's exporters: the HTML character art ("html") and the PostScript
// line art ("ps", which outlines a copy of the picture or area first). The whole text
// is built before the file is written; a refused picture writes nothing.
bool textize_export_html(GdkPixbuf *picture, const ImageArea *area, const char *file,
                         const char *title_path, OperationContext *ctx, std::string *error);
bool textize_export_ps(GdkPixbuf *picture, const ImageArea *area, const char *file,
                       const char *title_path, OperationContext *ctx, std::string *error);

// "Textize" for the registry: outside the window it prints the character art on
// standard output and leaves the picture as it was.
extern const OperationTable textize_operation_table;
