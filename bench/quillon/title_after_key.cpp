// title-after-key WINDOW KEYSYM (--contains|--prefix) MARK [TIMEOUT_S]
//
// Types one key into WINDOW (which must have the keyboard focus) through the XTEST
// extension and prints the seconds until the window's title, as the window system
// reports it in a property-change event, contains MARK (or starts with it). This is
// the delay a user sees between the key and the title's mark, without the cost of
// starting a polling program again and again (that cost, tens of milliseconds, hides
// the editors' own difference). Exit status 1 when the mark does not appear in time
// or is already there before the key, 2 on bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string window_title(Display *display, Window window) {
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char *data = nullptr;
  std::string title;
  if (XGetWindowProperty(display, window, net_name, 0, 4096, False, utf8, &type, &format,
                         &items, &after, &data) == Success &&
      data && type == utf8) {
    title.assign(reinterpret_cast<char *>(data), items);
  } else {
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
      title = name;
      XFree(name);
    }
  }
  if (data) XFree(data);
  return title;
}

bool marked(const std::string &title, const std::string &mark, bool prefix) {
  return prefix ? title.compare(0, mark.size(), mark) == 0
                : title.find(mark) != std::string::npos;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5 || (std::strcmp(argv[3], "--contains") != 0 && std::strcmp(argv[3], "--prefix") != 0)) {
    std::fprintf(stderr, "usage: %s WINDOW KEYSYM (--contains|--prefix) MARK [TIMEOUT_S]\n", argv[0]);
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const bool prefix = std::strcmp(argv[3], "--prefix") == 0;
  const std::string mark = argv[4];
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
  if (marked(window_title(display, window), mark, prefix)) {
    std::fprintf(stderr, "the title is marked before the key\n");
    return 1;
  }

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  XTestFakeKeyEvent(display, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display, keycode, False, CurrentTime);
  XFlush(display);

  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const auto deadline = start + std::chrono::duration<double>(timeout);
  while (clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != PropertyNotify || event.xproperty.window != window) continue;
      if (event.xproperty.atom != net_name && event.xproperty.atom != XA_WM_NAME) continue;
      const auto seen = clock::now();
      if (marked(window_title(display, window), mark, prefix)) {
        std::printf("%.6f\n", std::chrono::duration<double>(seen - start).count());
        XCloseDisplay(display);
        return 0;
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now());
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::max<long long>(1, left.count())));
  }
  std::fprintf(stderr, "the title was not marked within %.1f s\n", timeout);
  XCloseDisplay(display);
  return 1;
}
