// Decoding of the server's properties, including short and lying ones: built with
// AddressSanitizer so that any read past a property's bytes fails the test.
#include "aux_wire.h"
#include "property_bytes.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds properties piece by piece with PropertyBytes, sends them through decode_exact and
// compares the decoded fields, or expects a refusal. The accepted properties cover a full DRAW,
// padding between texts, and the short forms of START and DONE. The refused ones come mostly from
// a table whose rows are cut short or carry a count or length that promises more bytes than
// follow.
constexpr uint32_t kClass = 0x1a2b;

// Decodes from a heap copy of exactly the property's size, so that the sanitizer
// catches the first byte read beyond it.
bool decode_exact(const std::vector<uint8_t> &bytes, XauxServerProperty *p, std::string *error) {
  // An empty property still gets one byte of storage while the size passed on stays 0, so the
  // decoder meets a valid pointer here. The null pointer has its own test.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() ? bytes.size() : 1]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return xaux_ext_decode_property(copy.get(), bytes.size(), p, error);
}

TEST(PropertyDecoding, DrawWithIntegersAndTexts) {
  PropertyBytes b;
  // The two bytes of im and of ic all differ, so swapped bytes or swapped fields would show. The
  // -7 travels as its unsigned 32-bit pattern and must come back signed.
  b.sx_header(kClass, AUX_EXT_DRAW, 0x0102, 0x0304, 2, 3).u32(3003).u32(static_cast<uint32_t>(-7));
  b.u16(6).raw(ascii_utf16("abc")).zeros(0);  // 2 + 6 = 8, no padding
  b.u16(0).zeros(2);                          // empty text, 2 padding bytes
  b.u16(2).raw(ascii_utf16("z")).zeros(0);    // 2 + 2 = 4
  XauxServerProperty p;
  std::string error;
  ASSERT_TRUE(decode_exact(b.bytes, &p, &error)) << error;
  EXPECT_EQ(p.class_atom, kClass);
  EXPECT_EQ(p.im, 0x0102);
  EXPECT_EQ(p.ic, 0x0304);
  EXPECT_EQ(p.client_window, 0x1234u);
  EXPECT_EQ(p.focus_window, 0x5678u);
  EXPECT_EQ(p.x, 10);
  EXPECT_EQ(p.y, 20);
  EXPECT_EQ(p.integers, (std::vector<int32_t>{3003, -7}));
  // Texts come back as raw UTF-16 bytes, and the empty one keeps its place in the list.
  EXPECT_EQ(p.utf16_texts,
            (std::vector<std::string>{ascii_utf16("abc"), "", ascii_utf16("z")}));
}

TEST(PropertyDecoding, PaddingFollowsEachTextLength) {
  // (L + 2) mod 4 = 0, 1, 2, 3 gives 0, 3, 2, 1 padding bytes.
  const size_t expected[][2] = {{2, 0}, {3, 3}, {4, 2}, {5, 1}, {6, 0}};
  for (const auto &e : expected)
    EXPECT_EQ(xaux_ext_text_padding(e[0]), e[1]) << "L = " << e[0];

  PropertyBytes b;
  // The texts take 2 + 3 + 3 = 8 and 2 + 1 + 1 = 4 bytes. With the first padding miscounted, the
  // second length would be read from the wrong offset.
  b.sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 2).u16(3).raw("xyz").zeros(3).u16(1).raw("q").zeros(1);
  XauxServerProperty p;
  std::string error;
  ASSERT_TRUE(decode_exact(b.bytes, &p, &error)) << error;
  EXPECT_EQ(p.utf16_texts, (std::vector<std::string>{"xyz", "q"}));
}

TEST(PropertyDecoding, StartAndDoneNeedOnlyClassAndType) {
  for (uint16_t type : {AUX_EXT_START, AUX_EXT_DONE}) {
    PropertyBytes b;
    // Six bytes in all: four for the class atom and two for the type.
    b.u32(kClass).u16(type);
    XauxServerProperty p;
    std::string error;
    ASSERT_TRUE(decode_exact(b.bytes, &p, &error)) << error;
    EXPECT_EQ(p.class_atom, kClass);
    EXPECT_EQ(p.type, type);
  }
}

TEST(PropertyDecoding, UnpaddedLastTextIsAccepted) {
  PropertyBytes b;
  // The data stops after 2 + 1 bytes, where one padding byte would bring it to a multiple of 4.
  b.sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 1).u16(1).raw("q");
  XauxServerProperty p;
  std::string error;
  ASSERT_TRUE(decode_exact(b.bytes, &p, &error)) << error;
  EXPECT_EQ(p.utf16_texts, std::vector<std::string>{"q"});
}

// All cases run inside one test, so `what` is what tells a failing row from the others.
struct MalformedCase {
  const char *what;
  PropertyBytes bytes;
};

std::vector<MalformedCase> malformed_properties() {
  std::vector<MalformedCase> cases;
  auto add = [&](const char *what, PropertyBytes b) { cases.push_back({what, std::move(b)}); };
  add("empty", PropertyBytes());
  add("shorter than class and type", PropertyBytes().u32(kClass).zeros(1));
  // 4 + 2 + 24 = 30 bytes, two short of the 32 that the test peer's draw_property writes ahead of
  // the first integer.
  add("DRAW shorter than the header", PropertyBytes().u32(kClass).u16(AUX_EXT_DRAW).zeros(24));
  add("integer count without integers",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 1, 0));
  // The count asks for 65535 * 4 = 262140 bytes and only 4 follow.
  add("integer count past the end",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0xffff, 0).u32(4002));
  add("string count without strings",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 1, 1).u32(3003));
  add("string count past the end",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 0xffff).u16(0).zeros(2));
  add("string length past the end",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 1).u16(100).raw("abcd"));
  // The first text is complete at 2 + 2 = 4 bytes with no padding, which leaves one byte where the
  // second length needs two.
  add("length field cut in half",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 2).u16(2).raw("ab").zeros(1));
  add("second string runs past the end",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 0, 2).u16(2).raw("ab").u16(0xffff)
          .raw("cd"));
  // Both integers are whole, so the refusal has to come from the text length, 32768 with nothing
  // behind it.
  add("integers fit but the strings lie",
      PropertyBytes().sx_header(kClass, AUX_EXT_DRAW, 1, 1, 2, 1).u32(3003).u32(4002)
          .u16(0x8000));
  return cases;
}

TEST(PropertyDecoding, ShortAndLyingPropertiesAreRejected) {
  for (const MalformedCase &c : malformed_properties()) {
    XauxServerProperty p;
    std::string error;
    EXPECT_FALSE(decode_exact(c.bytes.bytes, &p, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PropertyDecoding, NullDataIsRejected) {
  XauxServerProperty p;
  std::string error;
  // The size claims 40 bytes, so a check of the size alone would let the null pointer through.
  EXPECT_FALSE(xaux_ext_decode_property(nullptr, 40, &p, &error));
}

}  // namespace
