// The ext side of the auxiliary-window protocol: the class record, its selections
// and atoms, the handling of the server's messages and the sending of replies.
#pragma once

#include "aux_wire.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The aux class name agreed with the conversion engine.
#define ADDDICT_AUX_CLASS_NAME "org.quillon.renga.AddDictAux"

struct xaux_class_t {
  const char *classname;
  int index;
  Window sowin;
  Window extwin;
  Atom atom_classname;
  Atom atom_sowin;
  Atom atom_extwin;
  Atom atom_sx[XAUX_SLOT_COUNT];
  int atom_sx_idx;
  Atom atom_xs[XAUX_SLOT_COUNT];
  int atom_xs_idx;
};

// The class record of this process.
extern xaux_class_t xaux_class;

// One text of a message, in the locale's multibyte code set.
struct AuxExtString {
  int length;
  std::string text;
};

// The decoded content of one message.
struct AuxExtData {
  int type = 0;  // AUX_EXT_START, AUX_EXT_DRAW, AUX_EXT_DONE
  int im = 0;
  int ic = 0;
  int aux_index = 0;
  const char *aux_name = nullptr;
  int aux_name_length = 0;
  int integer_count = 0;
  std::vector<int> integer_list;
  int string_count = 0;
  std::vector<AuxExtString> string_list;
  Window clientwin = 0;
  XPoint point = {0, 0};
  Window focuswin = 0;
};

// Interns the atoms, takes the extwin selection for `extwin` and reads the properties
// the server left on its window before this process started. False when another
// process owns the class already.
bool xaux_ext_init_classes(Display *display, xaux_class_t *xc, Window extwin);

// Handles a ClientMessage sent to this process; messages that are not for this class
// and window are ignored.
void xaux_ext_process_client_message(Display *display, const XClientMessageEvent *event);

// Reads the property `prop` of `win` (extwin or sowin) and handles the message in it.
// False when the property is absent, does not fit, is for another class, or its
// handler fails.
bool xaux_ext_process_property_update(Display *display, xaux_class_t *xc, Window win, Atom prop);

bool xaux_ext_Start(xaux_class_t *xc, AuxExtData *aux_ext_data);
bool xaux_ext_Draw(xaux_class_t *xc, AuxExtData *aux_ext_data);
bool xaux_ext_Done(xaux_class_t *xc, AuxExtData *aux_ext_data);
// True once DONE has been received (the process is to end).
bool xaux_ext_done_received();

// Encodes and sends one message to the server.
bool xaux_ext_SetValue(Display *display, xaux_class_t *xc, AuxExtData *aux_ext_data);

// Sends lists to the engine with the im and ic of the last DRAW; does nothing before
// the first DRAW.
void renga_aux_adddict_send_engine(int integer_count, const int *integers, int string_count,
                                   const std::string *strings);
