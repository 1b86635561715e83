// The test's server side of the aux protocol.
#include "aux_test_peer.h"

#include <X11/Xatom.h>
#include <glib.h>
#include <poll.h>

#include <cstring>
#include <stdexcept>

namespace {

// Plays the server on an X connection of its own. The constructor interns the atoms and takes the
// "_sowin" selection; wait_for_bridge must then find the bridge's window before anything can be
// put on it or sent to it. A send writes a property first and announces it with a client message,
// and wait_reply picks the answer out of the event queue and decodes the property it names.
// Numbers are copied in and out with memcpy, so they have the host's byte order and need no
// alignment.
template <typename T>
void put(std::vector<uint8_t> &b, T v) {
  uint8_t bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  b.insert(b.end(), bytes, bytes + sizeof v);
}

// Reads one value at `pos` and moves past it. The first comparison keeps the unsigned subtraction
// from wrapping; on failure neither `pos` nor `*v` changes.
template <typename T>
bool take(const std::vector<uint8_t> &b, size_t &pos, T *v) {
  if (pos > b.size() || b.size() - pos < sizeof *v)
    return false;
  std::memcpy(v, b.data() + pos, sizeof *v);
  pos += sizeof *v;
  return true;
}

// The two-byte length field counts towards the alignment: a text of 3 bytes gives 5 mod 4 = 1 and
// so 3 padding bytes, one of 6 gives 8 mod 4 = 0 and none.
size_t pad(size_t len) {
  const size_t r = (len + 2) % 4;
  return r == 0 ? 0 : 4 - r;
}

// The bytes as `Wire`-sized values, widened to the `Item` type Xlib takes.
template <typename Wire, typename Item>
std::vector<Item> unpack_items(const std::vector<uint8_t> &bytes) {
  std::vector<Item> items;
  // Trailing bytes that do not fill an item are dropped: 10 bytes read as uint32_t give two items.
  for (size_t i = 0; i + sizeof(Wire) <= bytes.size(); i += sizeof(Wire)) {
    Wire v;
    std::memcpy(&v, bytes.data() + i, sizeof v);
    items.push_back(static_cast<Item>(v));
  }
  return items;
}

gint64 deadline_after(int timeout_ms) { return g_get_monotonic_time() + timeout_ms * 1000LL; }

// Waits up to the deadline for events on the connection.
bool wait_events(Display *d, gint64 deadline) {
  XFlush(d);
  // Events that Xlib has already read into its own queue no longer show on the socket, so poll
  // alone would miss them.
  if (XPending(d))
    return true;
  const gint64 left_us = deadline - g_get_monotonic_time();
  if (left_us <= 0)
    return false;
  pollfd p = {ConnectionNumber(d), POLLIN, 0};
  // The division rounds down, so with 400 us left the timeout would be 0 and poll would return at
  // once; the added millisecond makes it wait.
  poll(&p, 1, static_cast<int>(left_us / 1000) + 1);
  return XPending(d) > 0;
}

}  // namespace

AuxTestPeer::AuxTestPeer(const std::string &classname) {
  display_ = XOpenDisplay(nullptr);
  if (!display_)
    throw std::runtime_error("cannot open the X display");
  // False creates an atom that does not exist yet, so it does not matter which side names it
  // first.
  atom_classname_ = XInternAtom(display_, classname.c_str(), False);
  atom_sowin_ = XInternAtom(display_, (classname + "_sowin").c_str(), False);
  atom_extwin_ = XInternAtom(display_, (classname + "_extwin").c_str(), False);
  // Entry 0 of each array is the type of the notifying client message; the properties sent from
  // here use entries 1 to 63.
  for (int i = 0; i < 64; ++i) {
    atom_sx_[i] = XInternAtom(display_, (classname + "_sx_" + std::to_string(i)).c_str(), False);
    atom_xs_[i] = XInternAtom(display_, (classname + "_xs_" + std::to_string(i)).c_str(), False);
  }
  sowin_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display_, atom_sowin_, sowin_, CurrentTime);
  // Waits until the X server has handled the requests, so the selection is already owned when the
  // constructor returns.
  XSync(display_, False);
}

