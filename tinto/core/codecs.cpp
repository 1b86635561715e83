// PNG reading on libdeflate, BMP writing.
#include "codecs.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "png_paeth.h"
#include "row_bands.h"

namespace {

guint32 be32(const unsigned char *p) {
  return (static_cast<guint32>(p[0]) << 24) | (static_cast<guint32>(p[1]) << 16) | (static_cast<guint32>(p[2]) << 8) |
         p[3];
}

guint32 le32(const unsigned char *p) {
  return p[0] | (static_cast<guint32>(p[1]) << 8) | (static_cast<guint32>(p[2]) << 16) |
         (static_cast<guint32>(p[3]) << 24);
}

void put_le16(std::string *s, unsigned v) {
  s->push_back(static_cast<char>(v & 0xff));
  s->push_back(static_cast<char>((v >> 8) & 0xff));
}

void put_le32(std::string *s, guint32 v) {
  for (int i = 0; i < 4; i++) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

struct GFreeDeleter {
  void operator()(void *p) const { g_free(p); }
};

// Undoes the PNG row filter of the filtered row `in` (n bytes, BPP bytes a pixel) into
// `out` (which may be `in` itself), against the unfiltered row above `prev` (null for
// the first row). The left neighbours of each pixel are carried in registers, not read
// back from memory. False for an unknown filter.
template <size_t BPP>
bool unfilter(int type, const unsigned char *in, unsigned char *out, const unsigned char *prev, size_t n) {
  int left[BPP] = {}, upleft[BPP] = {};
  switch (type) {
    case 0:
      if (out != in) std::memmove(out, in, n);
      return true;
    case 1:
      for (size_t i = 0; i < n; i += BPP) {
#pragma GCC unroll 4
        for (size_t k = 0; k < BPP; k++) out[i + k] = static_cast<unsigned char>(left[k] = (in[i + k] + left[k]) & 0xff);
      }
      return true;
    case 2:
      if (!prev) {
        if (out != in) std::memmove(out, in, n);
      } else {
        for (size_t i = 0; i < n; i++) out[i] = static_cast<unsigned char>(in[i] + prev[i]);
      }
      return true;
    case 3:
      if (!prev) {
        for (size_t i = 0; i < n; i += BPP) {
#pragma GCC unroll 4
          for (size_t k = 0; k < BPP; k++)
            out[i + k] = static_cast<unsigned char>(left[k] = (in[i + k] + (left[k] >> 1)) & 0xff);
        }
        return true;
      }
      for (size_t i = 0; i < n; i += BPP) {
#pragma GCC unroll 4
        for (size_t k = 0; k < BPP; k++)
          out[i + k] = static_cast<unsigned char>(left[k] = (in[i + k] + ((left[k] + prev[i + k]) >> 1)) & 0xff);
      }
      return true;
    case 4:
      if (!prev)  // with no row above, Paeth takes the left neighbour
        return unfilter<BPP>(1, in, out, prev, n);
      for (size_t i = 0; i < n; i += BPP) {
#pragma GCC unroll 4
        for (size_t k = 0; k < BPP; k++) {
          const int up = prev[i + k];
          out[i + k] = static_cast<unsigned char>(left[k] = (in[i + k] + paeth(left[k], up, upleft[k])) & 0xff);
          upleft[k] = up;
        }
      }
      return true;
    default: return false;
  }
}

bool unfilter(int type, const unsigned char *in, unsigned char *out, const unsigned char *prev, size_t n, size_t bpp) {
  switch (bpp) {
    case 3: return unfilter<3>(type, in, out, prev, n);
    case 4: return unfilter<4>(type, in, out, prev, n);
    default: return unfilter<1>(type, in, out, prev, n);
  }
}

}  // namespace

GdkPixbuf *png_decode_fast(const guchar *d, size_t n) {
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n < 8 + 25 || std::memcmp(d, signature, 8) != 0) return nullptr;
  guint32 w = 0, h = 0;
  int depth = 0, colour = -1;
  std::vector<unsigned char> idat;
  idat.reserve(n);  // the data chunks never hold more than the file: no growing copies
  bool ended = false, last_was_data = false;
  for (size_t at = 8; at + 12 <= n && !ended;) {
    const guint32 len = be32(d + at);
    if (len > n - at - 12) return nullptr;
    const unsigned char *type = d + at + 4, *body = d + at + 8;
    if (libdeflate_crc32(0, type, len + 4) != be32(body + len)) return nullptr;
    // The header comes first and once: the caller has checked the size it gives
    // against the pixel limit, and the library refuses any other order.
    const bool header = std::memcmp(type, "IHDR", 4) == 0;
    if (header != (at == 8)) return nullptr;
    if (header) {
      if (len != 13) return nullptr;
      w = be32(body);
      h = be32(body + 4);
      depth = body[8];
      colour = body[9];
      // Compression 0, filter method 0, no interlacing.
      if (body[10] != 0 || body[11] != 0 || body[12] != 0) return nullptr;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The data chunks follow one another; the library refuses data split by
      // another chunk.
      if (!idat.empty() && !last_was_data) return nullptr;
      idat.insert(idat.end(), body, body + len);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
    } else if (std::memcmp(type, "tRNS", 4) == 0 || !(type[0] & 0x20)) {
      // Transparency and every other critical chunk (a palette among them) are left
      // to the image library.
      return nullptr;
    }
    last_was_data = std::memcmp(type, "IDAT", 4) == 0;
    at += 12 + len;
  }
  if (!ended || w == 0 || h == 0 || w > G_MAXINT / 4 || h > G_MAXINT / 4) return nullptr;
  size_t channels;
  if (depth == 8 && colour == 2)
    channels = 3;
  else if (depth == 8 && colour == 6)
    channels = 4;
  else if ((depth == 8 || depth == 1) && colour == 0)
    channels = 1;
  else
    return nullptr;
  const size_t row_bytes = depth == 1 ? (w + 7) / 8 : w * channels;
  const size_t bpp = depth == 1 ? 1 : channels;
  const size_t raw_size = (row_bytes + 1) * h;
  const int stride = gdk_pixbuf_calculate_rowstride(GDK_COLORSPACE_RGB, channels == 4, 8, static_cast<int>(w),
                                                    static_cast<int>(h));
  if (stride <= 0) return nullptr;
  const size_t rs = static_cast<size_t>(stride);
  // RGB and RGBA rows are unfiltered straight into the picture. When a picture row is
  // no longer than a filtered row with its filter byte, the data is inflated into the
  // picture's own buffer and each row unfiltered to its place, which never lies after
  // the filtered row: the picture then needs no second buffer (nor its page faults).
  const bool in_place = channels >= 3 && rs <= row_bytes + 1;
  // Every byte is written by the decompressor: no need to clear the buffer first.
  std::unique_ptr<unsigned char, GFreeDeleter> raw(
      static_cast<unsigned char *>(g_try_malloc(in_place ? MAX(raw_size, rs * h) : raw_size)));
  if (!raw) return nullptr;
  libdeflate_decompressor *z = libdeflate_alloc_decompressor();
  if (!z) return nullptr;
  size_t got = 0;
  const libdeflate_result r = libdeflate_zlib_decompress(z, idat.data(), idat.size(), raw.get(), raw_size, &got);
  libdeflate_free_decompressor(z);
  if (r != LIBDEFLATE_SUCCESS || got != raw_size) return nullptr;

