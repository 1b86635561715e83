// dictbridge: the ext process of the add-word auxiliary object. The input-method
// server starts it; it owns an unmapped window through which the server's messages
// arrive, and runs until the server sends DONE.
#include "xaux_ext.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "suite_cli.h"

namespace {

// Connects the X side of the helper to GTK's main loop. A filter on the realized window hands each
// ClientMessage to the xaux_ext functions, and the same window claims the class's selection. Their
// DONE handling sets a flag and quits the loop if it runs, which ends the process.
const char kHelp[] =
    "Usage: dictbridge [GTK-OPTION...]\n"
    "The add-word helper of the input method: the input-method server starts it on the\n"
    "user's display. It waits for the server's messages on an unmapped window, starts\n"
    "wordentry for each word to add, and ends when the server says it is done.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: DICTBRIDGE_CSCONV (the code-set converter module),\n"
    "DICTBRIDGE_WORDENTRY_DIR (the folder holding wordentry).\n"
    "Exit status: 0 after the server's DONE, 1 when the display or its window fails.\n";

GdkFilterReturn ext_event_handler(GdkXEvent *gdk_xevent, GdkEvent *, gpointer) {
  XEvent *xevent = static_cast<XEvent *>(gdk_xevent);
  if (xevent->type != ClientMessage)
    return GDK_FILTER_CONTINUE;
  // The message is consumed even when the parser rejects it, so GDK handles no ClientMessage for
  // this window itself.
  xaux_ext_process_client_message(xevent->xany.display, &xevent->xclient);
  return GDK_FILTER_REMOVE;
}

int adddict_x_error(Display *display, XErrorEvent *error) {
  if (error->error_code == 0)
    return 0;
  char text[64];
  XGetErrorText(display, error->error_code, text, sizeof text);
  std::fprintf(stderr,
               "IIIMF-RENGA (AddDictAux) **: %s\n serial %ld error_code %d request_code %d "
               "minor_code %d\n",
               text, static_cast<long>(error->serial), error->error_code, error->request_code,
               error->minor_code);
  return 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (suite_answer_help_or_version(argc, argv, "dictbridge", kHelp)) return 0;
  setenv("LC_ALL", "ja_JP.EUC-JP", 1);
  // Takes the locale from the environment, so it must follow the setenv. The converter later opens
  // with this LC_CTYPE name.
  std::setlocale(LC_ALL, "");
  gtk_init(&argc, &argv);

  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  // Realizing creates the X window without mapping it, which gives the XID needed below.
  gtk_widget_realize(window);
  GdkWindow *gdk_window = gtk_widget_get_window(window);
  gdk_window_add_filter(gdk_window, ext_event_handler, nullptr);

  if (!xaux_ext_init_classes(GDK_WINDOW_XDISPLAY(gdk_window), &xaux_class,
                             GDK_WINDOW_XID(gdk_window))) {
    gdk_window_remove_filter(gdk_window, ext_event_handler, nullptr);
    gtk_widget_destroy(window);
    return 1;
  }
  XSetErrorHandler(adddict_x_error);
  // Initialisation may already have read DONE from a property. No loop was running to quit then,
  // so entering one now would wait for another DONE.
  if (!xaux_ext_done_received())
    gtk_main();
  return 0;
}