AuxTestPeer::~AuxTestPeer() {
  XDestroyWindow(display_, sowin_);
  XCloseDisplay(display_);
}

// The bridge window and the next slot are kept, so later sends go on to the same window with the
// slot numbers continuing.
void AuxTestPeer::replace_sowin() {
  XDestroyWindow(display_, sowin_);
  sowin_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(display_, atom_sowin_, sowin_, CurrentTime);
  XSync(display_, False);
}

// Asks for the selection's owner every 5 ms. After a timeout extwin_ is None, even if an earlier
// call had found a window.
bool AuxTestPeer::wait_for_bridge(int timeout_ms) {
  const gint64 deadline = deadline_after(timeout_ms);
  while (g_get_monotonic_time() < deadline) {
    extwin_ = XGetSelectionOwner(display_, atom_extwin_);
    if (extwin_ != None)
      return true;
    g_usleep(5000);
  }
  return false;
}

// The fixed part is 32 bytes with both counts at its end. Each integer adds 4 bytes, and each text
// adds its length field, its UTF-16 bytes and its padding.
std::vector<uint8_t> AuxTestPeer::draw_property(uint16_t im, uint16_t ic,
                                                const std::vector<int32_t> &ints,
                                                const std::vector<std::string> &texts) const {
  std::vector<uint8_t> b;
  put<uint32_t>(b, static_cast<uint32_t>(atom_classname_));
  put<uint16_t>(b, 2);
  put<uint16_t>(b, 0);
  put<uint16_t>(b, im);
  put<uint16_t>(b, ic);
  put<uint32_t>(b, 0);
  put<uint32_t>(b, 0);  // client window
  put<uint32_t>(b, 0);  // focus window
  put<int16_t>(b, 0);
  put<int16_t>(b, 0);
  put<uint16_t>(b, static_cast<uint16_t>(ints.size()));
  put<uint16_t>(b, static_cast<uint16_t>(texts.size()));
  for (int32_t v : ints)
    put<int32_t>(b, v);
  for (const std::string &t : texts) {
    glong units = 0;
    gunichar2 *u = g_utf8_to_utf16(t.c_str(), -1, nullptr, &units, nullptr);
    // The length field counts bytes, not UTF-16 units: "word" has 4 units, so 8 is written and
    // pad(8) adds 2 bytes.
    const size_t len = static_cast<size_t>(units) * 2;
    put<uint16_t>(b, static_cast<uint16_t>(len));
    const uint8_t *p = reinterpret_cast<const uint8_t *>(u);
    b.insert(b.end(), p, p + len);
    b.insert(b.end(), pad(len), 0);
    g_free(u);
  }
  return b;
}

std::vector<uint8_t> AuxTestPeer::kind_property(uint16_t type, uint32_t class_atom) const {
  std::vector<uint8_t> b;
  put<uint32_t>(b, class_atom);
  put<uint16_t>(b, type);
  b.insert(b.end(), 26, 0);  // the rest of the header, all zero
  return b;
}

Atom AuxTestPeer::put_property(const std::vector<uint8_t> &bytes, int format) {
  const Atom prop = atom_sx_[next_slot_];
  // After 63 the slots start again at 1, because entry 0 names the message type. A slot is
  // therefore overwritten 63 writes later.
  next_slot_ = next_slot_ >= 63 ? 1 : next_slot_ + 1;
  // Xlib takes items of format 16 as shorts and of format 32 as longs.
  std::vector<short> shorts;
  // Both vectors live outside the branches because `items` may point into them until
  // XChangeProperty has run.
  std::vector<long> longs;
  const unsigned char *items = bytes.data();
  int nitems = static_cast<int>(bytes.size());
  if (format == 16) {
    shorts = unpack_items<uint16_t, short>(bytes);
    items = reinterpret_cast<const unsigned char *>(shorts.data());
    nitems = static_cast<int>(shorts.size());
  } else if (format == 32) {
    longs = unpack_items<uint32_t, long>(bytes);
    items = reinterpret_cast<const unsigned char *>(longs.data());
    nitems = static_cast<int>(longs.size());
  }
  XChangeProperty(display_, extwin_, prop, XA_STRING, format, PropModeReplace, items, nitems);
  return prop;
}

