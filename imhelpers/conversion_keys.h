// Which key events switch the input method's conversion on, from the
// "conversionOnKeys" resource. No display logic: key names are turned into key codes
// by a lookup the caller supplies.
#pragma once

#include <functional>
#include <vector>

struct SyntheticKeyEvent {
  unsigned keycode;
  bool press;
  bool operator==(const SyntheticKeyEvent &o) const {
    return keycode == o.keycode && press == o.press;
  }
};

// Returns the key code of a key name ("Control_L", "Henkan_Mode"), 0 when the name
// is no key symbol or the keyboard has no key for it.
using KeycodeOfName = std::function<unsigned(const char *name)>;

// The events to synthesise for a resource value; `resource` is null when the resource
// is not set, which gives Ctrl+space. The value is scanned from the left: "<Ctrl>" and
// "<Shift>" set the modifier (other tokens leave it), a key name ends at the next
// space, the first name with a key code is sent with the modifier most recently named,
// and an unknown name or a space cancels the modifier. A malformed or exhausted value
// gives no events. Every key pressed is also released: the modifier around the key,
// so that no key stays held on the server.
std::vector<SyntheticKeyEvent> conversion_on_key_events(const char *resource,
                                                        const KeycodeOfName &keycode_of);
