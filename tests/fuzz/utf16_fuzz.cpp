// The conversions between the locale's code set and UTF-16 through the code-set
// converter module, on arbitrary bytes in both directions.
#include <glib.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "iiimp_convert.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  g_setenv("DICTBRIDGE_CSCONV", FUZZ_CSCONV_MODULE, TRUE);
  g_setenv("LC_ALL", "C.UTF-8", TRUE);
  std::setlocale(LC_ALL, "");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  const std::string utf16 = iiimp_to_utf16(bytes);
  if (utf16.size() % 2) std::abort();
  iiimp_from_utf16(bytes);
  // Valid UTF-8 survives the trip through UTF-16.
  if (g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr) &&
      bytes.find('\0') == std::string::npos && !utf16.empty() && iiimp_from_utf16(utf16) != bytes)
    std::abort();
  return 0;
}
