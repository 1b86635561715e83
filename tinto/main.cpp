// tinto: the image workbench window, or the batch mode when operations or an output
// file are given on the command line.
#include <glib/gi18n.h>
#include <gtk/gtk.h>

#include <clocale>

#include "app.h"
#include "arrange.h"
#include "batch.h"
#include "suite_paths.h"

namespace {

// The settings that live for the whole run start at their defaults.
void tinto_init() { border_settings_init(); }

}  // namespace

int main(int argc, char **argv) {
  // Set before anything can warn, so that also the batch mode's GLib messages
  // carry the program's name.
  g_set_prgname("tinto");
  setlocale(LC_ALL, "");
  bindtextdomain("tinto", suite_locale_dir().c_str());
  bind_textdomain_codeset("tinto", "UTF-8");
  textdomain("tinto");

  BatchOptions options;
  int status = batch_parse_options(&argc, &argv, &options, gtk_get_option_group(FALSE));
  if (status >= 0) return status;  // --help, --version or a usage error
  if (options.batch) return batch_run(options);

  gtk_init(&argc, &argv);
  tinto_init();
  create_app();
  gtk_widget_show(app);
  if (argc > 1) display_image_file(argv[1]);
  gtk_main();
  return 0;
}
