// The image record, the selection arithmetic, zoom sizes, statistics and saving.
#include "image_info.h"

#include <sys/stat.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "codecs.h"
#include "png_writer.h"

namespace {
// Holds the one image record that the accessors share and turns pictures into files. Callers get
// pointers into that record, so what they change is seen by the next reader. The selection, zoom
// and statistics functions work from their arguments alone, apart from the wrapper that passes in
// the shared record. A save runs from image_save_whole through an encoder that builds the file in
// memory to file_write_whole, which asks save_target_of where and with which mode to replace it.
ImageInfo mii;
}

ImageInfo *get_image_info() { return &mii; }
// Adds no reference: the caller must not unref the result, and takes its own reference to keep it
// longer.
GdkPixbuf *get_pbuf() { return mii.pbuf; }
// The pointer is into the record's string, so it must not be used after `path` changes.
const char *get_current_filename() { return mii.path.c_str(); }

// The outputs are written only when 1 is returned. At zoom 0.5 and offset 10, an anchor at 110
// with extent -60 orders to 50..110, giving x = 40 / 0.5 = 80 and w = 60 / 0.5 = 120, if the
// picture reaches that far.
int image_clip_rect_area(const ImageInfo *ii, int *x, int *y, int *w, int *h) {
  if (!ii->area_active || !ii->pbuf) return 0;
  // The band with its corners ordered.
  int bx0 = ii->area_x, by0 = ii->area_y;
  int bx1 = ii->area_x + ii->area_w, by1 = ii->area_y + ii->area_h;
  if (bx1 < bx0) std::swap(bx0, bx1);
  if (by1 < by0) std::swap(by0, by1);
  // Intersected with the displayed image.
  int ix0 = MAX(bx0, ii->offset_x), iy0 = MAX(by0, ii->offset_y);
  int ix1 = MIN(bx1, ii->offset_x + ii->width), iy1 = MIN(by1, ii->offset_y + ii->height);
  if (ix1 <= ix0 || iy1 <= iy0) return 0;
  int rx = static_cast<int>((ix0 - ii->offset_x) / ii->zoom);
  int ry = static_cast<int>((iy0 - ii->offset_y) / ii->zoom);
  int rw = static_cast<int>((ix1 - ix0) / ii->zoom);
  int rh = static_cast<int>((iy1 - iy0) / ii->zoom);
  // Keep the area inside the picture whatever the rounding of the zoom did.
  int pw = gdk_pixbuf_get_width(ii->pbuf), ph = gdk_pixbuf_get_height(ii->pbuf);
  if (rx >= pw || ry >= ph) return 0;
  rw = MIN(rw, pw - rx);
  rh = MIN(rh, ph - ry);
  // Truncation can leave nothing when zoomed in: a band 3 screen pixels wide at zoom 4 gives 3 / 4
  // = 0.
  if (rw <= 0 || rh <= 0) return 0;
  *x = rx;
  *y = ry;
  *w = rw;
  *h = rh;
  return 1;
}

int get_clip_rect_area(int *x, int *y, int *w, int *h) { return image_clip_rect_area(&mii, x, y, w, h); }

float zoom_factor_of(const char *percent_text) {
  int percent = std::atoi(percent_text ? percent_text : "");
  return static_cast<float>(percent) / 100.0f;
}

void zoomed_size(float z, int w, int h, int *zw, int *zh) {
  // The factors are whole percentages. A float product would drop columns of
  // pictures wider than 2^24 and cannot become an int past INT_MAX, so the sizes
  // are computed from the percentage in 64 bits; a size no int holds is 0.
  const long long percent = std::llround(static_cast<double>(z) * 100.0);
  auto scaled = [percent](int n) {
    // The division drops the fraction: 333 pixels at 75 percent give 24975 / 100 = 249.
    const long long v = static_cast<long long>(n) * percent / 100;
    return v < 0 || v > INT_MAX ? 0 : static_cast<int>(v);
  };
  *zw = scaled(w);
  *zh = scaled(h);
}

void image_statistics(const GdkPixbuf *pbuf, double *average, double *sd) {
  *average = 0.0;
  *sd = 0.0;
  if (!pbuf) return;
  int w = gdk_pixbuf_get_width(pbuf), h = gdk_pixbuf_get_height(pbuf);
  int rs = gdk_pixbuf_get_rowstride(pbuf), nc = gdk_pixbuf_get_n_channels(pbuf);
  // Starting from 3.0 keeps the product in floating point, where a large picture cannot overflow
  // an int.
  double n = 3.0 * w * h;
  if (n == 0.0) return;
  const guchar *pixels = gdk_pixbuf_read_pixels(pbuf);
  double sum = 0.0, sq = 0.0;
  for (int y = 0; y < h; y++) {
    const guchar *p = pixels + static_cast<gsize>(y) * rs;
    // Stepping by the channel count passes over an alpha byte, which takes no part in the sums.
    for (int x = 0; x < w; x++, p += nc) {
      int total = p[0] + p[1] + p[2];
      sum += total / n;
      double grey = total / 3.0;
      // Deviation is taken from the pixel's own grey, so a purely grey picture has SD 0 whatever
      // its contrast. A single pixel (30, 60, 90) has grey 60 and SD sqrt(1800 / 3), about 24.5.
      for (int c = 0; c < 3; c++) sq += (p[c] - grey) * (p[c] - grey) / n;
    }
  }
  *average = sum;
  *sd = std::sqrt(sq);
}

