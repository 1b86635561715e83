// A stand-in for the input-method server's X side: it owns the class's "_sowin"
// selection on the test's X server, sends START, DRAW and DONE to the bridge as
// client messages and properties, and reads and decodes the bridge's replies.
// Its wire code is written separately from the bridge's, from the protocol's layout.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One decoded reply of the bridge (an ext-to-server message).
struct AuxReply {
  long l[5] = {};             // the client message's data
  Atom property = None;       // l[4]
  Atom property_type = None;  // type of the property on sowin
  int property_format = 0;
  uint32_t class_atom = 0;
  uint16_t im = 0, ic = 0;
  std::vector<int32_t> integers;
  std::vector<std::string> texts;  // converted from UTF-16 to UTF-8
  bool length_exact = false;       // the property ends right after the last padding
};

class AuxTestPeer {
 public:
  explicit AuxTestPeer(const std::string &classname);
  ~AuxTestPeer();
  AuxTestPeer(const AuxTestPeer &) = delete;
  AuxTestPeer &operator=(const AuxTestPeer &) = delete;

  Display *display() const { return display_; }
  Window sowin() const { return sowin_; }
  Window extwin() const { return extwin_; }
  Atom class_atom() const { return atom_classname_; }
  Atom sx(int i) const { return atom_sx_[i]; }
  Atom xs(int i) const { return atom_xs_[i]; }

  // Destroys the server window and takes the selection with a new one, as a server
  // that restarted would.
  void replace_sowin();

  // Waits until a bridge owns the "_extwin" selection and remembers its window.
  bool wait_for_bridge(int timeout_ms = 5000);

  // A DRAW property: header, integers, texts (UTF-8, sent as UTF-16).
  std::vector<uint8_t> draw_property(uint16_t im, uint16_t ic, const std::vector<int32_t> &ints,
                                     const std::vector<std::string> &texts) const;
  // A START or DONE property with the given class atom.
  std::vector<uint8_t> kind_property(uint16_t type, uint32_t class_atom) const;

  // Writes `bytes` as the next server-to-ext slot on extwin; returns the slot's atom.
  // With format 16 or 32 the bytes go as items of that size (their count must fit).
  Atom put_property(const std::vector<uint8_t> &bytes, int format = 8);
  // Writes `bytes` as the next server-to-ext slot on extwin and sends the DRAW
  // notification for it.
  void send_property(const std::vector<uint8_t> &bytes, uint16_t im = 1, uint16_t ic = 1);
  // Leaves `bytes` in slot `slot` on sowin, to be read by a bridge at start-up.
  void set_pending_property(int slot, const std::vector<uint8_t> &bytes);
  // Sends a client message with free choice of the fields that the bridge checks.
  void send_client_message(Window target, Atom type, long l0, long l1, long l2, long l3, long l4);
  // A well-formed client message of kind START, DRAW or DONE to extwin.
  void send_kind_message(int kind, uint16_t im = 1, uint16_t ic = 1, Atom property = None);

  // Waits for the next reply client message on sowin and decodes its property.
  std::optional<AuxReply> wait_reply(int timeout_ms = 5000);

 private:
  Display *display_ = nullptr;
  Window sowin_ = None;
  Window extwin_ = None;
  Atom atom_classname_ = None, atom_sowin_ = None, atom_extwin_ = None;
  Atom atom_sx_[64] = {}, atom_xs_[64] = {};
  int next_slot_ = 1;
};
