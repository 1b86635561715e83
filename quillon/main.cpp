// The editor's entry point: starts the pieces in their fixed order, runs the main
// loop, and takes down the single-instance listener at the end.
#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>

#include "main_window.h"
#include "main_window_callbacks.h"
#include "pending_features.h"
#include "preferences.h"

namespace {

gboolean show_version = FALSE;

const GOptionEntry option_entries[] = {
    {"version", 'v', 0, G_OPTION_ARG_NONE, &show_version, N_("Show the version and exit"), nullptr},
    {nullptr, 0, 0, G_OPTION_ARG_NONE, nullptr, nullptr, nullptr}};

}  // namespace

int main(int argc, char **argv) {
  setlocale(LC_ALL, "");
  textdomain("quillon");
  bind_textdomain_codeset("quillon", "UTF-8");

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
    fprintf(stderr, "%s\n", error->message);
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

  preferences_load();
  if (preferences.single_instance_only && poke_existing_instance(argc - 1, argv + 1)) return 0;
  main_window_create();
  force_config_folder();
  template_db_open();
  main_window_open_command_line_files(argv, argc);
  if (!main_window.current_editor) session_reopen();
  create_untitled_if_empty();

  gtk_main();

  shutdown_ipc();
  return 0;
}
