// Signal marshallers for the GtkScintilla signals whose argument lists GObject's
// standard marshallers do not cover.
#pragma once

#include <glib-object.h>

// Gives the functions C linkage when compiled as C++. The definitions get it too, because their
// source file includes this header.
G_BEGIN_DECLS

void scintilla_marshal_VOID__INT_INT(GClosure *closure, GValue *return_value,
                                     guint n_param_values, const GValue *param_values,
                                     gpointer invocation_hint, gpointer marshal_data);
// In these names the return type stands before the double underscore and the argument types after
// it, without the instance or the user data.
void scintilla_marshal_VOID__INT_INT_INT(GClosure *closure, GValue *return_value,
                                         guint n_param_values, const GValue *param_values,
                                         gpointer invocation_hint, gpointer marshal_data);
void scintilla_marshal_VOID__INT_ULONG_LONG(GClosure *closure, GValue *return_value,
                                            guint n_param_values, const GValue *param_values,
                                            gpointer invocation_hint, gpointer marshal_data);
// Expects nine values, with the string as the third argument after the instance.
void scintilla_marshal_VOID__INT_INT_STRING_INT_INT_INT_INT_INT(
    GClosure *closure, GValue *return_value, guint n_param_values, const GValue *param_values,
    gpointer invocation_hint, gpointer marshal_data);

G_END_DECLS
