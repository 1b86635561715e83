// PNG encoding that keeps files small and fast to write: a picture whose pixels are
// all grey is written as a grey PNG, one of only black and white as a one-bit PNG,
// others as RGB (or RGBA with alpha). Reading the file back gives the same pixels.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

// Encodes the picture as PNG into `out`; false with a message in `error`.
bool png_encode(const GdkPixbuf *pbuf, std::string *out, std::string *error);
