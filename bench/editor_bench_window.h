// The start every editor bench makes: a private HOME (so that nothing the window
// saves lands in the user's settings), the toolkit, the preferences and the main
// window; the HOME folder goes again when the bench is done.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "main_window.h"
#include "preferences.h"

class BenchEditorWindow {
 public:
  // `home_template` names the private HOME folder, as for g_dir_make_tmp.
  BenchEditorWindow(int *argc, char ***argv, const char *home_template)
      : home_(g_dir_make_tmp(home_template, nullptr)) {
    if (home_) g_setenv("HOME", home_, TRUE);
    gtk_init(argc, argv);
    preferences_load();
    main_window_create();
  }
  BenchEditorWindow(const BenchEditorWindow &) = delete;
  BenchEditorWindow &operator=(const BenchEditorWindow &) = delete;
  ~BenchEditorWindow() { g_free(home_); }

  // Removes the private HOME with all the window wrote there.
  void remove_home() {
    if (!home_) return;
    g_autofree gchar *command = g_strdup_printf("rm -rf '%s'", home_);
    if (system(command) != 0) fprintf(stderr, "cannot remove %s\n", home_);
  }

 private:
  gchar *home_;
};
