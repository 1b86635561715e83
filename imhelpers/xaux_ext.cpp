// The ext side of the auxiliary-window protocol for the add-word feature: receives
// the server's START, DRAW and DONE messages, starts wordentry for each registration
// request and sends the word the user entered back to the engine.
#include "xaux_ext.h"

#include "dictbridge_paths.h"
#include "iiimp_convert.h"
#include "wordentry_output.h"

#include <X11/Xatom.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <memory>
#include <optional>

xaux_class_t xaux_class = {ADDDICT_AUX_CLASS_NAME, 1, 0, 0, 0, 0, 0, {}, 1, {}, 1};

namespace {

// The class record, im and ic of the last DRAW: where results go.
xaux_class_t *xc_ = nullptr;
int im_ = 0;
int ic_ = 0;

// Where an answer goes: the class record, im and ic of a DRAW.
struct Recipient {
  xaux_class_t *xc = nullptr;
  int im = 0;
  int ic = 0;
};

// A running wordentry: its process, the watch on its standard output, what it has
// printed so far and the input context that asked for it (other DRAWs may come while
// the window is open; the answer still goes to the one that asked). The entry goes
// away once the output has ended and the process has been reaped.
struct WaitProcess {
  Recipient asker;
  GPid pid = 0;
  guint tag = 0;
  int fd = -1;
  std::string output;
  bool output_done = false;
  bool exited = false;
};

std::list<std::unique_ptr<WaitProcess>> wait_process;

// The property buffer kept between sends; it only grows.
std::vector<uint8_t> send_buffer;

Display *bridge_display = nullptr;

// Set by DONE; the main loop may not be running yet when DONE comes from a property
// read at start-up.
bool done_received = false;

void intern_slot_atoms(Display *display, const char *classname, const char *kind, Atom *atoms) {
  for (int i = 0; i < XAUX_SLOT_COUNT; ++i) {
    char name[256];
    std::snprintf(name, sizeof name, "%s%s_%d", classname, kind, i);
    atoms[i] = XInternAtom(display, name, False);
  }
}

// Appends `nitems` items that Xlib delivered as `Item` (short or long) as `Wire`
// values of their protocol size.
template <typename Item, typename Wire>
void pack_items(const unsigned char *data, unsigned long nitems, std::vector<uint8_t> *bytes) {
  const Item *items = reinterpret_cast<const Item *>(data);
  for (unsigned long i = 0; i < nitems; ++i) {
    const Wire v = static_cast<Wire>(items[i]);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&v);
    bytes->insert(bytes->end(), p, p + sizeof v);
  }
}

// Reads a whole property as bytes in the client's native order. Items of format 16
// and 32 arrive from Xlib as shorts and longs; they are packed back to 2 and 4 bytes.
bool read_property(Display *display, Window win, Atom prop, std::vector<uint8_t> *bytes) {
  Atom type = None;
  int format = 0;
  unsigned long nitems = 0, after = 0;
  unsigned char *data = nullptr;
  if (XGetWindowProperty(display, win, prop, 0, 0x1000000, False, AnyPropertyType, &type,
                         &format, &nitems, &after, &data) != Success)
    return false;
  std::unique_ptr<unsigned char, int (*)(void *)> owner(data, XFree);
  if (type == None || !data)
    return false;
  bytes->clear();
  switch (format) {
    case 8:
      bytes->assign(data, data + nitems);
      return true;
    case 16:
      pack_items<short, uint16_t>(data, nitems, bytes);
      return true;
    case 32:
      pack_items<long, uint32_t>(data, nitems, bytes);
      return true;
    default:
      return false;
  }
}

void finish_wait_process(WaitProcess *wp) {
  if (!wp->output_done || !wp->exited)
    return;
  wait_process.remove_if([wp](const std::unique_ptr<WaitProcess> &p) { return p.get() == wp; });
}

// A message record of `type` for class `xc`, named after the class.
AuxExtData aux_data_for(const xaux_class_t *xc, int type, int aux_index) {
  AuxExtData data;
  data.type = type;
  data.aux_index = aux_index;
  data.aux_name = xc->classname;
  data.aux_name_length = static_cast<int>(std::strlen(xc->classname));
  return data;
}

