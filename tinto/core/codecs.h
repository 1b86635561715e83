// Fast paths for the common picture files: PNG decoded with libdeflate, BMP read and
// written directly. Each gives exactly the pixels (for BMP, also the header) of the image
// library's own codec; the BMP writer clears the row padding the library leaves
// unset. The readers decline (returns null) every kind it does not handle, so
// that the caller falls back to the image library.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <memory>
#include <string>

// Decodes a non-interlaced 8-bit RGB, RGBA or grey, or a 1-bit grey PNG without
// transparency chunk, held in the `size` bytes at `data`; grey becomes RGB, as the
// image library loads it. Null when it is another kind of PNG or is damaged.
GdkPixbuf *png_decode_fast(const guchar *data, size_t size);

// Decodes an uncompressed 24-bit BMP (rows bottom-up or top-down), or null for any
// other kind or a file too short for its pixels.
GdkPixbuf *bmp_decode_fast(const guchar *data, size_t size);

// The bytes of a file, in a buffer its encoder fills whole.
struct FileBytes {
  std::unique_ptr<char[]> data;
  size_t size = 0;
};

// Encodes a 24-bit uncompressed BMP (an alpha channel is dropped), rows bottom-up.
// Throws std::bad_alloc when its buffer cannot be had.
FileBytes bmp_encode(const GdkPixbuf *pbuf);

// Whether a 24-bit BMP of w x h pixels fits the format: its file and pixel-data sizes
// are 32-bit fields, so a larger picture would be written with wrapped sizes.
bool bmp_size_fits(int w, int h);
