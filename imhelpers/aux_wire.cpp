// Encoding and decoding of the aux protocol's properties and client messages.
#include "aux_wire.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads native-order fields from a byte buffer whose size the caller has checked.
template <typename T>
T read_field(const uint8_t *p) {
  T v;
  // Copying the bytes lets p sit at any alignment, which a cast to T* would not.
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
void append_field(std::vector<uint8_t> &buf, T v) {
  // The bytes go out in the machine's own order, the same order read_field takes them in.
  uint8_t bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  buf.insert(buf.end(), bytes, bytes + sizeof v);
}

}  // namespace

bool xaux_ext_decode_property(const uint8_t *data, size_t len, XauxServerProperty *out,
                              std::string *error) {
  *out = XauxServerProperty();
  // The record was reset above, so a failure here leaves it at its defaults, while a later failure
  // leaves the fields decoded up to that point.
  if (!data || len < XAUX_SX_KIND_SIZE) {
    *error = "property of " + std::to_string(len) + " bytes is shorter than its class and type";
    return false;
  }
  out->class_atom = read_field<uint32_t>(data);
  out->type = read_field<uint16_t>(data + 4);
  if (out->is_start() || out->is_done())
    return true;

  // This check has to follow the START and DONE return, because those two are complete at 6 bytes
  // and would be refused here.
  if (len < XAUX_SX_HEADER_SIZE) {
    *error = "property of " + std::to_string(len) + " bytes is shorter than its header";
    return false;
  }
  // Offsets are fixed by the wire format; bytes 6 to 7 and 12 to 15 are skipped without being
  // read.
  out->im = read_field<uint16_t>(data + 8);
  out->ic = read_field<uint16_t>(data + 10);
  out->client_window = read_field<uint32_t>(data + 16);
  out->focus_window = read_field<uint32_t>(data + 20);
  out->x = read_field<int16_t>(data + 24);
  out->y = read_field<int16_t>(data + 26);
  const size_t n = read_field<uint16_t>(data + 28);
  const size_t m = read_field<uint16_t>(data + 30);

  size_t pos = XAUX_SX_HEADER_SIZE;
  // pos never exceeds len, so the subtraction cannot wrap. With len 40, 8 bytes follow the header:
  // n = 2 passes and n = 3 is refused.
  if (n * 4 > len - pos) {
    *error = "integer count " + std::to_string(n) + " does not fit a property of " +
             std::to_string(len) + " bytes";
    return false;
  }
  // Reserving only after the check keeps a false count from allocating more than the property's
  // own size warrants.
  out->integers.reserve(n);
  for (size_t i = 0; i < n; ++i, pos += 4)
    out->integers.push_back(read_field<int32_t>(data + pos));

  // Each text takes at least its 2-byte length.
  if (m * 2 > len - pos) {
    *error = "string count " + std::to_string(m) + " does not fit a property of " +
             std::to_string(len) + " bytes";
    return false;
  }
  out->utf16_texts.reserve(m);
  for (size_t i = 0; i < m; ++i) {
    // The count check above assumed empty texts, so longer ones can still use up the space: with m
    // = 2 and 8 bytes left, a first text of 6 bytes takes them all and the second has no length
    // field.
    if (len - pos < 2) {
      *error = "string " + std::to_string(i) + " has no length field";
      return false;
    }
    // The length counts bytes, not UTF-16 units, and excludes the padding.
    const size_t text_len = read_field<uint16_t>(data + pos);
    pos += 2;
    if (text_len > len - pos) {
      *error = "string " + std::to_string(i) + " of " + std::to_string(text_len) +
               " bytes runs past the end of the property";
      return false;
    }
    // Passing the length keeps the zero bytes that UTF-16 text contains. A text of 4 bytes is
    // followed by 2 of padding (2 + 4 + 2 = 8); the minimum below stops pos at len when those are
    // absent.
    out->utf16_texts.emplace_back(reinterpret_cast<const char *>(data + pos), text_len);
    // The padding of the last text may be left off; it carries nothing.
    pos += std::min(text_len + xaux_ext_text_padding(text_len), len - pos);
  }
  return true;
}

bool xaux_ext_encode_property(std::vector<uint8_t> &buf, uint32_t class_atom, uint16_t im,
                              uint16_t ic, const std::vector<int32_t> &integers,
                              const std::vector<std::string> &utf16_texts) {
  buf.clear();
  // All limits are checked before the first append, so a refusal leaves the buffer empty rather
  // than half written.
  if (integers.size() > UINT16_MAX || utf16_texts.size() > UINT16_MAX)
    return false;
  for (const std::string &t : utf16_texts)
    if (t.size() > UINT16_MAX)
      return false;

  // This direction has a 12-byte header without type, windows or position, so the decoder above
  // cannot read it back. One integer and one 4-byte text give 12 + 4 + 8 = 24 bytes.
  append_field<uint32_t>(buf, class_atom);
  append_field<uint16_t>(buf, im);
  append_field<uint16_t>(buf, ic);
  append_field<uint16_t>(buf, static_cast<uint16_t>(integers.size()));
  append_field<uint16_t>(buf, static_cast<uint16_t>(utf16_texts.size()));
  for (int32_t v : integers)
    append_field<int32_t>(buf, v);
  for (const std::string &t : utf16_texts) {
    append_field<uint16_t>(buf, static_cast<uint16_t>(t.size()));
    buf.insert(buf.end(), t.begin(), t.end());
    buf.insert(buf.end(), xaux_ext_text_padding(t.size()), 0);
  }
  return true;
}

bool xaux_ext_parse_client_message(const XauxClientMessageFilter &filter, unsigned long window,
                                   unsigned long message_type, int format, const long l[5],
                                   XauxClientRequest *out) {
  // Nothing is written to *out before the message has passed all four tests.
  if (format != 32 || window != filter.extwin || message_type != filter.atom_sx0 ||
      static_cast<unsigned long>(l[0]) != filter.atom_classname)
    return false;
  // The cast drops any sign extension of a 64-bit long; 0x00050003 then gives im 5 and ic 3.
  const uint32_t imic = static_cast<uint32_t>(l[1]);
  out->im = static_cast<uint16_t>(imic >> 16);
  out->ic = static_cast<uint16_t>(imic & 0xffff);
  out->aux_index = l[2];
  out->kind = static_cast<int>(l[3]);
  out->property = static_cast<unsigned long>(l[4]);
  return true;
}