// Sends lists to the engine for `to`; nothing before the first DRAW (im, ic or class
// record still zero).
void send_engine_to(const Recipient &to, int integer_count, const int *integers,
                    int string_count, const std::string *strings) {
  if (!to.xc || to.im == 0 || to.ic == 0 || !bridge_display)
    return;
  AuxExtData data = aux_data_for(to.xc, AUX_EXT_SETVALUE, to.xc->index);
  data.im = to.im;
  data.ic = to.ic;
  data.integer_list.assign(integers, integers + integer_count);
  data.integer_count = integer_count;
  for (int i = 0; i < string_count; ++i)
    data.string_list.push_back({static_cast<int>(strings[i].size()), strings[i]});
  data.string_count = string_count;
  xaux_ext_SetValue(bridge_display, to.xc, &data);
}

// The answer of one wordentry: sent to the input context that asked when it is
// complete.
void send_wordentry_result(const WaitProcess &wp) {
  if (wp.output.empty())
    return;
  std::optional<WordEntryResult> r = renga_aux_parse_wordentry_output(wp.output);
  if (!r)
    return;
  const int integers[2] = {AUX_ADDDICT_WORD, r->type};
  const std::string strings[2] = {r->word, r->annotation};
  send_engine_to(wp.asker, 2, integers, 2, strings);
}

// Watch on a wordentry's standard output: collects it, and at its end sends the
// answer and closes the pipe.
gboolean input_func(GIOChannel *, GIOCondition, gpointer data) {
  WaitProcess *wp = static_cast<WaitProcess *>(data);
  char chunk[4096];
  const ssize_t n = read(wp->fd, chunk, sizeof chunk);
  if (n > 0) {
    wp->output.append(chunk, static_cast<size_t>(n));
    return G_SOURCE_CONTINUE;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return G_SOURCE_CONTINUE;
  close(wp->fd);
  wp->fd = -1;
  wp->tag = 0;
  wp->output_done = true;
  send_wordentry_result(*wp);
  finish_wait_process(wp);
  return G_SOURCE_REMOVE;
}

void child_exited(GPid pid, gint, gpointer data) {
  WaitProcess *wp = static_cast<WaitProcess *>(data);
  g_spawn_close_pid(pid);
  wp->exited = true;
  finish_wait_process(wp);
}

// Starts wordentry with the reading as its only argument, straight from an argument
// vector: no shell sees the reading. Its answer goes to `asker`.
void start_wordentry(const std::string &reading, const Recipient &asker) {
  const std::string program = dictbridge_wordentry_dir() + "/wordentry";
  char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(reading.c_str()),
                  nullptr};
  auto wp = std::make_unique<WaitProcess>();
  wp->asker = asker;
  GError *error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, argv, nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                                nullptr, &wp->pid, nullptr, &wp->fd, nullptr, &error)) {
    std::printf("ERROR: %s\n", error->message);
    std::fflush(stdout);
    g_error_free(error);
    return;
  }
  GIOChannel *channel = g_io_channel_unix_new(wp->fd);
  wp->tag = g_io_add_watch(channel, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                           input_func, wp.get());
  g_io_channel_unref(channel);
  g_child_watch_add(wp->pid, child_exited, wp.get());
  wait_process.push_back(std::move(wp));
}

}  // namespace