  GdkPixbuf *pb = nullptr;
  if (!in_place) {
    pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, channels == 4, 8, static_cast<int>(w), static_cast<int>(h));
    if (!pb) return nullptr;
  }
  guchar *pixels = in_place ? raw.get() : gdk_pixbuf_get_pixels(pb);
  const unsigned char *prev = nullptr;
  for (guint32 y = 0; y < h; y++) {
    unsigned char *line = raw.get() + y * (row_bytes + 1);
    guchar *out = pixels + y * rs;
    // Grey rows are unfiltered in place, to be widened to RGB.
    unsigned char *row = channels >= 3 ? out : line + 1;
    if (!unfilter(line[0], line + 1, row, prev, row_bytes, bpp)) {
      if (pb) g_object_unref(pb);
      return nullptr;
    }
    prev = row;
    if (channels >= 3) {
      continue;
    } else if (depth == 8) {
      for (guint32 x = 0; x < w; x++, out += 3) out[0] = out[1] = out[2] = row[x];
    } else {
      for (guint32 x = 0; x < w; x++, out += 3)
        out[0] = out[1] = out[2] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    }
  }
  if (in_place)
    pb = gdk_pixbuf_new_from_data(raw.release(), GDK_COLORSPACE_RGB, channels == 4, 8, static_cast<int>(w),
                                  static_cast<int>(h), stride, [](guchar *p, gpointer) { g_free(p); }, nullptr);
  return pb;
}

