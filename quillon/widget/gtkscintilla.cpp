// The GtkScintilla widget: type registration, the signal table and the translation of
// the component's notifications into signals, and the forwarders that build a record
// or stand in for a message the component no longer has.
#include "gtkscintilla.h"

#include <array>
#include <string>

#include "scintilla_entry.h"
#include "scintilla_lexer.h"
#include "scintilla_marshal.h"

namespace {

// Component messages sent by the hand-written forwarders.
constexpr unsigned int kMsgGetLength = 2006;
constexpr unsigned int kMsgFindText = 2150;
constexpr unsigned int kMsgGetTextRange = 2162;
constexpr unsigned int kMsgSetILexer = 4033;
constexpr unsigned int kMsgPrivateLexerCall = 4013;
constexpr unsigned int kMsgAllocate = 2446;
constexpr unsigned int kMsgStyleSetCheckMonospaced = 2254;
constexpr unsigned int kMsgStyleGetCheckMonospaced = 2255;

// Notification codes that map onto signals.
constexpr unsigned int kFirstCode = 2000;
constexpr unsigned int kLastCode = 2018;

GType gtk_scintilla_type = 0;
GtkFrameClass *parent_class = nullptr;

// Each signal emits the fields of the notification record that its row names.
typedef void (*Emitter)(GtkScintilla *sci, guint signal_id, const SCNotification *n);

struct SignalSpec {
  const char *name;
  unsigned int code;
  glong class_offset;
  GSignalCMarshaller marshaller;
  guint n_params;
  std::array<GType, 8> param_types;
  Emitter emit;
};

gint as_int(Sci_Position p) { return static_cast<gint>(p); }

void emit_none(GtkScintilla *sci, guint id, const SCNotification *) {
  g_signal_emit(sci, id, 0);
}
void emit_position(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, as_int(n->position));
}
void emit_char(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->ch);
}
void emit_key(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->ch, n->modifiers);
}
void emit_modified(GtkScintilla *sci, guint id, const SCNotification *n) {
  // The record's text is not zero-terminated: it is `length` bytes of the inserted or
  // deleted text. Hand the handlers exactly those bytes as a string.
  std::string text;
  if (n->text && n->length > 0)
    text.assign(n->text, static_cast<size_t>(n->length));
  g_signal_emit(sci, id, 0, as_int(n->position), n->modificationType,
                n->text ? text.c_str() : nullptr, as_int(n->length), as_int(n->linesAdded),
                as_int(n->line), n->foldLevelNow, n->foldLevelPrev);
}
void emit_macro_record(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->message, static_cast<gulong>(n->wParam),
                static_cast<glong>(n->lParam));
}
void emit_margin_click(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->modifiers, as_int(n->position), n->margin);
}
void emit_need_shown(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, as_int(n->position), as_int(n->length));
}
void emit_user_list_selection(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->listType, n->text);
}
void emit_text(GtkScintilla *sci, guint id, const SCNotification *n) {
  g_signal_emit(sci, id, 0, n->text);
}

#define SLOT(field) G_STRUCT_OFFSET(GtkScintillaClass, field)
constexpr GType I = G_TYPE_INT;
// A string that lives while the signal is emitted: handed to the handlers as it
// is, not copied first (an insertion's text may be the size of a whole file).
const GType kStaticString = G_TYPE_STRING | G_SIGNAL_TYPE_STATIC_SCOPE;

