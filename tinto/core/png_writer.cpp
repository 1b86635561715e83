// PNG encoding with the smallest lossless colour type for the picture. Each row gets
// the filter whose output has the smallest sum of absolute byte values (the usual
// adaptive choice), and the filtered rows are compressed with zlib at the default
// level. A large picture is filtered in bands of rows over cores and compressed in a
// fixed number of pieces at once: each piece starts with the 32 KB of data before it
// as its dictionary and ends on a byte boundary (a sync flush), so the pieces join
// into one zlib stream that compresses about as well as a single pass. The number of
// pieces depends only on the picture, so the file is the same on every machine.
#include "png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "png_paeth.h"
#include "row_bands.h"

namespace {

enum class PngKind { Rgb, Rgba, Grey, TwoLevel };

PngKind kind_of(const GdkPixbuf *pb) {
  if (gdk_pixbuf_get_has_alpha(pb)) return PngKind::Rgba;
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int rs = gdk_pixbuf_get_rowstride(pb), nc = gdk_pixbuf_get_n_channels(pb);
  const guchar *pixels = gdk_pixbuf_read_pixels(pb);
  // The rows are looked at in bands over cores; every band stops at the first colour
  // pixel any of them finds.
  std::atomic<bool> colour{false}, grey_level{false};
  for_row_bands(h, static_cast<size_t>(w) * h, [&](int y0, int y1) {
    bool two_level = true;
    for (int y = y0; y < y1 && !colour.load(std::memory_order_relaxed); y++) {
      const guchar *p = pixels + static_cast<size_t>(y) * rs;
      for (int x = 0; x < w; x++, p += nc) {
        if (p[0] != p[1] || p[1] != p[2]) {
          colour = true;
          return;
        }
        if (p[0] != 0 && p[0] != 255) two_level = false;
      }
    }
    if (!two_level) grey_level = true;
  });
  if (colour) return PngKind::Rgb;
  return grey_level ? PngKind::Grey : PngKind::TwoLevel;
}

// The bytes of one row of the file's samples, before filtering.
struct RowSource {
  const guchar *pixels;
  size_t rowstride;
  int width, n_channels;
  PngKind kind;
  size_t row_bytes;

