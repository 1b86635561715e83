// The workbench's single image record and the arithmetic on it that needs no
// display: the selected area in picture coordinates, the zoomed size, the image
// statistics, and saving a picture so that an existing file is replaced only whole.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <string>

struct ImageInfo {
  int modified = 0;     // changed since the last load or save ("** " in the title)
  int area_active = 0;  // a rubber-band selection exists
  int drifting = 0;     // the image is being dragged with Ctrl + button 1
  int busy = 0;         // an operation is running; a second request is ignored
  std::string path;     // file name of the current image (any length)
  int width = 0, height = 0;        // displayed (zoomed) size
  int offset_x = 0, offset_y = 0;   // displayed image's corner in the drawing area
  int scroll_x = 0, scroll_y = 0;   // wrap-around scroll position, steps of 20
  int drift_x = 0, drift_y = 0;     // drag bookkeeping
  double zoom = 1.0;
  int area_x = 0, area_y = 0;       // selection anchor, drawing-area coordinates
  int area_w = 0, area_h = 0;       // extent from the anchor; negative left or up
  int drawn_w = 0, drawn_h = 0;     // extent of the band last drawn
  GdkPixbuf *view_pbuf = nullptr;   // the image as displayed
  GdkPixbuf *pbuf = nullptr;        // the working image at full size
  GdkPixbufFormat *format = nullptr;  // format of the loaded file
};

ImageInfo *get_image_info();
GdkPixbuf *get_pbuf();
const char *get_current_filename();

// 1 and the selected area in `pbuf` coordinates, or 0 when there is no usable
// selection (none, no pixel in common with the displayed image, or an area that
// comes out 0 pixels wide or high).
int get_clip_rect_area(int *x, int *y, int *w, int *h);
// The same on a given record.
int image_clip_rect_area(const ImageInfo *ii, int *x, int *y, int *w, int *h);

// The zoom factor of a text such as "75%" (its leading integer / 100, in single
// precision) and the displayed size of a picture of `w` x `h` at that factor: each side
// that many percent of the picture's, rounded down, or 0 when no int holds it.
float zoom_factor_of(const char *percent_text);
void zoomed_size(float z, int w, int h, int *zw, int *zh);

// Level average and SD of a picture: the mean of (R + G + B) / N per pixel, and the
// spread of each channel around its own pixel's grey level (N = 3 x pixels).
void image_statistics(const GdkPixbuf *pbuf, double *average, double *sd);

// The text after the last dot of the file name's last component ("" when none).
std::string file_extension_of(const char *file);
// The writable image format whose extensions include `ext` (without case), or null.
GdkPixbufFormat *writable_format_for(const char *ext);
// The format a picture loaded as `loaded` (may be null) is saved in under `file`: the
// writable format its extension names, else `loaded` when writable, else PNG.
GdkPixbufFormat *save_format_for(const char *file, GdkPixbufFormat *loaded);

// Where a save replaces `file` and with which mode: through a symbolic link to the
// file it names (the link stays a link), keeping the mode of an existing file; a new
// file gets 0666 less the umask.
struct SaveTarget {
  std::string path;
  unsigned mode;
};
SaveTarget save_target_of(const char *file);

// Writes `size` bytes to the save target of `file` (see save_target_of) through a
// temporary file beside it, flushed to disk before it is renamed over the target, so
// the target holds the old or the new contents and nothing else; the target keeps its
// mode. `flush_new` flushes a newly created file too (and the folder after the
// rename), so the data is on disk when this returns. False with the reason in `error`.
bool file_write_whole(const char *file, const char *data, gsize size, bool flush_new, std::string *error);

// Writes `pbuf` to `file` in the image format `format_name` ("jpeg" with quality 85);
// an existing file is replaced only when the new one is complete. False with the
// library's message in `error` on failure.
bool image_save_whole(GdkPixbuf *pbuf, const char *file, const char *format_name, std::string *error);