// The 18 signals, in class-slot order, with the notification code each comes from.
const SignalSpec kSignals[] = {
    {"style_needed", 2000, SLOT(style_needed), g_cclosure_marshal_VOID__INT, 1, {I}, emit_position},
    {"char_added", 2001, SLOT(char_added), g_cclosure_marshal_VOID__INT, 1, {I}, emit_char},
    {"save_point_reached", 2002, SLOT(save_point_reached), g_cclosure_marshal_VOID__VOID, 0, {},
     emit_none},
    {"save_point_left", 2003, SLOT(save_point_left), g_cclosure_marshal_VOID__VOID, 0, {},
     emit_none},
    {"modify_attempt_ro", 2004, SLOT(modify_attempt_ro), g_cclosure_marshal_VOID__VOID, 0, {},
     emit_none},
    {"key", 2005, SLOT(key), scintilla_marshal_VOID__INT_INT, 2, {I, I}, emit_key},
    {"double_click", 2006, SLOT(double_click), g_cclosure_marshal_VOID__VOID, 0, {}, emit_none},
    {"update_ui", 2007, SLOT(update_ui), g_cclosure_marshal_VOID__VOID, 0, {}, emit_none},
    {"modified", 2008, SLOT(modified), scintilla_marshal_VOID__INT_INT_STRING_INT_INT_INT_INT_INT,
     8, {I, I, kStaticString, I, I, I, I, I}, emit_modified},
    {"macro_record", 2009, SLOT(macro_record), scintilla_marshal_VOID__INT_ULONG_LONG, 3,
     {I, G_TYPE_ULONG, G_TYPE_LONG}, emit_macro_record},
    {"margin_click", 2010, SLOT(margin_click), scintilla_marshal_VOID__INT_INT_INT, 3, {I, I, I},
     emit_margin_click},
    {"need_shown", 2011, SLOT(need_shown), scintilla_marshal_VOID__INT_INT, 2, {I, I},
     emit_need_shown},
    {"painted", 2013, SLOT(painted), g_cclosure_marshal_VOID__VOID, 0, {}, emit_none},
    // An int and a string: none of the fixed-list marshallers fits (reading the
    // string as an int would cut the pointer), so GObject's generic one does.
    {"user_list_selection", 2014, SLOT(user_list_selection), g_cclosure_marshal_generic, 2,
     {I, G_TYPE_STRING}, emit_user_list_selection},
    {"uri_dropped", 2015, SLOT(uri_dropped), g_cclosure_marshal_VOID__STRING, 1, {G_TYPE_STRING},
     emit_text},
    {"dwell_start", 2016, SLOT(dwell_start), g_cclosure_marshal_VOID__INT, 1, {I}, emit_position},
    {"dwell_end", 2017, SLOT(dwell_end), g_cclosure_marshal_VOID__INT, 1, {I}, emit_position},
    {"zoom", 2018, SLOT(zoom), g_cclosure_marshal_VOID__VOID, 0, {}, emit_none},
};
#undef SLOT

constexpr size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
static_assert(kSignalCount == 18, "one signal per notification code but 2012");

guint signal_ids[kSignalCount];

// Index into kSignals by code - kFirstCode; -1 where a code has no signal.
std::array<int, kLastCode - kFirstCode + 1> signal_for_code() {
  std::array<int, kLastCode - kFirstCode + 1> table;
  table.fill(-1);
  for (size_t i = 0; i < kSignalCount; ++i) table[kSignals[i].code - kFirstCode] = int(i);
  return table;
}
const std::array<int, kLastCode - kFirstCode + 1> kSignalForCode = signal_for_code();

}  // namespace

static void notify_cb(GtkWidget * /*widget*/, gint /*id*/, SCNotification *notification,
               gpointer user_data) {
  if (!notification || !GTK_IS_SCINTILLA(user_data)) return;
  unsigned int code = notification->nmhdr.code;
  if (code < kFirstCode || code > kLastCode) return;
  int index = kSignalForCode[code - kFirstCode];
  if (index < 0) return;
  kSignals[index].emit(GTK_SCINTILLA(user_data), signal_ids[index], notification);
}

static void gtk_scintilla_destroy(GtkWidget *object) {
  g_return_if_fail(object != NULL);
  g_return_if_fail(GTK_IS_SCINTILLA (object));
  GTK_WIDGET_CLASS(parent_class)->destroy(object);
}

static void gtk_scintilla_class_init(gpointer klass, gpointer /*class_data*/) {
  parent_class = GTK_FRAME_CLASS(g_type_class_peek_parent(klass));
  GTK_WIDGET_CLASS(klass)->destroy = gtk_scintilla_destroy;
  GType type = G_TYPE_FROM_CLASS(klass);
  for (size_t i = 0; i < kSignalCount; ++i) {
    const SignalSpec &s = kSignals[i];
    GType types[8];
    for (guint p = 0; p < s.n_params; ++p) types[p] = s.param_types[p];
    signal_ids[i] = g_signal_newv(s.name, type, G_SIGNAL_RUN_FIRST,
                                  g_signal_type_cclosure_new(type, s.class_offset), nullptr,
                                  nullptr, s.marshaller, G_TYPE_NONE, s.n_params, types);
  }
}

static void gtk_scintilla_init(GTypeInstance *instance, gpointer /*klass*/) {
  GtkScintilla *sci = GTK_SCINTILLA(instance);
  GtkWidget *inner = scintilla_new();
  sci->scintilla = reinterpret_cast<ScintillaObject *>(inner);
  g_signal_connect(inner, "sci-notify", G_CALLBACK(notify_cb), sci);
  gtk_container_add(GTK_CONTAINER(sci), inner);
  g_object_set(inner, "visible", TRUE, NULL);
  gtk_widget_show(inner);
  gtk_widget_show(GTK_WIDGET(sci));
}

