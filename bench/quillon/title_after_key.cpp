// title-after-key WINDOW KEYSYM (--contains|--prefix) MARK [TIMEOUT_S]
//
// Types one key into WINDOW (which must have the keyboard focus) through the XTEST
// extension and prints the seconds until the window's title, as the window system
// reports it in a property-change event, contains MARK (or starts with it). This is
// the delay a user sees between the key and the title's mark, without the cost of
// starting a polling program again and again (that cost, tens of milliseconds, hides
// the editors' own difference). Exit status 1 when the mark does not appear in time
// or is already there before the key, 2 on bad arguments.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title_mark.h"

int main(int argc, char **argv) {
  if (argc < 5 || (std::strcmp(argv[3], "--contains") != 0 && std::strcmp(argv[3], "--prefix") != 0)) {
    std::fprintf(stderr, "usage: %s WINDOW KEYSYM (--contains|--prefix) MARK [TIMEOUT_S]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const title_mark::Mark mark{argv[4], std::strcmp(argv[3], "--prefix") == 0};
  const double timeout = argc > 5 ? std::atof(argv[5]) : 30.0;

  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const KeySym keysym = XStringToKeysym(argv[2]);
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (!keycode) {
    std::fprintf(stderr, "no key for \"%s\"\n", argv[2]);
    return 2;
  }
  XSelectInput(display, window, PropertyChangeMask);
  XSync(display, False);
  if (title_mark::marked(display, window, mark)) {
    std::fprintf(stderr, "the title is marked before the key\n");
    return 1;
  }

  const auto start = title_mark::Clock::now();
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  XFlush(display);
  const double seconds = title_mark::wait(display, window, mark, true, start, timeout);
  if (seconds >= 0) {
    std::printf("%.6f\n", seconds);
    XCloseDisplay(display);
    return 0;
  }
  std::fprintf(stderr, "the title was not marked within %.1f s\n", timeout);
  XCloseDisplay(display);
  return 1;
}