  // Row y of the samples: the picture's own row for RGB and RGBA, else built in `buf`
  // (row_bytes long).
  const unsigned char *row(int y, unsigned char *buf) const {
    const guchar *p = pixels + static_cast<size_t>(y) * rowstride;
    switch (kind) {
      case PngKind::Rgb:
      case PngKind::Rgba: return p;
      case PngKind::Grey:
        for (int x = 0; x < width; x++) buf[x] = p[static_cast<size_t>(x) * n_channels];
        return buf;
      case PngKind::TwoLevel:
        std::memset(buf, 0, row_bytes);
        for (int x = 0; x < width; x++)
          if (p[static_cast<size_t>(x) * n_channels]) buf[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
        return buf;
    }
    return p;
  }
};

// The cost of a filtered byte: its distance from 0 as a signed byte.
inline unsigned cost(unsigned char v) { return v < 128 ? v : 256u - v; }

// Writes filter type `type` of `row` (n bytes, bpp bytes a pixel; `prev` the row
// above, zeros for the first) into out and gives the sum of its costs, stopping
// early once the sum passes `limit` (the row is then not chosen anyway).
size_t filter_row(int type, const unsigned char *row, const unsigned char *prev, size_t n, size_t bpp,
                  unsigned char *out, size_t limit) {
  size_t sum = 0;
  const size_t head = std::min(bpp, n);
  switch (type) {
    case 1:
      for (size_t i = 0; i < head; i++) sum += cost(out[i] = row[i]);
      for (size_t i = bpp; i < n && sum <= limit; i++) sum += cost(out[i] = static_cast<unsigned char>(row[i] - row[i - bpp]));
      break;
    case 2:
      for (size_t i = 0; i < n && sum <= limit; i++) sum += cost(out[i] = static_cast<unsigned char>(row[i] - prev[i]));
      break;
    case 3:
      for (size_t i = 0; i < head; i++) sum += cost(out[i] = static_cast<unsigned char>(row[i] - (prev[i] >> 1)));
      for (size_t i = bpp; i < n && sum <= limit; i++)
        sum += cost(out[i] = static_cast<unsigned char>(row[i] - ((row[i - bpp] + prev[i]) >> 1)));
      break;
    case 4:
      for (size_t i = 0; i < head; i++) sum += cost(out[i] = static_cast<unsigned char>(row[i] - prev[i]));
      for (size_t i = bpp; i < n && sum <= limit; i++)
        sum += cost(out[i] = static_cast<unsigned char>(row[i] - paeth(row[i - bpp], prev[i], prev[i - bpp])));
      break;
    default:
      for (size_t i = 0; i < n; i++) sum += cost(out[i] = row[i]);
      break;
  }
  return sum;
}

// Filters rows y0 to y1 - 1 into `filtered` (each row its filter byte, then
// row_bytes bytes). With `adaptive` every row takes the cheapest of the five
// filters, the first of them on a tie, and the first row, which has no row above,
// the cheaper of none and Sub; else every row is written unfiltered.
void filter_rows(const RowSource &src, bool adaptive, size_t bpp, int y0, int y1, unsigned char *filtered) {
  const size_t n = src.row_bytes;
  std::vector<unsigned char> cur_buf(n), prev_buf(n), zeros(n, 0), best(n), trial(n);
  const unsigned char *prev = y0 > 0 ? src.row(y0 - 1, prev_buf.data()) : zeros.data();
  for (int y = y0; y < y1; y++) {
    const unsigned char *row = src.row(y, cur_buf.data());
    unsigned char *out = filtered + static_cast<size_t>(y) * (n + 1);
    int chosen = 0;
    if (adaptive) {
      size_t least = filter_row(0, row, prev, n, bpp, best.data(), static_cast<size_t>(-1));
      for (int type = 1; type <= (y == 0 ? 1 : 4); type++) {
        const size_t sum = filter_row(type, row, prev, n, bpp, trial.data(), least);
        if (sum < least) {
          least = sum;
          chosen = type;
          std::swap(best, trial);
        }
      }
    }
    out[0] = static_cast<unsigned char>(chosen);
    std::memcpy(out + 1, chosen ? best.data() : row, n);
    // The row just read is the next one's row above. When it was built in cur_buf,
    // that buffer now holds the row above and the other one is free for the next row.
    prev = row;
    if (row == cur_buf.data()) std::swap(cur_buf, prev_buf);
  }
}

// One piece of the zlib stream: the raw deflate data of bytes [begin, end) of the
// filtered rows, ended by a sync flush (or, for the last piece, the final block).
struct Piece {
  size_t begin = 0, end = 0;
  std::string data;
  uLong adler = 1;
  bool ok = false;
  bool out_of_memory = false;  // failed for want of memory, not of the data
};

void deflate_piece(const unsigned char *filtered, Piece *piece, bool last, int strategy) try {
  z_stream z{};
  if (const int r = deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, strategy); r != Z_OK) {
    piece->out_of_memory = r == Z_MEM_ERROR;
    return;
  }
  const size_t dict_begin = piece->begin > 32768 ? piece->begin - 32768 : 0;
  if (piece->begin > dict_begin &&
      deflateSetDictionary(&z, filtered + dict_begin, static_cast<uInt>(piece->begin - dict_begin)) != Z_OK) {
    deflateEnd(&z);
    return;
  }
  const size_t len = piece->end - piece->begin;
  // Room for the bound of the whole piece, plus the flush's empty block.
  piece->data.resize(deflateBound(&z, static_cast<uLong>(len)) + 16);
  z.next_in = const_cast<Bytef *>(filtered + piece->begin);
  z.next_out = reinterpret_cast<Bytef *>(&piece->data[0]);
  z.avail_out = static_cast<uInt>(piece->data.size());
  // zlib counts input in 32-bit units: a piece of more than 1 GB is fed in parts.
  size_t left = len;
  int r = Z_OK;
  do {
    const uInt step = static_cast<uInt>(std::min<size_t>(left, 1u << 30));
    z.avail_in = step;
    left -= step;
    r = deflate(&z, left ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH);
  } while (r == Z_OK && left && z.avail_in == 0);
  const bool done = last ? r == Z_STREAM_END : r == Z_OK && z.avail_in == 0 && z.avail_out > 0;
  piece->data.resize(z.total_out);
  deflateEnd(&z);
  piece->adler = adler32_z(1, filtered + piece->begin, len);
  piece->ok = done && left == 0;
  piece->out_of_memory = r == Z_MEM_ERROR;
} catch (const std::bad_alloc &) {
  // Runs on a worker thread, where an escaping exception would end the program.
  piece->ok = false;
  piece->out_of_memory = true;
}

void put_be32(std::string *s, guint32 v) {
  for (int i = 3; i >= 0; i--) s->push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Appends a chunk of type `type` with the given body, its length and CRC.
void put_chunk(std::string *out, const char *type, const char *body, size_t n) {
  put_be32(out, static_cast<guint32>(n));
  const size_t at = out->size();
  out->append(type, 4);
  out->append(body, n);
  uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(out->data() + at), n + 4);
  put_be32(out, static_cast<guint32>(crc));
}

}  // namespace