void AuxTestPeer::send_property(const std::vector<uint8_t> &bytes, uint16_t im, uint16_t ic) {
  // The property is written while the argument is evaluated, so its request precedes the message
  // on the same connection and the bytes are in place when the bridge is told of them.
  send_kind_message(2, im, ic, put_property(bytes));
}

// Sends no notification and leaves next_slot_ alone; the caller picks the slot.
void AuxTestPeer::set_pending_property(int slot, const std::vector<uint8_t> &bytes) {
  XChangeProperty(display_, sowin_, atom_sx_[slot], XA_STRING, 8, PropModeReplace, bytes.data(),
                  static_cast<int>(bytes.size()));
  XSync(display_, False);
}

void AuxTestPeer::send_client_message(Window target, Atom type, long l0, long l1, long l2,
                                      long l3, long l4) {
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = target;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  const long l[5] = {l0, l1, l2, l3, l4};
  std::memcpy(ev.xclient.data.l, l, sizeof l);
  // With an empty event mask the X server delivers the event to the client that created the target
  // window.
  XSendEvent(display_, target, True, NoEventMask, &ev);
  XFlush(display_);
}

// im fills the upper 16 bits and ic the lower: im 1 and ic 2 give 0x00010002. Widening im to
// unsigned first keeps the shift defined when its top bit is set.
void AuxTestPeer::send_kind_message(int kind, uint16_t im, uint16_t ic, Atom property) {
  send_client_message(extwin_, atom_sx_[0], static_cast<long>(atom_classname_),
                      static_cast<long>((static_cast<uint32_t>(im) << 16) | ic), 1, kind,
                      static_cast<long>(property));
}

// Gives nullopt when no reply arrives. A reply whose property is absent or cut short is still
// returned, with the fields read so far and length_exact false.
std::optional<AuxReply> AuxTestPeer::wait_reply(int timeout_ms) {
  const gint64 deadline = deadline_after(timeout_ms);
  while (wait_events(display_, deadline)) {
    XEvent ev;
    XNextEvent(display_, &ev);
    // Other events are discarded, and the deadline, fixed above, is not extended for them.
    if (ev.type != ClientMessage || ev.xclient.window != sowin_ ||
        ev.xclient.message_type != atom_xs_[0])
      continue;
    AuxReply r;
    std::memcpy(r.l, ev.xclient.data.l, sizeof r.l);
    r.property = static_cast<Atom>(r.l[4]);

    unsigned char *data = nullptr;
    unsigned long nitems = 0, after = 0;
    if (XGetWindowProperty(display_, sowin_, r.property, 0, 1 << 20, False, AnyPropertyType,
                           &r.property_type, &r.property_format, &nitems, &after,
                           &data) != Success || !data)
      return r;
    // A format other than 8 leaves `b` empty, so the first take fails and the caller gets the
    // reply with its type and format to look at.
    std::vector<uint8_t> b(data, data + (r.property_format == 8 ? nitems : 0));
    XFree(data);

    size_t pos = 0;
    uint16_t n = 0, m = 0;
    if (!take(b, pos, &r.class_atom) || !take(b, pos, &r.im) || !take(b, pos, &r.ic) ||
        !take(b, pos, &n) || !take(b, pos, &m))
      return r;
    for (int i = 0; i < n; ++i) {
      int32_t v;
      if (!take(b, pos, &v))
        return r;
      r.integers.push_back(v);
    }
    for (int i = 0; i < m; ++i) {
      uint16_t len;
      // A successful take leaves `pos` within `b`, so the subtraction cannot wrap. The padding is
      // required after the last text too.
      if (!take(b, pos, &len) || b.size() - pos < len + pad(len))
        return r;
      // The 12 header bytes, the 4-byte integers and the padded texts keep `pos` even here, as
      // 16-bit units need.
      gchar *utf8 = g_utf16_to_utf8(reinterpret_cast<const gunichar2 *>(b.data() + pos),
                                    len / 2, nullptr, nullptr, nullptr);
      r.texts.push_back(utf8 ? utf8 : "(not UTF-16)");
      g_free(utf8);
      pos += len + pad(len);
    }
    r.length_exact = pos == b.size();
    return r;
  }
  return std::nullopt;
}
