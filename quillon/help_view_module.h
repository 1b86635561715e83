// The interface between the editor and its help-page view module. The view runs on
// the web engine, which with what it pulls in is larger than the rest of the editor:
// it is built as a module of its own (quillon-help-view.so) that the editor loads
// only when the first help tab is made, so that starting the editor never pays for
// loading and initialising it.
//
// The module exports one C function, quillon_help_view_interface(), returning the
// table below. Its version must equal kHelpViewInterfaceVersion; change the number
// whenever the table changes, so that an older module is refused, not misread.
#ifndef QUILLON_HELP_VIEW_MODULE_H
#define QUILLON_HELP_VIEW_MODULE_H

#include <gtk/gtk.h>

constexpr int kHelpViewInterfaceVersion = 1;

// Called with the view and the URI a link, a form or a new-window request of the
// page asked to load: the editor finds the page for it through the page search.
using HelpLinkHandler = void (*)(GObject *view, const gchar *uri);

struct HelpViewInterface {
  int version;
  // A new view for help pages: scripts of the page off, only local files allowed by
  // its content policy, every navigation but the view's own loads refused and handed
  // to `on_link`, a context menu with only its copy and select entries.
  GtkWidget *(*view_new)(HelpLinkHandler on_link);
  // Shows the HTML `contents` in `view` as the page at `uri` (its links and pictures
  // resolve from there). The view keeps its own reference on `contents`.
  void (*load_page)(GtkWidget *view, GBytes *contents, const gchar *uri);
  // Puts the text selected in the page on the clipboard; without a selection the
  // clipboard keeps what it holds. The page answers on the main loop, so the text
  // arrives a little later. Does nothing for a widget that is not such a view.
  void (*copy_selection)(GtkWidget *view);
};

// The module's entry point, looked up by this name.
#define QUILLON_HELP_VIEW_ENTRY "quillon_help_view_interface"
extern "C" const HelpViewInterface *quillon_help_view_interface(void);

#endif
