// Checked picture loading: file type, header size against the pixel limit, reasons.
#include "image_load.h"

#include "codecs.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

constexpr long long kDefaultMaxPixels = 512LL * 1000 * 1000;

std::string printf_string(const char *format, ...) G_GNUC_PRINTF(1, 2);
std::string printf_string(const char *format, ...) {
  va_list args;
  va_start(args, format);
  gchar *s = g_strdup_vprintf(format, args);
  va_end(args);
  std::string out = s;
  g_free(s);
  return out;
}

// A JPEG stream ends with the end-of-image marker FF D9. Without it the decoder fills
// the missing rows with grey and says nothing, so the loader reports it. The marker
// is looked for by walking the stream: header segments are skipped by their length
// (an embedded thumbnail inside one has an end marker of its own), and inside coded
// data every FF byte is followed by 00, a restart marker or the next marker. Data
// after the end marker (a camera's trailer, a motion photo's video) is not looked at.
bool jpeg_ends_early(const char *file) {
  gchar *contents = nullptr;
  gsize n = 0;
  if (!g_file_get_contents(file, &contents, &n, nullptr)) return false;
  const auto *d = reinterpret_cast<const unsigned char *>(contents);
  bool early = true;
  size_t at = 2;
  if (n < 2 || d[0] != 0xff || d[1] != 0xd8) {
    early = false;  // not a stream this check understands
    at = n;
  }
  while (at < n) {
    // Stray bytes between segments are skipped, as the decoder does; so is fill.
    if (d[at] != 0xff) {
      at++;
      continue;
    }
    while (at < n && d[at] == 0xff) at++;
    if (at >= n) break;
    const unsigned char marker = d[at++];
    if (marker == 0xd9) {
      early = false;
      break;
    }
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;  // no length
    if (at + 2 > n) break;
    const size_t length = (static_cast<size_t>(d[at]) << 8) | d[at + 1];
    if (length < 2 || length > n - at) break;
    at += length;
    if (marker != 0xda) continue;
    // The coded data of a scan runs to the next marker.
    while (at + 1 < n && !(d[at] == 0xff && d[at + 1] != 0x00 && d[at + 1] != 0xff &&
                           !(d[at + 1] >= 0xd0 && d[at + 1] <= 0xd7)))
      at++;
    if (at + 1 >= n) break;
  }
  g_free(contents);
  return early;
}

}  // namespace

long long image_max_pixels() {
  const char *env = g_getenv("TINTO_MAX_PIXELS");
  if (env && *env) {
    char *end = nullptr;
    errno = 0;
    long long n = std::strtoll(env, &end, 10);
    if (!errno && end && *end == '\0' && n > 0) return n;
  }
  return kDefaultMaxPixels;
}

LoadedImage image_load_checked(const char *file) {
  LoadedImage r;
  if (!file || !*file) {
    r.reason = _("no file name");
    return r;
  }
  // Only regular files: a FIFO or a device would block the read or never end.
  GStatBuf st;
  if (g_stat(file, &st) != 0) {
    r.reason = g_strerror(errno);
    return r;
  }
  if (S_ISDIR(st.st_mode)) {
    r.reason = _("it is a folder");
    return r;
  }
  if (!S_ISREG(st.st_mode)) {
    r.reason = _("it is not a regular file");
    return r;
  }
  if (st.st_size == 0) {
    r.reason = _("the file is empty");
    return r;
  }
  // The size from the header first: a small file may claim a huge picture.
  int w = 0, h = 0;
  r.format = gdk_pixbuf_get_file_info(file, &w, &h);
  if (!r.format) {
    r.reason = _("not a picture of a known type");
    return r;
  }
  const long long limit = image_max_pixels();
  if (w > 0 && h > 0 && static_cast<long long>(w) * h > limit) {
    r.reason = printf_string(_("too large: %d x %d pixels, more than the limit of %lld (TINTO_MAX_PIXELS)"), w, h,
                             limit);
    r.format = nullptr;
    return r;
  }
  gchar *format_name = gdk_pixbuf_format_get_name(r.format);
  const bool png = g_strcmp0(format_name, "png") == 0, bmp = g_strcmp0(format_name, "bmp") == 0;
  const bool jpeg = g_strcmp0(format_name, "jpeg") == 0;
  g_free(format_name);
  // The common PNG and BMP kinds are decoded on a faster path with the same pixels.
  if (png || bmp) {
    gchar *data = nullptr;
    gsize size = 0;
    if (g_file_get_contents(file, &data, &size, nullptr)) {
      const auto *bytes = reinterpret_cast<const guchar *>(data);
      r.pixbuf = png ? png_decode_fast(bytes, size) : bmp_decode_fast(bytes, size);
    }
    g_free(data);
  }
  GError *err = nullptr;
  if (!r.pixbuf) r.pixbuf = gdk_pixbuf_new_from_file(file, &err);
  if (!r.pixbuf) {
    r.reason = err && err->message ? err->message : _("not a picture of a known type");
    g_clear_error(&err);
    r.format = nullptr;
    return r;
  }
  // A loader that does not give the size in advance still may not exceed the limit.
  if (static_cast<long long>(gdk_pixbuf_get_width(r.pixbuf)) * gdk_pixbuf_get_height(r.pixbuf) > limit) {
    r.reason = printf_string(_("too large: %d x %d pixels, more than the limit of %lld (TINTO_MAX_PIXELS)"),
                             gdk_pixbuf_get_width(r.pixbuf), gdk_pixbuf_get_height(r.pixbuf), limit);
    g_object_unref(r.pixbuf);
    r.pixbuf = nullptr;
    r.format = nullptr;
    return r;
  }
  if (jpeg && jpeg_ends_early(file)) r.warning = _("the picture data ends early; the missing part is grey");
  return r;
}