bool bmp_size_fits(int w, int h) {
  if (w <= 0 || h <= 0) return false;
  const guint64 line = (static_cast<guint64>(w) * 3 + 3) & ~static_cast<guint64>(3);
  return 54 + line * static_cast<guint64>(h) <= G_MAXUINT32;
}

FileBytes bmp_encode(const GdkPixbuf *pbuf) {
  const int w = gdk_pixbuf_get_width(pbuf), h = gdk_pixbuf_get_height(pbuf);
  const int nc = gdk_pixbuf_get_n_channels(pbuf), rs = gdk_pixbuf_get_rowstride(pbuf);
  const size_t line = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
  const size_t image = line * static_cast<size_t>(h);
  // File header, then the 40-byte information header: 24 bits, no compression.
  std::string header;
  header.append("BM");
  put_le32(&header, static_cast<guint32>(54 + image));
  put_le32(&header, 0);
  put_le32(&header, 54);
  put_le32(&header, 40);
  put_le32(&header, static_cast<guint32>(w));
  put_le32(&header, static_cast<guint32>(h));
  put_le16(&header, 1);
  put_le16(&header, 24);
  put_le32(&header, 0);
  put_le32(&header, static_cast<guint32>(image));
  for (int i = 0; i < 4; i++) put_le32(&header, 0);
  FileBytes out;
  out.size = header.size() + image;
  // Not cleared first: the bands write every byte, padding included, and so touch
  // the new memory on all their cores at once.
  out.data.reset(new char[out.size]);
  std::memcpy(out.data.get(), header.data(), header.size());
  const guchar *pixels = gdk_pixbuf_read_pixels(pbuf);
  auto *image_start = reinterpret_cast<unsigned char *>(out.data.get() + header.size());
  const size_t padding = line - static_cast<size_t>(w) * 3;
  for_row_bands(h, static_cast<size_t>(w) * h, [=](int y0, int y1) {
    for (int y = y0; y < y1; y++) {
      const guchar *p = pixels + static_cast<size_t>(h - 1 - y) * rs;
      unsigned char *q = image_start + static_cast<size_t>(y) * line;
      for (int x = 0; x < w; x++, p += nc, q += 3) {
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
      std::memset(q, 0, padding);
    }
  });
  return out;
}

GdkPixbuf *bmp_decode_fast(const guchar *d, size_t n) {
  if (n < 54 || d[0] != 'B' || d[1] != 'M') return nullptr;
  const guint32 offset = le32(d + 10), info = le32(d + 14);
  // The Windows information headers (40, 108 or 124 bytes), 24 bits, no compression.
  if (info != 40 && info != 108 && info != 124) return nullptr;
  const gint32 w = static_cast<gint32>(le32(d + 18)), hh = static_cast<gint32>(le32(d + 22));
  const unsigned planes = d[26] | (d[27] << 8), bits = d[28] | (d[29] << 8);
  if (planes != 1 || bits != 24 || le32(d + 30) != 0) return nullptr;
  if (w <= 0 || hh == 0 || hh == G_MININT32 || w > G_MAXINT / 4) return nullptr;
  const bool top_down = hh < 0;
  const int h = top_down ? -hh : hh;
  const size_t line = (static_cast<size_t>(w) * 3 + 3) & ~static_cast<size_t>(3);
  if (offset < 14 + info || offset > n || (n - offset) / line < static_cast<size_t>(h)) return nullptr;
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
  if (!pb) return nullptr;
  guchar *pixels = gdk_pixbuf_get_pixels(pb);
  const size_t rs = static_cast<size_t>(gdk_pixbuf_get_rowstride(pb));
  const guchar *image = d + offset;
  for_row_bands(h, static_cast<size_t>(w) * h, [=](int y0, int y1) {
    for (int y = y0; y < y1; y++) {
      const guchar *p = image + static_cast<size_t>(top_down ? y : h - 1 - y) * line;
      guchar *q = pixels + static_cast<size_t>(y) * rs;
      for (int x = 0; x < w; x++, p += 3, q += 3) {
        q[0] = p[2];
        q[1] = p[1];
        q[2] = p[0];
      }
    }
  });
  return pb;
}