bool png_encode(const GdkPixbuf *pb, std::string *out, std::string *error) {
  const int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  const PngKind kind = kind_of(pb);
  RowSource src{gdk_pixbuf_read_pixels(pb), static_cast<size_t>(gdk_pixbuf_get_rowstride(pb)), w,
                gdk_pixbuf_get_n_channels(pb), kind, 0};
  const size_t channels = kind == PngKind::Rgba ? 4 : kind == PngKind::Rgb ? 3 : 1;
  src.row_bytes = kind == PngKind::TwoLevel ? (static_cast<size_t>(w) + 7) / 8 : static_cast<size_t>(w) * channels;
  out->clear();
  if (w <= 0 || h <= 0) {
    if (error) *error = "the picture has no pixels";
    return false;
  }

  // Every row is written by the filtering: no need to clear the buffer first.
  const size_t total = (src.row_bytes + 1) * static_cast<size_t>(h);
  std::unique_ptr<unsigned char[]> filtered(new unsigned char[total]);
  // One-bit rows stay unfiltered, as filters gain nothing below a byte a pixel.
  const bool adaptive = kind != PngKind::TwoLevel;
  const size_t pixels = static_cast<size_t>(w) * h;
  std::atomic<bool> out_of_memory{false};
  for_row_bands(h, pixels, [&](int y0, int y1) {
    // Runs on worker threads, where an escaping exception would end the program.
    try {
      filter_rows(src, adaptive, channels, y0, y1, filtered.get());
    } catch (const std::bad_alloc &) {
      out_of_memory = true;
    }
  });
  if (out_of_memory) {
    if (error) *error = "not enough memory to encode the picture";
    return false;
  }

  // Eight pieces for a picture of a megapixel or more, split between rows; one below.
  const int count = pixels < (1u << 20) ? 1 : std::min(8, h);
  std::vector<Piece> pieces(count);
  for (int i = 0; i < count; i++) {
    pieces[i].begin = (src.row_bytes + 1) * static_cast<size_t>(static_cast<long long>(h) * i / count);
    pieces[i].end = (src.row_bytes + 1) * static_cast<size_t>(static_cast<long long>(h) * (i + 1) / count);
  }
  const int strategy = adaptive ? Z_FILTERED : Z_DEFAULT_STRATEGY;
  for_row_bands(count, count > 1 ? pixels : 0, [&](int i0, int i1) {
    for (int i = i0; i < i1; i++) deflate_piece(filtered.get(), &pieces[i], i == count - 1, strategy);
  });
  uLong adler = 1;
  size_t stream_size = 6;
  for (const Piece &p : pieces) {
    if (!p.ok) {
      if (error) *error = p.out_of_memory ? "not enough memory to encode the picture" : "PNG compression failed";
      return false;
    }
    adler = adler32_combine(adler, p.adler, static_cast<z_off_t>(p.end - p.begin));
    stream_size += p.data.size();
  }
  // Each piece costs a few hundred bytes at most (its own block codes and the flush),
  // which the large data chunks win back on a file of a few megabytes; a picture that
  // compresses to less is compressed again in one piece, which for such redundant data
  // is quick, and the smaller result is kept.
  if (count > 1 && stream_size < (2u << 20)) {
    std::vector<Piece> whole(1);
    whole[0].end = total;
    deflate_piece(filtered.get(), &whole[0], true, strategy);
    if (whole[0].ok && whole[0].data.size() + 6 <= stream_size) {
      stream_size = whole[0].data.size() + 6;
      pieces.swap(whole);
    }
  }
  filtered.reset();

  static const char signature[] = "\x89PNG\r\n\x1a\n";
  out->reserve(8 + 25 + stream_size + (stream_size / (1u << 20) + pieces.size()) * 12 + 12);
  out->append(signature, 8);
  std::string header;
  put_be32(&header, static_cast<guint32>(w));
  put_be32(&header, static_cast<guint32>(h));
  header.push_back(kind == PngKind::TwoLevel ? 1 : 8);
  header.push_back(kind == PngKind::Rgba ? 6 : kind == PngKind::Rgb ? 2 : 0);
  header.append(3, '\0');  // deflate, adaptive filtering, not interlaced
  put_chunk(out, "IHDR", header.data(), header.size());

  // The zlib stream: its header (78 9C: deflate, 32 KB window, default level), the
  // pieces, and the Adler-32 of all the filtered rows; each piece in data chunks of at
  // most 1 MB.
  pieces.front().data.insert(0, "\x78\x9c", 2);
  put_be32(&pieces.back().data, static_cast<guint32>(adler));
  for (Piece &p : pieces) {
    for (size_t at = 0; at < p.data.size(); at += 1u << 20)
      put_chunk(out, "IDAT", p.data.data() + at, std::min<size_t>(1u << 20, p.data.size() - at));
    std::string().swap(p.data);
  }
  put_chunk(out, "IEND", "", 0);
  return true;
}
