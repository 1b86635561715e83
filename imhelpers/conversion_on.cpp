// The conversion-on key of wordentry: the "conversionOnKeys" resource of the display
// scanned into key events, sent through XTest.
#include "conversion_on.h"

#include "conversion_keys.h"

#include <X11/Xresource.h>
#include <X11/extensions/XTest.h>

namespace {

// Loads the display's resource string into a temporary database, lets the key scan translate the
// value with this display's key codes, and sends the resulting events through XTest in order.
unsigned keycode_of(Display *display, const char *name) {
  const KeySym sym = XStringToKeysym(name);
  if (sym == NoSymbol)
    return 0;
  return XKeysymToKeycode(display, sym);
}

}  // namespace

void wordentry_switch_conversion_on(Display *display) {
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor))
    return;

  XrmInitialize();
  const char *resource = nullptr;
  XrmDatabase db = nullptr;
  if (const char *rm = XResourceManagerString(display))
    db = XrmGetStringDatabase(rm);
  XrmValue value;
  char *type = nullptr;
  // The value points into the database, so db must stay alive until the scan has read it. If the
  // look-up fails, resource stays null and selects the default key.
  if (db && XrmGetResource(db, "conversionOnKeys", "ConversionOnKeys", &type, &value) &&
      value.addr)
    resource = static_cast<const char *>(value.addr);

  const auto events = conversion_on_key_events(
      resource, [display](const char *name) { return keycode_of(display, name); });
  for (const SyntheticKeyEvent &e : events)
    XTestFakeKeyEvent(display, e.keycode, e.press ? True : False, CurrentTime);
  // Xlib buffers requests, so without this the events could wait for a later call.
  XFlush(display);
  if (db)
    XrmDestroyDatabase(db);
}
