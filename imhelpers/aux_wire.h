// Wire format of the auxiliary-window protocol between the input-method server and
// dictbridge: the server-to-ext property, the ext-to-server property and the client
// messages that announce them. No display logic: the X layer hands raw bytes and
// event fields in and gets decoded records out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Message types of the aux protocol (the server-to-ext property's type field and
// l[3] of the client messages).
enum {
  AUX_EXT_START = 1,
  AUX_EXT_DRAW = 2,
  AUX_EXT_DONE = 3,
  AUX_EXT_SETVALUE = 4,
};

// Message kinds carried in the integer lists, agreed with the conversion engine.
constexpr int32_t AUX_ADDDICT_WORD = 3003;
constexpr int32_t AUX_ADDDICT_PROBE = 4002;
constexpr int32_t AUX_ADDDICT_PROBE_REPLY = 4003;

// Number of property slots per direction; slot 0 names the client-message type.
constexpr int XAUX_SLOT_COUNT = 64;

// Size of the fixed header of a server-to-ext property, before the integers.
constexpr size_t XAUX_SX_HEADER_SIZE = 32;
// Bytes a START or DONE property needs: the class atom and the type.
constexpr size_t XAUX_SX_KIND_SIZE = 6;

// A decoded server-to-ext property. Texts are kept as the raw UTF-16 bytes of the
// property (native byte order); the caller converts them to the locale's code set.
struct XauxServerProperty {
  uint32_t class_atom = 0;
  uint16_t type = 0;  // AUX_EXT_START, AUX_EXT_DONE, anything else is a DRAW
  uint16_t im = 0;
  uint16_t ic = 0;
  uint32_t client_window = 0;
  uint32_t focus_window = 0;
  int16_t x = 0;
  int16_t y = 0;
  std::vector<int32_t> integers;
  std::vector<std::string> utf16_texts;

  bool is_start() const { return type == AUX_EXT_START; }
  bool is_done() const { return type == AUX_EXT_DONE; }
};

// Decodes a server-to-ext property of `len` bytes. START and DONE need only the
// class atom and type; everything else is a DRAW and needs the whole header, and
// every count and text length is checked against `len`. Returns false and sets
// *error when the property does not fit.
bool xaux_ext_decode_property(const uint8_t *data, size_t len, XauxServerProperty *out,
                              std::string *error);

// Padding after a text of `len` bytes so that its 2-byte length, the text and the
// padding end on a multiple of 4.
inline size_t xaux_ext_text_padding(size_t len) { return (4 - (len + 2) % 4) % 4; }

// Builds the ext-to-server property into `buf` (its capacity is kept between calls,
// so a long-lived buffer only grows). `utf16_texts` are UTF-16 bytes in native order.
// Returns false, leaving `buf` empty, when a count or a text length does not fit its
// 16-bit field.
bool xaux_ext_encode_property(std::vector<uint8_t> &buf, uint32_t class_atom, uint16_t im,
                              uint16_t ic, const std::vector<int32_t> &integers,
                              const std::vector<std::string> &utf16_texts);

// The atoms and window a client message must match to be taken.
struct XauxClientMessageFilter {
  unsigned long extwin = 0;
  unsigned long atom_classname = 0;
  unsigned long atom_sx0 = 0;  // message type of server-to-ext messages
};

// A server-to-ext client message that passed the filter.
struct XauxClientRequest {
  int kind = 0;  // l[3]: 1 START, 2 DRAW, 3 DONE (other values are passed on and ignored)
  uint16_t im = 0;
  uint16_t ic = 0;
  long aux_index = 0;
  unsigned long property = 0;  // l[4]: for DRAW the property to read from extwin
};

// Takes a ClientMessage's window, type, format and five longs. Returns true and fills
// *out only for a message of type atom_sx[0], format 32, sent to extwin and carrying
// the class atom in l[0].
bool xaux_ext_parse_client_message(const XauxClientMessageFilter &filter, unsigned long window,
                                   unsigned long message_type, int format, const long l[5],
                                   XauxClientRequest *out);

// Packs im and ic into l[1] of a client message.
inline long xaux_ext_pack_imic(uint16_t im, uint16_t ic) {
  return static_cast<long>((static_cast<uint32_t>(im) << 16) | ic);
}
