// The editor's window title as the window system holds it, and waiting for its mark
// of a changed text (quillon's "(amended)", Geany's leading "*"): shared by the key
// timers title-after-key and key-delays.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>

namespace title_mark {

using Clock = std::chrono::steady_clock;

// The mark to look for, and whether it begins the title or may stand anywhere in it.
struct Mark {
  std::string text;
  bool prefix;
};

inline std::string window_title(Display *display, Window window) {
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

inline bool marked(Display *display, Window window, const Mark &mark) {
  const std::string title = window_title(display, window);
  return mark.prefix ? title.compare(0, mark.text.size(), mark.text) == 0
                     : title.find(mark.text) != std::string::npos;
}

// Seconds from `start` until the window system reports a change of the window's
// title after which the mark is there (`wanted`) or gone; negative after `timeout`
// seconds. The window must have been selected for PropertyChangeMask.
inline double wait(Display *display, Window window, const Mark &mark, bool wanted,
                   Clock::time_point start, double timeout) {
  const Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  const auto deadline = start + std::chrono::duration<double>(timeout);
  while (Clock::now() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != PropertyNotify || event.xproperty.window != window) continue;
      if (event.xproperty.atom != net_name && event.xproperty.atom != XA_WM_NAME) continue;
      const auto seen = Clock::now();
      if (marked(display, window, mark) == wanted)
        return std::chrono::duration<double>(seen - start).count();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(std::max<long long>(1, left.count())));
  }
  return -1.0;
}

}  // namespace title_mark
