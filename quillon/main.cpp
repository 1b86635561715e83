// The editor's entry point: starts the pieces in their fixed order, runs the main
// loop, and takes down the single-instance listener at the end.
#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <vector>

#include "data_folders.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "preferences.h"
#include "quillon_ipc.h"
#include "session.h"
#include "tab.h"
#include "template_db.h"

namespace {

gboolean show_version = FALSE;
// The file names: every argument that is not an option, and everything after "--".
gchar **file_names = nullptr;

const GOptionEntry option_entries[] = {
    {"version", 'v', 0, G_OPTION_ARG_NONE, &show_version, N_("Show the version and exit"), nullptr},
    {G_OPTION_REMAINING, 0, 0, G_OPTION_ARG_FILENAME_ARRAY, &file_names, nullptr, nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};

}  // namespace

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  quillon_init_text_domain();

  g_autoptr(GError) error = nullptr;
  g_set_prgname("quillon");
  g_set_application_name("Quillon");
  // The options are parsed before the display is opened, so --help and --version
  // work without one.
  GOptionContext *context = g_option_context_new(_("[FILE...]"));
  g_option_context_add_main_entries(context, option_entries, "quillon");
  g_option_context_add_group(context, gtk_get_option_group(FALSE));
  gboolean parsed = g_option_context_parse(context, &argc, &argv, &error);
  g_option_context_free(context);
  if (!parsed) {
    fprintf(stderr, "quillon: %s\n", error->message);
    fprintf(stderr, _("Try \"quillon --help\" for the options.\n"));
    return 1;
  }
  if (show_version) {
    printf("quillon %s\n", QUILLON_VERSION);
    return 0;
  }
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "%s\n", _("quillon: cannot open the display"));
    return 1;
  }

  // The program name followed by the file names, ending with a null entry.
  std::vector<char *> files = {argv[0]};
  for (gchar **name = file_names; name && *name; ++name) files.push_back(*name);
  int file_count = static_cast<int>(files.size());
  files.push_back(nullptr);

  preferences_load();
  if (preferences.single_instance_only && poke_existing_instance(file_count - 1, files.data() + 1))
    return 0;
  main_window_create();
  // The window goes before the last writes have finished (see below); error boxes
  // of those writes then have no parent.
  g_object_add_weak_pointer(G_OBJECT(main_window.window),
                            reinterpret_cast<gpointer *>(&main_window.window));
  force_config_folder();
  tab_report_leftover_backups();
  template_db_open();
  main_window_open_command_line_files(files.data(), file_count);
  // Files named on the command line leave the session file alone, also when none
  // of them ended up in a tab.
  if (!main_window_quitting() && file_count < 2 && !main_window.current_editor) session_reopen();
  // A Quit given while those files were read for the class browser has saved the
  // session and closed the tabs already.
  if (!main_window_quitting()) {
    create_untitled_if_empty();
    gtk_main();
  }

  // The listener goes first: the loop that finishes the last saves must not open
  // names that arrive after the window has gone.
  shutdown_ipc();
  // Saves still under way are finished rather than abandoned half-way.
  tab_wait_for_writes();
  g_strfreev(file_names);
  return 0;
}
