// The "conversionOnKeys" scan: which key events each resource value produces, on a
// keyboard whose key codes the table below defines.
#include "conversion_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

namespace {

// A keyboard with Control_L 37, Shift_L 50, space 65, Kanji 101, Henkan_Mode 100.
// "Muhenkan" is a key symbol this keyboard lacks.
unsigned fake_keycode(const char *name) {
  static const std::map<std::string, unsigned> keys = {
      {"Control_L", 37}, {"Shift_L", 50}, {"space", 65}, {"Kanji", 101}, {"Henkan_Mode", 100}};
  auto it = keys.find(name);
  // 0 means that the keyboard lacks the key; it cannot clash with a real one, as X key codes start
  // at 8.
  return it == keys.end() ? 0 : it->second;
}

// These repeat the codes in fake_keycode's table and must change together with it.
constexpr unsigned kCtrl = 37, kShift = 50, kSpace = 65, kKanji = 101, kHenkan = 100;

// Turns the events into text so that a mismatch is readable: Ctrl+space becomes "37+ 65+ 65- 37-
// ".
std::string describe(const std::vector<SyntheticKeyEvent> &events) {
  std::string s;
  for (const auto &e : events)
    s += std::to_string(e.keycode) + (e.press ? "+ " : "- ");
  return s;
}

// A null resource and an empty one are different cases: the first falls back to Ctrl+space, the
// second yields no events.
struct ScanCase {
  const char *what;
  const char *resource;  // null: the resource is not set
  std::vector<SyntheticKeyEvent> events;
};

TEST(ConversionOnKeys, ResourceValuesGiveTheseEvents) {
  // The rows fix how a value is scanned from left to right. A space drops the modifier and an
  // unknown key is passed over, so "<Ctrl>Muhenkan Kanji" ends as Kanji alone, 101 pressed and
  // released. The scan stops at the first key the keyboard has.
  const ScanCase cases[] = {
      {"no resource: Ctrl+space", nullptr,
       {{kCtrl, true}, {kSpace, true}, {kSpace, false}, {kCtrl, false}}},
      {"modifier and key", "<Ctrl>Kanji",
       {{kCtrl, true}, {kKanji, true}, {kKanji, false}, {kCtrl, false}}},
      {"key alone", "Henkan_Mode", {{kHenkan, true}, {kHenkan, false}}},
      {"space after the token cancels the modifier", "<Ctrl> space",
       {{kSpace, true}, {kSpace, false}}},
      {"the last modifier named wins", "<Ctrl><Shift>space",
       {{kShift, true}, {kSpace, true}, {kSpace, false}, {kShift, false}}},
      {"unknown token keeps the modifier", "<Ctrl><Alt>space",
       {{kCtrl, true}, {kSpace, true}, {kSpace, false}, {kCtrl, false}}},
      {"token names are exact", "<ctrl>space", {{kSpace, true}, {kSpace, false}}},
      {"unknown key then a known one, modifier cancelled", "<Ctrl>Muhenkan Kanji",
       {{kKanji, true}, {kKanji, false}}},
      {"not a key symbol at all, then a known one", "NoSuchKey Henkan_Mode",
       {{kHenkan, true}, {kHenkan, false}}},
      {"only the first known key is sent", "Kanji Henkan_Mode", {{kKanji, true}, {kKanji, false}}},
      {"empty value", "", {}},
      {"missing closing bracket", "<Ctrl space", {}},
      {"nothing after the token", "<Ctrl>", {}},
      {"unknown key and nothing after it", "Muhenkan", {}},
      {"unknown key and nothing after its space", "Muhenkan ", {}},
      {"only spaces", "   ", {}},
  };
  for (const ScanCase &c : cases) {
    const auto got = conversion_on_key_events(c.resource, fake_keycode);
    EXPECT_EQ(describe(got), describe(c.events)) << c.what << ": \""
                                                 << (c.resource ? c.resource : "(unset)") << "\"";
  }
}

TEST(ConversionOnKeys, EveryPressedKeyIsReleasedInReverseOrder) {
  // The cast gives the list a single element type; a bare nullptr beside string literals would not
  // compile.
  for (const char *resource : {(const char *)nullptr, "<Shift>Kanji", "Kanji", "<Ctrl> space"}) {
    const auto events = conversion_on_key_events(resource, fake_keycode);
    // Used as a stack: "<Shift>Kanji" pushes 50 and 101, and the releases must then take off 101
    // before 50.
    std::vector<unsigned> held;
    for (const auto &e : events) {
      if (e.press) {
        held.push_back(e.keycode);
      } else {
        // Must stop the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(held.empty()) << resource;
        EXPECT_EQ(held.back(), e.keycode) << resource;
        held.pop_back();
      }
    }
    // Catches a press that is never released, which the check on releases inside the loop cannot
    // see.
    EXPECT_TRUE(held.empty()) << (resource ? resource : "(unset)") << " leaves a key held";
  }
}

}  // namespace
