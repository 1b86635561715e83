// GtkScintilla: the editor's editing widget. A GtkFrame holding the editing
// component's own widget, with named signals for its notifications and one plain
// gtk_scintilla_ function per component message. The rest of the editor talks to the
// component only through this header.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// The editing component's widget (a GtkWidget subclass). Opaque here: it is only
// handed to the component's message call.
typedef struct _ScintillaObject ScintillaObject;

#define GTK_TYPE_SCINTILLA (gtk_scintilla_get_type())
#define GTK_SCINTILLA(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), GTK_TYPE_SCINTILLA, GtkScintilla))
#define GTK_SCINTILLA_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), GTK_TYPE_SCINTILLA, GtkScintillaClass))
#define GTK_IS_SCINTILLA(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), GTK_TYPE_SCINTILLA))
#define GTK_IS_SCINTILLA_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), GTK_TYPE_SCINTILLA))
#define GTK_SCINTILLA_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), GTK_TYPE_SCINTILLA, GtkScintillaClass))

typedef struct _GtkScintilla GtkScintilla;
typedef struct _GtkScintillaClass GtkScintillaClass;

struct _GtkScintilla {
  GtkFrame parent;
  // The component's widget: the frame's only child, destroyed with the frame.
  ScintillaObject *scintilla;
};

// One default-handler slot per signal, in signal order (all unset; run-first).
struct _GtkScintillaClass {
  GtkFrameClass parent_class;

  void (*style_needed)(GtkScintilla *sci, gint position);
  void (*char_added)(GtkScintilla *sci, gint ch);
  void (*save_point_reached)(GtkScintilla *sci);
  void (*save_point_left)(GtkScintilla *sci);
  void (*modify_attempt_ro)(GtkScintilla *sci);
  void (*key)(GtkScintilla *sci, gint key, gint modifiers);
  void (*double_click)(GtkScintilla *sci);
  void (*update_ui)(GtkScintilla *sci);
  void (*modified)(GtkScintilla *sci, gint position, gint modification_type, const gchar *text,
                   gint length, gint lines_added, gint line, gint fold_level_now,
                   gint fold_level_prev);
  void (*macro_record)(GtkScintilla *sci, gint message, gulong wparam, glong lparam);
  void (*margin_click)(GtkScintilla *sci, gint modifiers, gint position, gint margin);
  void (*need_shown)(GtkScintilla *sci, gint position, gint length);
  void (*painted)(GtkScintilla *sci);
  void (*user_list_selection)(GtkScintilla *sci, gint list_type, const gchar *text);
  void (*uri_dropped)(GtkScintilla *sci, const gchar *text);
  void (*dwell_start)(GtkScintilla *sci, gint position);
  void (*dwell_end)(GtkScintilla *sci, gint position);
  void (*zoom)(GtkScintilla *sci);
};

// The type id; registers the type "GtkScintilla" on the first call.
GType gtk_scintilla_get_type(void);

// A new editing widget, shown, as a plain widget.
GtkWidget *gtk_scintilla_new(void);

// Searches start..end for text with the component's search flags. Returns the
// position of the match or -1; the matched range goes to the two out arguments
// (either may be NULL).
gint gtk_scintilla_find_text(GtkScintilla *sci, gint flags, const gchar *text, gint start,
                             gint end, gint *text_start, gint *text_end);

// The text between start and end as a new zero-terminated string that the caller
// frees with g_free. The number of bytes copied goes to *length (may be NULL).
gchar *gtk_scintilla_get_text_range(GtkScintilla *sci, gint start, gint end, gint *length);

// Selects the lexer with the given numeric id (the component's lexer numbers);
// gtk_scintilla_get_lexer answers the same id afterwards. An id without a lexer
// removes the lexer, leaving styling to the container.
void gtk_scintilla_set_lexer(GtkScintilla *sci, gint lexer);

// Makes room for at least bytes of text, so that a large insertion does not grow
// the text buffer step by step.
void gtk_scintilla_allocate(GtkScintilla *sci, gint bytes);

// Whether the component may treat style `style`'s font as monospaced over the
// printable ASCII characters. The component checks the font itself when it realises
// the style and keeps measuring every run through the text shaper when the font is
// proportional; for a monospaced font it computes the positions of pure ASCII runs
// from one character width, which makes laying out (and so wrapping) lines far
// cheaper and draws the same.
void gtk_scintilla_style_set_check_monospaced(GtkScintilla *sci, gint style, gint check);
gint gtk_scintilla_style_get_check_monospaced(GtkScintilla *sci, gint style);

G_END_DECLS

// One forwarder per component message, generated at build time from the
// component's interface description.
#include "gtkscintilla_forwarders.h"