GType gtk_scintilla_get_type(void) {
  static gsize registered = 0;
  if (g_once_init_enter(&registered)) {
    static const GTypeInfo info = {
        sizeof(GtkScintillaClass), nullptr, nullptr, gtk_scintilla_class_init, nullptr,
        nullptr, sizeof(GtkScintilla), 0, gtk_scintilla_init, nullptr};
    gtk_scintilla_type =
        g_type_register_static(GTK_TYPE_FRAME, "GtkScintilla", &info, GTypeFlags(0));
    g_once_init_leave(&registered, 1);
  }
  return gtk_scintilla_type;
}

GtkWidget *gtk_scintilla_new(void) {
  return GTK_WIDGET(g_object_new(GTK_TYPE_SCINTILLA, NULL));
}

gint gtk_scintilla_find_text(GtkScintilla *sci, gint flags, const gchar *text, gint start,
                             gint end, gint *text_start, gint *text_end) {
  Sci_TextToFind ft = {};
  ft.chrg.cpMin = start;
  ft.chrg.cpMax = end;
  ft.lpstrText = text;
  sptr_t found = scintilla_send_message(sci->scintilla, kMsgFindText,
                                        static_cast<uptr_t>(flags), reinterpret_cast<sptr_t>(&ft));
  if (text_start) *text_start = static_cast<gint>(ft.chrgText.cpMin);
  if (text_end) *text_end = static_cast<gint>(ft.chrgText.cpMax);
  return static_cast<gint>(found);
}

gchar *gtk_scintilla_get_text_range(GtkScintilla *sci, gint start, gint end, gint *length) {
  // The component copies end - start bytes and a terminator into the buffer. An end
  // of -1 means the end of the document to the component, so the buffer is sized for
  // that; an end before the start would make it write before the buffer, so that
  // range is answered as empty without asking.
  if (end < 0)
    end = static_cast<gint>(scintilla_send_message(sci->scintilla, kMsgGetLength, 0, 0));
  if (end < start) {
    if (length) *length = 0;
    return static_cast<gchar *>(g_malloc0(1));
  }
  gchar *buffer = static_cast<gchar *>(g_malloc0(static_cast<gsize>(end) - start + 3));
  Sci_TextRange tr = {};
  tr.chrg.cpMin = start;
  tr.chrg.cpMax = end;
  tr.lpstrText = buffer;
  sptr_t copied =
      scintilla_send_message(sci->scintilla, kMsgGetTextRange, 0, reinterpret_cast<sptr_t>(&tr));
  if (length) *length = static_cast<gint>(copied);
  return buffer;
}

Scintilla::ILexer5 *gtk_scintilla_create_lexer(gint lexer) {
  // The component no longer selects lexers by number: the lexer library makes the
  // lexer from its name.
  const char *name = LexerNameFromID(lexer);
  return name ? reinterpret_cast<Scintilla::ILexer5 *>(CreateLexer(name)) : nullptr;
}

void gtk_scintilla_set_lexer_object(GtkScintilla *sci, Scintilla::ILexer5 *lexer) {
  scintilla_send_message(sci->scintilla, kMsgSetILexer, 0, reinterpret_cast<sptr_t>(lexer));
}

void *gtk_scintilla_private_lexer_call(GtkScintilla *sci, gint operation, void *pointer) {
  return reinterpret_cast<void *>(scintilla_send_message(sci->scintilla, kMsgPrivateLexerCall,
                                                         static_cast<uptr_t>(operation),
                                                         reinterpret_cast<sptr_t>(pointer)));
}

void gtk_scintilla_set_lexer(GtkScintilla *sci, gint lexer) {
  gtk_scintilla_set_lexer_object(sci, gtk_scintilla_create_lexer(lexer));
}

void gtk_scintilla_allocate(GtkScintilla *sci, gint bytes) {
  scintilla_send_message(sci->scintilla, kMsgAllocate, static_cast<uptr_t>(bytes), 0);
}

void gtk_scintilla_style_set_check_monospaced(GtkScintilla *sci, gint style, gint check) {
  scintilla_send_message(sci->scintilla, kMsgStyleSetCheckMonospaced, static_cast<uptr_t>(style),
                         check ? 1 : 0);
}

gint gtk_scintilla_style_get_check_monospaced(GtkScintilla *sci, gint style) {
  return static_cast<gint>(
      scintilla_send_message(sci->scintilla, kMsgStyleGetCheckMonospaced, static_cast<uptr_t>(style), 0));
}
