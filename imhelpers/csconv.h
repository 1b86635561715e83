// Interface of the code-set converter module that dictbridge loads at run time. The
// module is our own (csconv.cpp, iconv inside); dictbridge finds its four functions
// by name, so only their shapes are shared here.
//
// Code-set names are iconv names, plus two that the module resolves itself:
// "MultiByte", the code set of the locale the converter is opened for, and "UTF-16",
// UTF-16 in the byte order of this machine without a byte-order mark (the order the
// aux protocol's properties carry).
#pragma once

#include <cstddef>

extern "C" {

// An open converter; (csconv_t)-1 stands for a failed open, as with iconv.
typedef void *csconv_t;

// Opens a converter from `fromcode` to `tocode` where "MultiByte" means the code set
// of `locale` (an LC_CTYPE locale name).
typedef csconv_t (*csconv_open_locale_fn)(const char *locale, const char *tocode,
                                          const char *fromcode);
// Opens a converter where "MultiByte" means the code set of the current locale.
typedef csconv_t (*csconv_open_fn)(const char *tocode, const char *fromcode);
// Converts like iconv: advances the pointers and decreases the counters by what was
// used and produced; returns (size_t)-1 when it stopped early.
typedef size_t (*csconv_fn)(csconv_t cd, const char **inbuf, size_t *inbytesleft,
                            char **outbuf, size_t *outbytesleft);
typedef int (*csconv_close_fn)(csconv_t cd);

csconv_t csconv_open_locale(const char *locale, const char *tocode, const char *fromcode);
csconv_t csconv_open(const char *tocode, const char *fromcode);
size_t csconv(csconv_t cd, const char **inbuf, size_t *inbytesleft, char **outbuf,
              size_t *outbytesleft);
int csconv_close(csconv_t cd);
}
