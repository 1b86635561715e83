// wordentry: the small modal window in which the user types the word to register for
// a reading. It prints the answer as three lines on standard output for dictbridge
// and switches the input method's conversion on for its entry when it starts.
#include "conversion_on.h"
#include "wordentry_output.h"
#include "suite_cli.h"
#include "suite_paths.h"
#include "wordentry_window.h"

#include <gdk/gdkkeysyms.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <libintl.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char kTextDomain[] = "iiimf-renga";

const char kHelp[] =
    "Usage: wordentry READING\n"
    "Shows the window in which a word is typed for READING, the reading to register\n"
    "(dictbridge starts it). Return prints the word as three answer lines on standard\n"
    "output; Ctrl+G or closing the window prints the cancel answer.\n"
    "\n"
    "  --help     show this help and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Exit status: 0 when the window was shown, 1 without exactly one READING.\n";

bool result_printed = false;

void output_result(const char *word, const char *annotation, int type) {
  if (result_printed)
    return;
  result_printed = true;
  const std::string lines = wordentry_format_result(word, annotation, type);
  std::fwrite(lines.data(), 1, lines.size(), stdout);
  std::fflush(stdout);
}

void output_cancel() { output_result("", "", 1); }

// The entry's text in the locale's code set, or false when it cannot be sent as one
// answer line: a character the code set lacks, or a line break, would reach
// dictbridge as a truncated or different word.
bool entry_text_for_output(const char *utf8, std::string *out) {
  gsize written = 0;
  GError *error = nullptr;
  gchar *converted = g_locale_from_utf8(utf8, -1, nullptr, &written, &error);
  if (!converted) {
    g_warning("the word cannot be written in the locale's code set: %s", error->message);
    g_error_free(error);
    return false;
  }
  out->assign(converted, written);
  g_free(converted);
  if (out->find('\n') != std::string::npos || out->find('\r') != std::string::npos) {
    g_warning("the word holds a line break");
    return false;
  }
  return true;
}

gboolean entry_key_press(GtkWidget *entry, GdkEventKey *event, gpointer) {
  if (event->keyval == GDK_KEY_Return) {
    const char *text = gtk_entry_get_text(GTK_ENTRY(entry));
    if (!text || !*text)
      return FALSE;
    std::string word;
    if (!entry_text_for_output(text, &word)) {
      // The window stays open so the user can correct the word.
      gtk_widget_error_bell(entry);
      return FALSE;
    }
    output_result(word.c_str(), "", 0);
    gtk_main_quit();
  } else if (event->keyval == GDK_KEY_g) {
    g_message("fuga");
    if (event->state & GDK_CONTROL_MASK) {
      output_cancel();
      gtk_main_quit();
    }
  }
  return FALSE;
}

gboolean toplevel_delete(GtkWidget *, GdkEvent *, gpointer) {
  output_cancel();
  gtk_main_quit();
  return TRUE;
}

// Marks the window transient for an X window of another client (the one that had the
// focus when wordentry started).
void set_transient_for_xid(GtkWidget *window, Window xid) {
  if (xid == None || xid == PointerRoot)
    return;
  GdkDisplay *display = gtk_widget_get_display(window);
  gdk_x11_display_error_trap_push(display);
  GdkWindow *parent = gdk_x11_window_foreign_new_for_display(display, xid);
  if (parent) {
    gdk_window_set_transient_for(gtk_widget_get_window(window), parent);
    g_object_unref(parent);
  }
  gdk_x11_display_error_trap_pop_ignored(display);
}

}  // namespace

int main(int argc, char **argv) {
  if (suite_answer_help_or_version(argc, argv, "wordentry", kHelp)) return 0;
  setenv("LC_ALL", "ja_JP.EUC-JP", 1);
  std::setlocale(LC_ALL, "");
  bindtextdomain(kTextDomain, suite_locale_dir().c_str());
  bind_textdomain_codeset(kTextDomain, "UTF-8");
  textdomain(kTextDomain);
  if (argc != 2)
    return 1;
  // The reading is text from the input method, not options: the toolkit sees only the
  // program name, so a reading such as "--display=..." or "--gtk-module=..." can
  // neither be consumed nor change what the program loads or where it shows.
  const std::string reading_arg = argv[1];
  char *toolkit_argv_storage[] = {argv[0], nullptr};
  char **toolkit_argv = toolkit_argv_storage;
  int toolkit_argc = 1;
  gtk_init(&toolkit_argc, &toolkit_argv);

  GtkWidget *window = wordentry_window_new();
  GtkWidget *entry = GTK_WIDGET(g_object_get_data(G_OBJECT(window), "entry"));
  g_signal_connect(entry, "key_press_event", G_CALLBACK(entry_key_press), nullptr);
  g_signal_connect(window, "delete_event", G_CALLBACK(toplevel_delete), nullptr);

  Display *xdisplay = GDK_DISPLAY_XDISPLAY(gtk_widget_get_display(window));
  Window focus = None;
  int revert = 0;
  XGetInputFocus(xdisplay, &focus, &revert);

  wordentry_window_set_reading(window, reading_arg);

  gtk_widget_show_all(window);
  set_transient_for_xid(window, focus);
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_widget_grab_focus(entry);

  wordentry_switch_conversion_on(xdisplay);
  gtk_main();
  return 0;
}
