// The decoder of the input-method server's X properties and client messages, and the
// encoder of the answer property on what was decoded.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aux_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // exact size, so a read past it is caught
  XauxServerProperty prop;
  std::string error;
  if (xaux_ext_decode_property(copy.empty() ? nullptr : copy.data(), copy.size(), &prop, &error) &&
      !prop.is_start() && !prop.is_done()) {
    // The answer the bridge would send back carries what was decoded; it must be
    // refused as a whole when a count does not fit, never written in part.
    std::vector<uint8_t> buf;
    if (!xaux_ext_encode_property(buf, prop.class_atom, prop.im, prop.ic, prop.integers, prop.utf16_texts) &&
        !buf.empty())
      std::abort();
  }
  if (size >= 6 * sizeof(long) + 8) {
    long l[5];
    std::memcpy(l, data, sizeof l);
    unsigned long window, type;
    std::memcpy(&window, data + sizeof l, sizeof window);
    std::memcpy(&type, data + sizeof l + sizeof window, sizeof type);
    XauxClientMessageFilter filter{window, static_cast<unsigned long>(l[0]), type};
    XauxClientRequest request;
    xaux_ext_parse_client_message(filter, window, type, data[size - 1] % 2 ? 32 : 8, l, &request);
  }
  return 0;
}
