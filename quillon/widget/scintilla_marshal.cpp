// Marshallers for the GtkScintilla signals with two or more arguments. Each checks
// the number of parameter values (the instance plus the arguments), then calls the
// handler with the instance and the user data in the order the connection asks for:
// instance first normally, user data first for swapped connections.
#include "scintilla_marshal.h"

namespace {

// The two pointers a C handler receives around its arguments.
struct Ends {
  // Passed before the signal's arguments. It holds the instance for a normal connection and the
  // user data for a swapped one, and last holds the other of the two.
  gpointer first;
  gpointer last;
  GCallback callback;
};

// Reads param_values[0] as the instance, so callers must check the parameter count first. The
// closure must be a GCClosure, because the cast to reach its callback is unchecked. The pointers
// are borrowed: no reference is taken.
Ends handler_ends(GClosure *closure, const GValue *param_values, gpointer marshal_data) {
  GCClosure *cc = reinterpret_cast<GCClosure *>(closure);
  gpointer instance = g_value_peek_pointer(param_values);
  Ends ends;
  // With g_signal_connect_swapped, a two-integer signal calls handler(data, a, b, instance)
  // instead of handler(instance, a, b, data).
  if (G_CCLOSURE_SWAP_DATA(closure)) {
    ends.first = closure->data;
    ends.last = instance;
  } else {
    ends.first = instance;
    ends.last = closure->data;
  }
  // A non-null marshal_data is itself the function to call and takes precedence over the callback
  // stored in the closure. GObject uses this for class closures, where the function is looked up
  // in the instance's class.
  ends.callback = reinterpret_cast<GCallback>(marshal_data ? marshal_data : cc->callback);
  return ends;
}

}  // namespace

void scintilla_marshal_VOID__INT_INT(GClosure *closure, GValue * /*return_value*/,
                                     guint n_param_values, const GValue *param_values,
                                     gpointer /*invocation_hint*/, gpointer marshal_data) {
  // The cast to this type turns off compiler checking, so its parameters must match the signal's
  // arguments in number, order and width.
  typedef void (*Handler)(gpointer, gint, gint, gpointer);
  // Three values are the instance and two integers. On a mismatch GLib logs a critical message and
  // the handler is not called, so the getters below never index past the array.
  g_return_if_fail(n_param_values == 3);
  Ends ends = handler_ends(closure, param_values, marshal_data);
  reinterpret_cast<Handler>(ends.callback)(ends.first, g_value_get_int(param_values + 1),
                                           g_value_get_int(param_values + 2), ends.last);
}

void scintilla_marshal_VOID__INT_INT_INT(GClosure *closure, GValue * /*return_value*/,
                                         guint n_param_values, const GValue *param_values,
                                         gpointer /*invocation_hint*/, gpointer marshal_data) {
  typedef void (*Handler)(gpointer, gint, gint, gint, gpointer);
  g_return_if_fail(n_param_values == 4);
  Ends ends = handler_ends(closure, param_values, marshal_data);
  reinterpret_cast<Handler>(ends.callback)(ends.first, g_value_get_int(param_values + 1),
                                           g_value_get_int(param_values + 2),
                                           g_value_get_int(param_values + 3), ends.last);
}

void scintilla_marshal_VOID__INT_ULONG_LONG(GClosure *closure, GValue * /*return_value*/,
                                            guint n_param_values, const GValue *param_values,
                                            gpointer /*invocation_hint*/, gpointer marshal_data) {
  // gulong and glong are wider than gint on 64-bit Unix systems, so these types and the getters
  // below must change together.
  typedef void (*Handler)(gpointer, gint, gulong, glong, gpointer);
  g_return_if_fail(n_param_values == 4);
  Ends ends = handler_ends(closure, param_values, marshal_data);
  reinterpret_cast<Handler>(ends.callback)(ends.first, g_value_get_int(param_values + 1),
                                           g_value_get_ulong(param_values + 2),
                                           g_value_get_long(param_values + 3), ends.last);
}

void scintilla_marshal_VOID__INT_INT_STRING_INT_INT_INT_INT_INT(
    GClosure *closure, GValue * /*return_value*/, guint n_param_values, const GValue *param_values,
    gpointer /*invocation_hint*/, gpointer marshal_data) {
  typedef void (*Handler)(gpointer, gint, gint, const gchar *, gint, gint, gint, gint, gint,
                          gpointer);
  // Nine values: the instance at index 0 and eight arguments at indexes 1 to 8.
  g_return_if_fail(n_param_values == 9);
  Ends ends = handler_ends(closure, param_values, marshal_data);
  // The string at index 3 is not copied. It still belongs to its GValue and can be null, so a
  // handler that keeps it must make its own copy.
  reinterpret_cast<Handler>(ends.callback)(
      ends.first, g_value_get_int(param_values + 1), g_value_get_int(param_values + 2),
      g_value_get_string(param_values + 3), g_value_get_int(param_values + 4),
      g_value_get_int(param_values + 5), g_value_get_int(param_values + 6),
      g_value_get_int(param_values + 7), g_value_get_int(param_values + 8), ends.last);
}
