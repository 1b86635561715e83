// The scan of wordentry's "conversionOnKeys" resource on arbitrary values: every key
// pressed is released again, so that no key stays held on the server.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "conversion_keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string value(reinterpret_cast<const char *>(data), size);
  // Names of one to three letters have key codes, longer ones do not.
  const KeycodeOfName keycode_of = [](const char *name) -> unsigned {
    const size_t n = std::char_traits<char>::length(name);
    return n >= 1 && n <= 3 ? 8 + static_cast<unsigned char>(name[0]) : 0;
  };
  const auto events = conversion_on_key_events(value.c_str(), keycode_of);
  std::map<unsigned, int> held;
  for (const SyntheticKeyEvent &e : events) held[e.keycode] += e.press ? 1 : -1;
  for (const auto &[code, count] : held)
    if (count != 0) std::abort();
  return 0;
}
