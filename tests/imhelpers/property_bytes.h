// A writer of protocol bytes in the client's native order, for building properties
// field by field in tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct PropertyBytes {
  std::vector<uint8_t> bytes;

  template <typename T>
  PropertyBytes &put(T v) {
    uint8_t b[sizeof v];
    std::memcpy(b, &v, sizeof v);
    bytes.insert(bytes.end(), b, b + sizeof v);
    return *this;
  }
  PropertyBytes &u16(uint16_t v) { return put(v); }
  PropertyBytes &u32(uint32_t v) { return put(v); }
  PropertyBytes &raw(const std::string &s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  PropertyBytes &zeros(size_t n) {
    bytes.insert(bytes.end(), n, 0);
    return *this;
  }
  // The 32-byte server-to-ext header.
  PropertyBytes &sx_header(uint32_t class_atom, uint16_t type, uint16_t im, uint16_t ic,
                           uint16_t n, uint16_t m) {
    return u32(class_atom).u16(type).u16(0).u16(im).u16(ic).u32(0).u32(0x1234).u32(0x5678)
        .u16(10).u16(20).u16(n).u16(m);
  }
};

// UTF-16 bytes in native order of an ASCII text.
inline std::string ascii_utf16(const std::string &ascii) {
  std::string out;
  for (char c : ascii) {
    const uint16_t unit = static_cast<unsigned char>(c);
    out.append(reinterpret_cast<const char *>(&unit), 2);
  }
  return out;
}
