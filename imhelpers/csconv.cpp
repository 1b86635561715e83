// The code-set converter module loaded by dictbridge: a thin layer over iconv that
// knows the locale-dependent name "MultiByte" and the byte-order-free "UTF-16".
#include "csconv.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Opens, runs and closes iconv descriptors behind an opaque handle. The two open functions differ
// only in which locale supplies the code set; both then go through one helper that resolves the
// names and calls iconv_open. The handle is the descriptor itself, cast, so a successful open must
// be matched by one close.
const csconv_t kFailed = reinterpret_cast<csconv_t>(-1);

std::string native_utf16() {
  // The first byte in memory is 1 on a little-endian machine and 0 on a big-endian one.
  const uint16_t probe = 1;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first ? "UTF-16LE" : "UTF-16BE";
}

// Resolves a code-set name against the code set of `codeset_of_locale`.
std::string resolve(const char *name, const std::string &codeset_of_locale) {
  if (std::strcmp(name, "MultiByte") == 0)
    return codeset_of_locale;
  if (std::strcmp(name, "UTF-16") == 0)
    return native_utf16();
  return name;
}

csconv_t open_with_codeset(const std::string &codeset, const char *tocode,
                           const char *fromcode) {
  // An empty code set is refused here, as iconv_open could otherwise be handed an empty name.
  if (!tocode || !fromcode || codeset.empty())
    return kFailed;
  iconv_t cd = iconv_open(resolve(tocode, codeset).c_str(), resolve(fromcode, codeset).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    return kFailed;
  return reinterpret_cast<csconv_t>(cd);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) csconv_t csconv_open_locale(const char *locale,
                                                                   const char *tocode,
                                                                   const char *fromcode) {
  if (!locale)
    return kFailed;
  // A separate locale object is asked for its code set, so the process's own locale stays
  // unchanged.
  locale_t loc = newlocale(LC_CTYPE_MASK, locale, static_cast<locale_t>(0));
  if (loc == static_cast<locale_t>(0))
    return kFailed;
  // The name is copied into a string because the returned pointer may not outlive freelocale.
  const std::string codeset = nl_langinfo_l(CODESET, loc);
  freelocale(loc);
  return open_with_codeset(codeset, tocode, fromcode);
}

__attribute__((visibility("default"))) csconv_t csconv_open(const char *tocode,
                                                            const char *fromcode) {
  // This follows the locale in force at the time of the call, which is "C" until the program calls
  // setlocale.
  return open_with_codeset(nl_langinfo(CODESET), tocode, fromcode);
}

__attribute__((visibility("default"))) size_t csconv(csconv_t cd, const char **inbuf,
                                                     size_t *inbytesleft, char **outbuf,
                                                     size_t *outbytesleft) {
  if (cd == kFailed || cd == nullptr)
    return static_cast<size_t>(-1);
  return iconv(reinterpret_cast<iconv_t>(cd), const_cast<char **>(inbuf), inbytesleft, outbuf,
               outbytesleft);
}

__attribute__((visibility("default"))) int csconv_close(csconv_t cd) {
  // Both a failed open and a null handle are turned away before they reach iconv.
  if (cd == kFailed || cd == nullptr)
    return -1;
  return iconv_close(reinterpret_cast<iconv_t>(cd));
}
}
