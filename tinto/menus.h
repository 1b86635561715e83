// The window's menu tree as data: every entry names its handler by key and carries
// an operation name (or a zoom text) as the data string its handler receives.
#pragma once

#include <gtk/gtk.h>

enum class MenuKind { Item, Separator, Submenu, End };

struct MenuSpec {
  MenuKind kind;
  const char *label;      // translated at build time; mnemonics with "_"
  const char *handler;    // key in the handler table (Item)
  const char *data;       // passed to the handler; the label when null
  const char *accel;      // gtk_accelerator_parse syntax, or null
  const MenuSpec *submenu;
  const char *id;         // name for menu states and tests, or null
};

// The menu bar's top level.
extern const MenuSpec tinto_menu_bar[];

// Builds the menu bar, connects the handlers and the accelerators.
GtkWidget *build_menu_bar(GtkAccelGroup *accel);
// The widget of an entry with an id ("save", "view", "zoom", ...), or null.
GtkWidget *menu_widget(const char *id);
// The menu item whose untranslated label is `label` (the last built when several
// entries share a label), or null.
GtkWidget *menu_item_by_label(const char *label);
