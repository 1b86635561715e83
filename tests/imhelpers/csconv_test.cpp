// The code-set converter module and the bridge's conversions through it, in the
// locale dictbridge runs in (ja_JP.EUC-JP).
#include "csconv.h"
#include "iiimp_convert.h"

#include <dlfcn.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace {

// Checks conversion between EUC-JP and UTF-16 at two levels. The Converter tests go through the
// bridge's own functions, once the fixture has set the process locale and pointed
// DICTBRIDGE_CSCONV at the built module. The last test loads that module itself and calls its
// entry points. Expected bytes come from GLib, not from the module.
const std::string kModule = std::string(TEST_BINARY_DIR) + "/imhelpers/csconv.so";

std::string utf16_of(const char *utf8) {
  glong items = 0;
  gunichar2 *units = g_utf8_to_utf16(utf8, -1, nullptr, &items, nullptr);
  // The length is the unit count times two, in host byte order and without a BOM, so results can
  // be compared byte for byte.
  std::string out(reinterpret_cast<const char *>(units), static_cast<size_t>(items) * 2);
  g_free(units);
  return out;
}

std::string eucjp_of(const char *utf8) {
  gsize written = 0;
  gchar *s = g_convert(utf8, -1, "EUC-JP", "UTF-8", nullptr, &written, nullptr);
  std::string out(s, written);
  g_free(s);
  return out;
}

class Converter : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(std::setlocale(LC_ALL, "ja_JP.EUC-JP")) << "the ja_JP.EUC-JP locale is missing";
    setenv("DICTBRIDGE_CSCONV", kModule.c_str(), 1);
  }
};

TEST_F(Converter, RoundTripsJapaneseBetweenEucJpAndUtf16) {
  // Half-width katakana take two bytes each in EUC-JP, and the empty string must stay empty both
  // ways.
  const char *texts[] = {"かんじ", "漢字とカナ", "ascii 123", "ｶﾀｶﾅ", ""};
  for (const char *t : texts) {
    EXPECT_EQ(iiimp_from_utf16(utf16_of(t)), eucjp_of(t)) << t;
    EXPECT_EQ(iiimp_to_utf16(eucjp_of(t)), utf16_of(t)) << t;
  }
}

TEST_F(Converter, CountsWhatFitsAndLeavesTheCallersPointer) {
  const std::string in = eucjp_of("かんじ");  // 3 characters, 6 bytes of UTF-16
  char buf[16] = {};
  char *out = buf;
  size_t left = 4;  // room for two characters only
  EXPECT_FALSE(IIimpConvertToUTF16(in.data(), in.size(), &out, &left));
  EXPECT_EQ(out, buf);
  // Both units that fit are written and use up all 4 bytes; the false result reports the third.
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(std::string(buf, 4), utf16_of("かん"));

  out = buf;
  left = sizeof buf;
  EXPECT_TRUE(IIimpConvertToUTF16(in.data(), in.size(), &out, &left));
  // Since the pointer stays put, the output size has to come from the count: 16 - 10 = 6.
  EXPECT_EQ(sizeof buf - left, 6u);
}

TEST_F(Converter, TextTheLocaleCannotHoldStopsAtThatCharacter) {
  // U+D55C (a Hangul syllable) has no EUC-JP form.
  EXPECT_EQ(iiimp_from_utf16(utf16_of("かな한字")), eucjp_of("かな"));
}

TEST(ConverterModule, ResolvesItsCodeSetNames) {
  void *module = dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(module) << dlerror();
  auto open_locale = reinterpret_cast<csconv_open_locale_fn>(dlsym(module, "csconv_open_locale"));
  auto convert = reinterpret_cast<csconv_fn>(dlsym(module, "csconv"));
  auto close = reinterpret_cast<csconv_close_fn>(dlsym(module, "csconv_close"));
  ASSERT_TRUE(open_locale && convert && close && dlsym(module, "csconv_open"));

  // Failure is the value -1, as with iconv_open, so a null check would miss it.
  const csconv_t failed = reinterpret_cast<csconv_t>(-1);
  EXPECT_EQ(open_locale("xx_NOWHERE.NONE", "UTF-16", "MultiByte"), failed);
  EXPECT_EQ(open_locale("ja_JP.EUC-JP", "UTF-16", "NO-SUCH-CODESET"), failed);

  // "MultiByte" follows the named locale, not the process's; "UTF-16" has no BOM.
  csconv_t cd = open_locale("ja_JP.EUC-JP", "UTF-16", "MultiByte");
  ASSERT_NE(cd, failed);
  const std::string in = eucjp_of("字");
  const char *inp = in.data();
  size_t inleft = in.size();
  char out[8];
  char *outp = out;
  size_t outleft = sizeof out;
  EXPECT_NE(convert(cd, &inp, &inleft, &outp, &outleft), static_cast<size_t>(-1));
  // Two of the 8 bytes are used; a BOM would make it four.
  EXPECT_EQ(std::string(out, sizeof out - outleft), utf16_of("字"));
  EXPECT_EQ(close(cd), 0);
  dlclose(module);
}

}  // namespace