std::string file_extension_of(const char *file) {
  // Taking the last component first keeps a dot in a folder name from counting: "a.b/c" has no
  // extension.
  gchar *base = g_path_get_basename(file ? file : "");
  const char *dot = std::strrchr(base, '.');
  std::string ext = dot ? dot + 1 : "";
  g_free(base);
  return ext;
}

GdkPixbufFormat *writable_format_for(const char *ext) {
  if (!ext || !*ext) return nullptr;
  GdkPixbufFormat *found = nullptr;
  GSList *formats = gdk_pixbuf_get_formats();
  for (GSList *l = formats; l && !found; l = l->next) {
    GdkPixbufFormat *f = static_cast<GdkPixbufFormat *>(l->data);
    if (!gdk_pixbuf_format_is_writable(f)) continue;
    gchar **exts = gdk_pixbuf_format_get_extensions(f);
    for (gchar **e = exts; e && *e; e++)
      if (g_ascii_strcasecmp(*e, ext) == 0) found = f;
    g_strfreev(exts);
  }
  // Frees only the list cells; the formats belong to the library, so `found` stays valid.
  g_slist_free(formats);
  return found;
}

GdkPixbufFormat *save_format_for(const char *file, GdkPixbufFormat *loaded) {
  if (GdkPixbufFormat *f = writable_format_for(file_extension_of(file).c_str())) return f;
  // The chosen format can then disagree with the extension in the name.
  if (loaded && gdk_pixbuf_format_is_writable(loaded)) return loaded;
  return writable_format_for("png");
}

SaveTarget save_target_of(const char *file) {
  SaveTarget target{file ? file : "", 0666};
  // realpath fails for a file that does not exist yet, and the path then stays as given.
  if (gchar *real = realpath(target.path.c_str(), nullptr)) {
    target.path = real;
    free(real);
  }
  struct stat st;
  if (stat(target.path.c_str(), &st) == 0) {
    // Drops the file type bits and keeps the permission, set-id and sticky bits.
    target.mode = st.st_mode & 07777;
  } else {
    // The umask can be read only by setting it, so the second call puts it back at once. A mask of
    // 022 gives mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    target.mode = 0666 & ~mask;
  }
  return target;
}

bool file_write_whole(const char *file, const char *data, gsize size, bool flush_new, std::string *error) {
  SaveTarget target = save_target_of(file);
  GError *err = nullptr;
  const int flags = G_FILE_SET_CONTENTS_CONSISTENT | (flush_new ? G_FILE_SET_CONTENTS_DURABLE
                                                                : G_FILE_SET_CONTENTS_ONLY_EXISTING);
  if (!g_file_set_contents_full(target.path.c_str(), data, static_cast<gssize>(size),
                                static_cast<GFileSetContentsFlags>(flags), static_cast<int>(target.mode), &err)) {
    if (error) *error = err->message;
    g_error_free(err);
    return false;
  }
  // open() took the umask off the mode; give the file back the bits it had.
  chmod(target.path.c_str(), target.mode);
  return true;
}

namespace {

bool encode_and_write(GdkPixbuf *pbuf, const char *file, const char *format_name, std::string *error) {
  GError *err = nullptr;
  gchar *buffer = nullptr;
  gsize size = 0;
  gboolean ok;
  std::string png;
  if (g_strcmp0(format_name, "png") == 0) {
    std::string message;
    if (!png_encode(pbuf, &png, &message)) {
      if (error) *error = message;
      return false;
    }
    return file_write_whole(file, png.data(), png.size(), false, error);
  }
  if (g_strcmp0(format_name, "bmp") == 0) {
    // Checked before encoding, so an oversized picture costs no buffer.
    if (!bmp_size_fits(gdk_pixbuf_get_width(pbuf), gdk_pixbuf_get_height(pbuf))) {
      if (error) *error = "the picture is too large for a BMP file (more than 4 GB of pixels)";
      return false;
    }
    const FileBytes bmp = bmp_encode(pbuf);
    return file_write_whole(file, bmp.data.get(), bmp.size, false, error);
  }
  if (g_strcmp0(format_name, "jpeg") == 0)
    ok = gdk_pixbuf_save_to_buffer(pbuf, &buffer, &size, format_name, &err, "quality", "85", nullptr);
  else
    ok = gdk_pixbuf_save_to_buffer(pbuf, &buffer, &size, format_name, &err, nullptr);
  if (!ok) {
    if (error) *error = err ? err->message : "unknown error";
    g_clear_error(&err);
    return false;
  }
  ok = file_write_whole(file, buffer, size, false, error);
  // Freed whether or not the write succeeded; `error` already has its own copy of the message.
  g_free(buffer);
  return ok;
}

}  // namespace

bool image_save_whole(GdkPixbuf *pbuf, const char *file, const char *format_name, std::string *error) {
  // The encoders build the whole file in memory first; when that memory cannot be had
  // the save fails like any other (the old file stays) instead of ending the program
  // and taking the unsaved picture with it.
  try {
    return encode_and_write(pbuf, file, format_name, error);
  } catch (const std::bad_alloc &) {
    if (error) *error = "not enough memory to encode the picture";
    return false;
  }
}
