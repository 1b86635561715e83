// key-delays WINDOW SECONDS (--contains|--prefix) MARK [INTERVAL_MS]
//
// Types a key into WINDOW (which must have the keyboard focus) through the XTEST
// extension, waits until the window's title shows MARK (the editor's mark of a changed
// text), types Ctrl+Z and waits until the mark is gone; again every INTERVAL_MS
// (default 50) for SECONDS. Prints one line per key and undo: the time since the first
// key and each delay in milliseconds ("-" when the title did not change within 3 s),
// then the number of keys, how many waited more than 10 ms and the longest wait. It
// shows where in the first seconds after a file is opened the window stops answering,
// and for how long: the moments a single key (title-after-key) may or may not hit.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "title_mark.h"

namespace {

using title_mark::Clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Milliseconds until the title's mark is (or is no longer) there; negative after 3 s.
double wait_for_mark(Display *display, Window window, const title_mark::Mark &mark, bool wanted) {
  const double seconds = title_mark::wait(display, window, mark, wanted, Clock::now(), 3.0);
  return seconds < 0 ? -1.0 : seconds * 1000.0;
}

void press(Display *display, KeyCode modifier, KeyCode key) {
  if (modifier) XTestFakeKeyEvent(display, modifier, True, CurrentTime);
  XTestFakeKeyEvent(display, key, True, CurrentTime);
  XTestFakeKeyEvent(display, key, False, CurrentTime);
  if (modifier) XTestFakeKeyEvent(display, modifier, False, CurrentTime);
  XFlush(display);
}

void print_delay(double ms) {
  if (ms < 0)
    std::printf("      -");
  else
    std::printf(" %6.1f", ms);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5 || (std::strcmp(argv[3], "--contains") != 0 && std::strcmp(argv[3], "--prefix") != 0)) {
    std::fprintf(stderr, "usage: %s WINDOW SECONDS (--contains|--prefix) MARK [INTERVAL_MS]\n", argv[0]);
    return 2;
  }
  Display *display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  const Window window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
  const title_mark::Mark mark{argv[4], std::strcmp(argv[3], "--prefix") == 0};
  const double duration = std::atof(argv[2]);
  const int interval_ms = argc > 5 ? std::atoi(argv[5]) : 50;
  XSelectInput(display, window, PropertyChangeMask);
  const KeyCode key = XKeysymToKeycode(display, XK_k);
  const KeyCode undo = XKeysymToKeycode(display, XK_z);
  const KeyCode control = XKeysymToKeycode(display, XK_Control_L);

  int keys = 0, slow = 0;
  double longest = 0;
  std::printf("#    at_s  key_ms undo_ms\n");
  const auto start = Clock::now();
  while (seconds_since(start) < duration) {
    std::printf("%9.3f", seconds_since(start));
    press(display, 0, key);
    const double key_ms = wait_for_mark(display, window, mark, true);
    press(display, control, undo);
    const double undo_ms = wait_for_mark(display, window, mark, false);
    print_delay(key_ms);
    print_delay(undo_ms);
    std::printf("\n");
    for (double ms : {key_ms, undo_ms}) {
      ++keys;
      const double waited = ms < 0 ? 3000.0 : ms;
      if (waited > 10.0) ++slow;
      longest = std::max(longest, waited);
    }
    usleep(static_cast<useconds_t>(interval_ms) * 1000);
  }
  std::printf("# %d keys, %d waited more than 10 ms, longest %.1f ms\n", keys, slow, longest);
  XCloseDisplay(display);
  return 0;
}
