// Do-nothing bodies of the features that are not built yet (see the header).
#include "pending_features.h"

void context_help(GtkWidget *, gpointer) {}
gboolean tab_create_help(Editor *, GString *) { return FALSE; }

