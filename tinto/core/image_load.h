// Reading a picture from a file safely: only regular files, the size read from the
// header and refused above a pixel limit before any pixel memory is taken, the
// reason of every failure, and a warning for a JPEG whose data ends early.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

// The most pixels (width x height) a picture may have: TINTO_MAX_PIXELS when it is
// set to a positive whole number, otherwise 512 megapixels.
long long image_max_pixels();

struct LoadedImage {
  GdkPixbuf *pixbuf = nullptr;       // the caller owns it; null on failure
  GdkPixbufFormat *format = nullptr;  // the file's format (owned by the library)
  std::string reason;                 // why it failed: empty file, a folder, ...
  std::string warning;                // a problem the picture was loaded in spite of
};

// Loads `file`. On failure `pixbuf` is null and `reason` says why.
LoadedImage image_load_checked(const char *file);
