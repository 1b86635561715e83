// Scan of the "conversionOnKeys" resource into synthetic key events.
#include "conversion_keys.h"

#include <string>

namespace {

// Turns the resource text into the press and release events of one key, scanning left to right
// until a name yields a nonzero key code. Zero also stands for no modifier, so a modifier the
// lookup cannot find is left out and the key is sent alone.
std::vector<SyntheticKeyEvent> key_with_modifier(unsigned modifier, unsigned key) {
  if (modifier == 0)
    return {{key, true}, {key, false}};
  return {{modifier, true}, {key, true}, {key, false}, {modifier, false}};
}

}  // namespace

std::vector<SyntheticKeyEvent> conversion_on_key_events(const char *resource,
                                                        const KeycodeOfName &keycode_of) {
  if (!resource)
    return key_with_modifier(keycode_of("Control_L"), keycode_of("space"));

  const std::string text(resource);
  unsigned modifier = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      const size_t close = text.find('>', pos + 1);
      if (close == std::string::npos)
        return {};
      const std::string token = text.substr(pos + 1, close - pos - 1);
      if (token == "Ctrl")
        modifier = keycode_of("Control_L");
      else if (token == "Shift")
        modifier = keycode_of("Shift_L");
      pos = close + 1;
      if (pos >= text.size())
        return {};
      continue;
    }
    size_t space = text.find(' ', pos);
    const std::string name =
        text.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
    const unsigned keycode = name.empty() ? 0 : keycode_of(name.c_str());
    if (keycode != 0)
      return key_with_modifier(modifier, keycode);
    // In `<Ctrl> space` the blank after the token reads as an empty name, which clears the
    // modifier here, so `space` goes out alone; `<Ctrl>space` keeps it.
    modifier = 0;
    if (space == std::string::npos || space + 1 >= text.size())
      return {};
    pos = space + 1;
  }
  return {};
}
