// Conversion between the locale's multibyte code set and UTF-16 through the
// code-set converter module, loaded on the first conversion.
#pragma once

#include <cstddef>
#include <string>

// Convert `inlen` bytes at `in` into the buffer at *out with *outleft bytes free.
// *outleft decreases by the bytes written; *out is not moved. Returns false when the
// conversion is off (module missing or incomplete, converter not opened) or stopped
// early; what was converted up to that point still counts.
bool IIimpConvertToUTF16(const char *in, size_t inlen, char **out, size_t *outleft);
bool IIimpConvertFromUTF16(const char *in, size_t inlen, char **out, size_t *outleft);

// Convenience forms that size the output buffer: an empty result when the
// conversion is off.
std::string iiimp_to_utf16(const std::string &multibyte);
std::string iiimp_from_utf16(const std::string &utf16);