bool xaux_ext_init_classes(Display *display, xaux_class_t *xc, Window extwin) {
  bridge_display = display;
  const std::string name = xc->classname;
  xc->atom_classname = XInternAtom(display, name.c_str(), False);
  xc->atom_sowin = XInternAtom(display, (name + "_sowin").c_str(), False);
  xc->atom_extwin = XInternAtom(display, (name + "_extwin").c_str(), False);
  intern_slot_atoms(display, xc->classname, "_sx", xc->atom_sx);
  intern_slot_atoms(display, xc->classname, "_xs", xc->atom_xs);
  xc->atom_sx_idx = 1;
  xc->atom_xs_idx = 1;
  xc->sowin = 0;
  xc->extwin = extwin;

  if (XGetSelectionOwner(display, xc->atom_extwin) != None) {
    std::fprintf(stderr, "%s: %s already exists.[%s](1)\n", "xaux_ext", "xaux_ext",
                 xc->classname);
    return false;
  }
  XSetSelectionOwner(display, xc->atom_extwin, xc->extwin, CurrentTime);
  if (XGetSelectionOwner(display, xc->atom_extwin) != xc->extwin) {
    std::fprintf(stderr, "%s: %s already exists.[%s](2)\n", "xaux_ext", "xaux_ext",
                 xc->classname);
    xc->extwin = 0;
    return false;
  }

  xc->sowin = XGetSelectionOwner(display, xc->atom_sowin);
  if (xc->sowin == None)
    return true;
  for (int i = xc->atom_sx_idx; i < XAUX_SLOT_COUNT; ++i)
    if (!xaux_ext_process_property_update(display, xc, xc->sowin, xc->atom_sx[i]))
      break;
  return true;
}

void xaux_ext_process_client_message(Display *display, const XClientMessageEvent *event) {
  xaux_class_t *xc = &xaux_class;
  XauxClientMessageFilter filter;
  filter.extwin = xc->extwin;
  filter.atom_classname = xc->atom_classname;
  filter.atom_sx0 = xc->atom_sx[0];
  XauxClientRequest req;
  if (!xaux_ext_parse_client_message(filter, event->window, event->message_type, event->format,
                                     event->data.l, &req))
    return;

  AuxExtData data = aux_data_for(xc, req.kind, static_cast<int>(req.aux_index));
  data.im = req.im;
  data.ic = req.ic;
  switch (req.kind) {
    case AUX_EXT_START:
      std::fprintf(stderr, "[%s] received START via ClientMessage\n", xc->classname);
      xaux_ext_Start(xc, &data);
      break;
    case AUX_EXT_DRAW:
      std::fprintf(stderr, "[%s] notified DRAW via ClientMessage\n", xc->classname);
      xaux_ext_process_property_update(display, xc, xc->extwin, req.property);
      break;
    case AUX_EXT_DONE:
      std::fprintf(stderr, "[%s] received DONE via ClientMessage\n", xc->classname);
      xaux_ext_Done(xc, &data);
      break;
    default:
      break;
  }
}

bool xaux_ext_process_property_update(Display *display, xaux_class_t *xc, Window win, Atom prop) {
  if (win != xc->extwin && win != xc->sowin)
    return false;
  std::vector<uint8_t> bytes;
  if (!read_property(display, win, prop, &bytes))
    return false;

  XauxServerProperty p;
  std::string error;
  if (!xaux_ext_decode_property(bytes.data(), bytes.size(), &p, &error)) {
    std::fprintf(stderr, "[%s] ignored a property that does not fit: %s\n", xc->classname,
                 error.c_str());
    return false;
  }

  if (p.is_start() || p.is_done()) {
    if (p.class_atom != xc->atom_classname)
      return false;
    AuxExtData data = aux_data_for(xc, p.type, xc->index);
    if (p.is_start()) {
      std::fprintf(stderr, "[%s] received START via property\n", xc->classname);
      return xaux_ext_Start(xc, &data);
    }
    std::fprintf(stderr, "[%s] received DONE via property\n", xc->classname);
    return xaux_ext_Done(xc, &data);
  }

  AuxExtData data = aux_data_for(xc, AUX_EXT_DRAW, xc->index);
  data.im = p.im;
  data.ic = p.ic;
  data.clientwin = p.client_window;
  data.focuswin = p.focus_window;
  data.point.x = p.x;
  data.point.y = p.y;
  data.integer_list.assign(p.integers.begin(), p.integers.end());
  data.integer_count = static_cast<int>(data.integer_list.size());
  for (const std::string &utf16 : p.utf16_texts) {
    AuxExtString s;
    s.text = iiimp_from_utf16(utf16);
    s.length = static_cast<int>(s.text.size());
    data.string_list.push_back(std::move(s));
  }
  data.string_count = static_cast<int>(data.string_list.size());
  std::fprintf(stderr, "[%s] received DRAW via property\n", xc->classname);
  return xaux_ext_Draw(xc, &data);
}

