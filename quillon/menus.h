// The main window's menu bar, built from description tables: each entry names its
// label, status-bar hint, accelerator and the command it runs.
#ifndef QUILLON_MENUS_H
#define QUILLON_MENUS_H

#include <gtk/gtk.h>

#include <utility>
#include <vector>

// A menu entry with its status-bar hint, for the hints to be installed once the
// status bar exists.
using MenuHint = std::pair<GtkWidget *, const char *>;

// Builds the menu bar ("_File", "_Edit", "_Code", "_Plugins", "_Help"), adds the
// accelerators to `accel_group` and appends every entry that has a hint to `hints`.
// Also fills the numbered entries of "Reopen recent" and "Plugins" that the
// main window hands out.
GtkWidget *menus_create(GtkAccelGroup *accel_group, std::vector<MenuHint> *hints);

// Shows each entry's hint in the status bar while the entry is highlighted.
void menus_install_hints(const std::vector<MenuHint> &hints, GtkStatusbar *statusbar);

#endif
