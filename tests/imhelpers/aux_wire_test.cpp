// The ext-to-server property and the filter on the server's client messages.
#include "aux_wire.h"
#include "property_bytes.h"

#include <gtest/gtest.h>

namespace {

// Compares encoded replies byte for byte with the same layout written out through PropertyBytes,
// then checks which client messages the filter lets through. The encoder tests cover padding, a
// reply without strings and a text that does not fit its length field. The filter test breaks the
// window, message type, class atom and format in turn, then looks at the fields of the accepted
// message.
TEST(ReplyEncoding, WordResultLayout) {
  std::vector<uint8_t> buf;
  ASSERT_TRUE(xaux_ext_encode_property(buf, 0x1a2b, 0x0102, 0x0304, {3003, 0},
                                       {ascii_utf16("word"), ""}));
  PropertyBytes expected;
  expected.u32(0x1a2b).u16(0x0102).u16(0x0304).u16(2).u16(2).u32(3003).u32(0);
  expected.u16(8).raw(ascii_utf16("word")).zeros(2);  // 2 + 8 + 2 = 12
  expected.u16(0).zeros(2);                           // 2 + 0 + 2 = 4
  EXPECT_EQ(buf, expected.bytes);
}

TEST(ReplyEncoding, ProbeReplyHasNoStrings) {
  std::vector<uint8_t> buf;
  ASSERT_TRUE(xaux_ext_encode_property(buf, 7, 1, 2, {AUX_ADDDICT_PROBE_REPLY}, {}));
  PropertyBytes expected;
  // The string count is written even when it is 0, so the integer starts at byte 12 and the
  // property has 16 bytes. The literal 4003 also pins the constant's value.
  expected.u32(7).u16(1).u16(2).u16(1).u16(0).u32(4003);
  EXPECT_EQ(buf, expected.bytes);
}

TEST(ReplyEncoding, OddTextLengthsArePadded) {
  std::vector<uint8_t> buf;
  ASSERT_TRUE(xaux_ext_encode_property(buf, 7, 1, 2, {}, {"abc", "a"}));
  PropertyBytes expected;
  // Texts of 3 and 1 bytes take 2 + 3 + 3 = 8 and 2 + 1 + 1 = 4. The last text is padded as well.
  expected.u32(7).u16(1).u16(2).u16(0).u16(2).u16(3).raw("abc").zeros(3).u16(1).raw("a").zeros(1);
  EXPECT_EQ(buf, expected.bytes);
}

TEST(ReplyEncoding, TextTooLongForItsLengthFieldIsRefused) {
  // The buffer starts with contents so that the check below proves a refusal empties it. A length
  // of 70000 is over the 16-bit limit of 65535 and would wrap to 4464.
  std::vector<uint8_t> buf = {1, 2, 3};
  EXPECT_FALSE(xaux_ext_encode_property(buf, 7, 1, 2, {3003, 0}, {std::string(70000, 'x'), ""}));
  EXPECT_TRUE(buf.empty());
}

TEST(ClientMessageFilter, TakesOnlyMessagesForThisClassAndWindow) {
  XauxClientMessageFilter f;
  f.extwin = 0x400001;
  f.atom_classname = 300;
  f.atom_sx0 = 301;
  // The five longs are the class atom, the packed im and ic, the aux index, the kind and the
  // property atom.
  const long draw[5] = {300, xaux_ext_pack_imic(0x8001, 0x0002), 1, AUX_EXT_DRAW, 333};
  const long other_class[5] = {299, xaux_ext_pack_imic(1, 2), 1, AUX_EXT_DRAW, 333};
  struct Case {
    const char *what;
    unsigned long window, type;
    int format;
    const long *l;
    bool taken;
  } cases[] = {
      {"for this class and window", 0x400001, 301, 32, draw, true},
      {"another window", 0x400002, 301, 32, draw, false},
      {"another message type", 0x400001, 302, 32, draw, false},
      {"another class atom", 0x400001, 301, 32, other_class, false},
      {"not of format 32", 0x400001, 301, 8, draw, false},
  };
  for (const Case &c : cases) {
    XauxClientRequest req;
    EXPECT_EQ(xaux_ext_parse_client_message(f, c.window, c.type, c.format, c.l, &req), c.taken)
        << c.what;
  }
  // The loop looks only at the verdict, so the accepted message is parsed once more to examine its
  // fields.
  XauxClientRequest req;
  ASSERT_TRUE(xaux_ext_parse_client_message(f, 0x400001, 301, 32, draw, &req));
  EXPECT_EQ(req.kind, AUX_EXT_DRAW);
  EXPECT_EQ(req.im, 0x8001);  // an im with the top bit set survives the signed long
  EXPECT_EQ(req.ic, 0x0002);
  EXPECT_EQ(req.aux_index, 1);
  EXPECT_EQ(req.property, 333u);
}

}  // namespace
