// Lazy loading of the code-set converter module and the two conversions dictbridge
// needs. A missing module, a missing entry point or a converter that cannot be
// opened turns the conversion off for the rest of the run: texts then travel empty.
#include "iiimp_convert.h"

#include "csconv.h"
#include "dictbridge_paths.h"

#include <dlfcn.h>

#include <clocale>
#include <climits>
#include <cstdlib>
#include <vector>

namespace {

const csconv_t kFailed = reinterpret_cast<csconv_t>(-1);

// One direction of conversion, opened on first use.
struct Direction {
  const char *tocode;
  const char *fromcode;
  bool tried = false;
  csconv_t cd = kFailed;
};

struct Converter {
  bool loaded = false;
  bool usable = false;
  std::string locale;
  void *module = nullptr;
  csconv_open_locale_fn open_locale = nullptr;
  csconv_open_fn open = nullptr;
  csconv_fn convert = nullptr;
  csconv_close_fn close = nullptr;
  Direction to_utf16{"UTF-16", "MultiByte"};
  Direction from_utf16{"MultiByte", "UTF-16"};
};

Converter &converter() {
  static Converter c;
  return c;
}

bool load_module(Converter &c) {
  if (c.loaded)
    return c.usable;
  c.loaded = true;
  const char *name = std::setlocale(LC_CTYPE, nullptr);
  c.locale = name ? name : "C";
  const std::string path = dictbridge_csconv_path();
  c.module = path.empty() ? nullptr : dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!c.module)
    return false;
  c.open_locale = reinterpret_cast<csconv_open_locale_fn>(dlsym(c.module, "csconv_open_locale"));
  c.open = reinterpret_cast<csconv_open_fn>(dlsym(c.module, "csconv_open"));
  c.convert = reinterpret_cast<csconv_fn>(dlsym(c.module, "csconv"));
  c.close = reinterpret_cast<csconv_close_fn>(dlsym(c.module, "csconv_close"));
  if (!c.open_locale || !c.open || !c.convert || !c.close) {
    dlclose(c.module);
    c.module = nullptr;
    return false;
  }
  c.usable = true;
  return true;
}

csconv_t descriptor(Converter &c, Direction &d) {
  if (!load_module(c))
    return kFailed;
  if (!d.tried) {
    d.tried = true;
    d.cd = c.open_locale(c.locale.c_str(), d.tocode, d.fromcode);
    if (d.cd == nullptr)
      d.cd = kFailed;
  }
  return d.cd;
}

bool run(Direction &d, const char *in, size_t inlen, char **out, size_t *outleft) {
  Converter &c = converter();
  csconv_t cd = descriptor(c, d);
  if (cd == kFailed || !out || !*out || !outleft)
    return false;
  // Start each text from the initial shift state.
  c.convert(cd, nullptr, nullptr, nullptr, nullptr);
  const char *inp = in;
  size_t left = inlen;
  char *outp = *out;
  return c.convert(cd, &inp, &left, &outp, outleft) != static_cast<size_t>(-1);
}

std::string run_sized(const std::string &in, size_t capacity,
                      bool (*fn)(const char *, size_t, char **, size_t *)) {
  std::vector<char> buf(capacity + 1);
  char *out = buf.data();
  size_t left = capacity;
  fn(in.data(), in.size(), &out, &left);
  return std::string(buf.data(), capacity - left);
}

}  // namespace

bool IIimpConvertToUTF16(const char *in, size_t inlen, char **out, size_t *outleft) {
  return run(converter().to_utf16, in, inlen, out, outleft);
}

bool IIimpConvertFromUTF16(const char *in, size_t inlen, char **out, size_t *outleft) {
  return run(converter().from_utf16, in, inlen, out, outleft);
}

std::string iiimp_to_utf16(const std::string &multibyte) {
  // A byte of the multibyte code set never needs more than two bytes of UTF-16.
  return run_sized(multibyte, 2 * multibyte.size() + 2,
                   IIimpConvertToUTF16);
}

std::string iiimp_from_utf16(const std::string &utf16) {
  const size_t mb_max = MB_CUR_MAX > 0 ? static_cast<size_t>(MB_CUR_MAX) : MB_LEN_MAX;
  return run_sized(utf16, (utf16.size() / 2 + 1) * mb_max,
                   IIimpConvertFromUTF16);
}