bool xaux_ext_Start(xaux_class_t *, AuxExtData *) { return true; }

bool xaux_ext_Draw(xaux_class_t *xc, AuxExtData *aux_ext_data) {
  xc_ = xc;
  im_ = aux_ext_data->im;
  ic_ = aux_ext_data->ic;
  for (size_t i = 0; i < aux_ext_data->integer_list.size(); ++i) {
    switch (aux_ext_data->integer_list[i]) {
      case AUX_ADDDICT_WORD:
        if (i < aux_ext_data->string_list.size())
          start_wordentry(aux_ext_data->string_list[i].text, {xc, im_, ic_});
        break;
      case AUX_ADDDICT_PROBE: {
        const int reply = AUX_ADDDICT_PROBE_REPLY;
        renga_aux_adddict_send_engine(1, &reply, 0, nullptr);
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool xaux_ext_Done(xaux_class_t *, AuxExtData *) {
  done_received = true;
  if (gtk_main_level() > 0)
    gtk_main_quit();
  return true;
}

bool xaux_ext_done_received() { return done_received; }

bool xaux_ext_SetValue(Display *display, xaux_class_t *xc, AuxExtData *aux_ext_data) {
  std::vector<std::string> utf16;
  utf16.reserve(aux_ext_data->string_list.size());
  for (const AuxExtString &s : aux_ext_data->string_list)
    utf16.push_back(iiimp_to_utf16(s.text));
  std::vector<int32_t> integers(aux_ext_data->integer_list.begin(),
                                aux_ext_data->integer_list.end());
  const bool encoded =
      xaux_ext_encode_property(send_buffer, static_cast<uint32_t>(xc->atom_classname),
                               static_cast<uint16_t>(aux_ext_data->im),
                               static_cast<uint16_t>(aux_ext_data->ic), integers, utf16);

  std::fprintf(stderr, "ext_SetValue[%s] im:0x%x ic:0x%x in=%d sn=%d\n", xc->classname,
               aux_ext_data->im, aux_ext_data->ic, static_cast<int>(integers.size()),
               static_cast<int>(utf16.size()));
  if (integers.empty() && utf16.empty())
    return true;
  if (!encoded) {
    std::fprintf(stderr, "[%s] message too long to send\n", xc->classname);
    return false;
  }

  if (xc->sowin == None)
    xc->sowin = XGetSelectionOwner(display, xc->atom_sowin);
  if (xc->sowin == None)
    return false;

  const Atom prop = xc->atom_xs[xc->atom_xs_idx];
  XChangeProperty(display, xc->sowin, prop, XA_STRING, 8, PropModeReplace, send_buffer.data(),
                  static_cast<int>(send_buffer.size()));

  XEvent event;
  std::memset(&event, 0, sizeof event);
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = xc->sowin;
  event.xclient.message_type = xc->atom_xs[0];
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(xc->atom_classname);
  event.xclient.data.l[1] = xaux_ext_pack_imic(static_cast<uint16_t>(aux_ext_data->im),
                                               static_cast<uint16_t>(aux_ext_data->ic));
  event.xclient.data.l[2] = xc->index;
  event.xclient.data.l[3] = AUX_EXT_SETVALUE;
  event.xclient.data.l[4] = static_cast<long>(prop);
  XSendEvent(display, xc->sowin, True, NoEventMask, &event);
  XFlush(display);

  xc->atom_xs_idx = xc->atom_xs_idx >= XAUX_SLOT_COUNT - 1 ? 1 : xc->atom_xs_idx + 1;
  return true;
}

void renga_aux_adddict_send_engine(int integer_count, const int *integers, int string_count,
                                   const std::string *strings) {
  send_engine_to({xc_, im_, ic_}, integer_count, integers, string_count, strings);
}
