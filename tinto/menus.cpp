// The menu tree of the window and its builder.
#include "menus.h"

#include <glib/gi18n.h>

#include <cstring>
#include <map>
#include <string>

#include "menu_handlers.h"

namespace {

// Describes the window's menus as constant arrays and turns them into GTK widgets. build_menu_bar
// makes the top level and build_menu calls itself for each submenu, resolving handler keys through
// menu_handler_find and connecting what it finds. On the way both record the widgets in two maps,
// by id and by untranslated label, which menu_widget and menu_item_by_label read; before the bar
// is built they find nothing. Each array must close with END, the only thing that stops the loops,
// and a submenu's array stands before the one that refers to it.
constexpr MenuSpec item(const char *label, const char *handler, const char *data = nullptr,
                        const char *accel = nullptr, const char *id = nullptr) {
  // The values are positional and follow the field order of MenuSpec; the null before `id` is the
  // submenu.
  return {MenuKind::Item, label, handler, data, accel, nullptr, id};
}
// Without `name` the data stays null and build_menu passes the label, so such a label must be the
// exact operation name. filter("Mesh Auto", "Mesh Auto-level") shows the first text and runs the
// second.
constexpr MenuSpec filter(const char *label, const char *name = nullptr) {
  return item(label, "filter_exec", name);
}
constexpr MenuSpec arrange(const char *label, const char *name = nullptr) {
  return item(label, "arrange_exec", name);
}
constexpr MenuSpec process(const char *label, const char *name = nullptr, const char *accel = nullptr) {
  return item(label, "process_exec", name, accel);
}
// The label doubles as the zoom text that view_zoom receives, so rewording "75%" would change what
// the entry does.
constexpr MenuSpec zoom(const char *label, const char *accel = nullptr) {
  return item(label, "view_zoom", nullptr, accel);
}
constexpr MenuSpec sub(const char *label, const MenuSpec *submenu, const char *id = nullptr) {
  return {MenuKind::Submenu, label, nullptr, nullptr, nullptr, submenu, id};
}
constexpr MenuSpec SEP = {MenuKind::Separator, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
constexpr MenuSpec END = {MenuKind::End, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

// N_ only marks a text for the translation catalogue; the lookup waits until build_menu, after
// main has set the locale and text domain.
const MenuSpec file_menu[] = {
    item(N_("_Open..."), "on_open1_activate", nullptr, "<Control>o", "open"),
    item(N_("_Save"), "on_save1_activate", nullptr, "<Control>s", "save"),
    item(N_("Save _As..."), "on_save_as1_activate", nullptr, "<Shift><Control>s", "save_as"),
    item(N_("_Revert"), "on_revert1_activate", nullptr, nullptr, "revert"),
    SEP,
    item(N_("_Quit"), "on_exit1_activate", nullptr, "<Control>q", "quit"),
    END,
};

// "1" and "2" have no modifier, so the bare keys trigger these two entries.
const MenuSpec zoom_menu[] = {
    zoom("100%", "1"), SEP, zoom("90%"), zoom("75%"), zoom("50%", "2"), zoom("25%"), zoom("10%"), SEP,
    zoom("110%"), zoom("125%"), zoom("150%"), zoom("200%"), END,
};

const MenuSpec sort_menu[] = {
    item("Fast Quick Sort", "sort_exec"), item("Quick Sort", "sort_exec"), item("Comb Sort", "sort_exec"),
    item("Shell Sort", "sort_exec"),      item("Heap Sort", "sort_exec"),  item("K & R", "sort_exec"),
    END,
};

const MenuSpec view_menu[] = {
    item(N_("Shrink Wrap"), "on_shrink_wrap_activate", nullptr, "<Control>e", "shrink_wrap"),
    item(N_("Screen Height"), "on_screen_height_activate", nullptr, "<Control>f", "screen_height"),
    SEP,
    sub(N_("Zoom"), zoom_menu, "zoom"),
    SEP,
    sub(N_("Sort"), sort_menu, "sort"),
    END,
};

// "Screen Size" has no separate name, so process_exec receives that label itself.
const MenuSpec resize_menu[] = {
    process("Screen Size", nullptr, "<Control>a"), SEP, process("x0.90", "Resize 90%"),
    process("x0.71", "Resize 71%"), process("x0.50", "Resize 50%"), process("x0.33", "Resize 33%"), SEP,
    process("x1.10", "Resize 110%"), process("x1.41", "Resize 141%"), process("x2.00", "Resize 200%"),
    process("x3.00", "Resize 300%"), SEP,
    item("Factor...", "on_scale_image_factor_activate"), item("W x H...", "on_scale_image_size_activate"),
    END,
};

// Labels have a space before "deg." and the names have none. process_exec compares names exactly,
// so "Rotate 180deg." must keep its spelling to be turned in place.
const MenuSpec rotate_menu[] = {
    process("Rotate 90 deg.", "Rotate 90deg."), process("Rotate 180 deg.", "Rotate 180deg."),
    process("Rotate 270 deg.", "Rotate 270deg."), END,
};

const MenuSpec flip_menu[] = {process("Flip Horizontal"), process("Flip Vertical"), END};

const MenuSpec textize_menu[] = {
    item("Textize", "on_textize_activate"), item("HTMLize...", "save_another_type", "html"),
    item("PostScriptize...", "save_another_type", "ps"), END,
};

const MenuSpec process_menu[] = {
    sub("Resize", resize_menu), sub("Rotate", rotate_menu), sub("Flip", flip_menu), SEP,
    sub("Textize", textize_menu), END,
};

const MenuSpec discolor_menu[] = {
    filter("Stella by Starlight"), filter("Autumn Leaves"), SEP, filter("Caricature"), filter("Pale"),
    filter("Monotonic"), filter("Nature"), filter("Mesh Auto", "Mesh Auto-level"), SEP, filter("Impulse"),
    filter("Infinity"), filter("Impressions"), SEP, filter("Black Expansion"), filter("White Expansion"),
    END,
};

const MenuSpec color_menu[] = {
    filter("Reverse"), SEP, filter("Gray Scale"), filter("Sepia"), filter("Anti Sepia"), SEP,
    filter("Black/White"), filter("Enhanced B/W", "Enhanced Black/White"), SEP, sub("Discolor", discolor_menu),
    END,
};

const MenuSpec power_menu[] = {
    filter("Pow-Brightness-On"), filter("Pow-Contrast-On"), filter("Pow-Contrast-Off"),
    filter("Pow-Brightness-Off"), END,
};

const MenuSpec level_menu[] = {
    filter("Brightness-On"), filter("Contrast-On"), filter("Contrast-Off"), filter("Brightness-Off"), SEP,
    filter("Sunshine"), filter("Super Nova"), SEP, sub("Power Function", power_menu), END,
};

const MenuSpec tone_menu[] = {filter("Blur"), filter("Softning"), filter("Enhance"), SEP, filter("Noise Reduction"), END};

// Its three labels occur again in corrugated_menu, which is built later, so
// menu_item_by_label("Horizontal") returns the Corrugated entry.
const MenuSpec glassblock_menu[] = {
    arrange("Both Direction", "Glassblock"), SEP, arrange("Horizontal", "Glassblock_horizontal"),
    arrange("Vertical", "Glassblock_vertical"), END,
};

const MenuSpec corrugated_menu[] = {
    arrange("Both Direction", "Corrugated"), SEP, arrange("Horizontal", "Corrugated_horizontal"),
    arrange("Vertical", "Corrugated_vertical"), END,
};

const MenuSpec ambiguous_menu[] = {arrange("Mosaic"), filter("Pixel Vibration"), arrange("Puzzle"), END};

const MenuSpec border_menu[] = {
    arrange("Wooden-1", "Border Wooden-1"), arrange("Wooden-2", "Border Wooden-2"), SEP,
    item("Wooden color...", "on_border_wooden_color_set_activate"), SEP,
    arrange("Transparent", "Border Transparent"), arrange("Gradation", "Border Gradation"),
    arrange("Shade", "Border Shade"), SEP, arrange("Ripple-1", "Border Ripple-1"),
    arrange("Ripple-2", "Border Ripple-2"), SEP, arrange("Random-1", "Border Random-1"),
    arrange("Random-2", "Border Random-2"), SEP, arrange("Jagged-1", "Border Jagged-1"),
    arrange("Jagged-2", "Border Jagged-2"), SEP, item("Border color...", "on_border_background_color_set_activate"),
    END,
};

const MenuSpec arrange_menu[] = {
    sub("Glassblock", glassblock_menu), sub("Corrugated", corrugated_menu), sub("Ambiguous", ambiguous_menu),
    sub("Border", border_menu), END,
};

const MenuSpec auto_menu[] = {
    filter("Outline"), SEP, filter("Auto Draw"), filter("Auto Paint"), filter("b & #"), SEP,
    filter("R-Paint", "Recursive Paint"), END,
};

// Two dispatchers share this menu: bat_exec entries run a list of filters, the others run as one
// single filter under their label.
const MenuSpec cocktail_menu[] = {
    item("Alice", "bat_exec"), item("Becky", "bat_exec"), filter("Chris"), filter("Daisy"),
    item("Elly", "bat_exec"), item("Flora", "bat_exec"), filter("Susie"), END,
};

const MenuSpec special_menu[] = {
    filter("Sketch"), filter("Crayon"), filter("Dessin"), filter("Cartoon"), filter("Watercolor"),
    filter("Oilify"), filter("Poster"), SEP, sub("Cocktail", cocktail_menu), END,
};

const MenuSpec filter_menu[] = {
    sub("Color", color_menu), sub("Level", level_menu), sub("Tone", tone_menu), sub("Arrange", arrange_menu),
    sub("Auto", auto_menu), SEP, sub("Special", special_menu), END,
};

const MenuSpec help_menu[] = {
    item(N_("_About"), "on_about1_activate", nullptr, nullptr, "about"),
    item(N_("Image Information"), "on_image_information_activate", nullptr, nullptr, "image_info"),
    END,
};

// Both maps hold plain pointers without a reference, so an entry is usable only while its menu bar
// exists.
std::map<std::string, GtkWidget *> widgets_by_id;
std::map<std::string, GtkWidget *> widgets_by_label;

// Returns a new menu for one array; the caller attaches it to its parent item, which then owns it.
// The same accelerator group goes down through every level.
GtkWidget *build_menu(const MenuSpec *entries, GtkAccelGroup *accel) {
  GtkWidget *menu = gtk_menu_new();
  gtk_menu_set_accel_group(GTK_MENU(menu), accel);
  for (const MenuSpec *e = entries; e->kind != MenuKind::End; e++) {
    GtkWidget *w;
    if (e->kind == MenuKind::Separator) {
      w = gtk_separator_menu_item_new();
    } else {
      w = gtk_menu_item_new_with_mnemonic(_(e->label));
      // The key is the label as written in the tree, underscore included, so a lookup works in any
      // language. A later entry with the same label replaces the earlier one.
      widgets_by_label[e->label] = w;
      if (e->id) widgets_by_id[e->id] = w;
      if (e->kind == MenuKind::Submenu) {
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), build_menu(e->submenu, accel));
      } else {
        MenuHandler handler = menu_handler_find(e->handler);
        if (handler) {
          // The untranslated label is the fallback, which keeps operation names independent of the
          // language: "Blur" passes "Blur", while "x0.90" passes "Resize 90%". These are string
          // literals that live for the whole run, so the signal can keep the pointer with no copy
          // to free.
          const char *data = e->data ? e->data : e->label;
          g_signal_connect(w, "activate", G_CALLBACK(handler), const_cast<char *>(data));
        } else {
          gtk_widget_set_sensitive(w, FALSE);  // no module provides this entry
        }
        if (e->accel) {
          guint key;
          GdkModifierType mods;
          // Splits the text into key and modifiers: "<Control>o" gives the key o with Control, "2"
          // the key 2 with none.
          gtk_accelerator_parse(e->accel, &key, &mods);
          // GTK_ACCEL_VISIBLE shows the shortcut beside the label. The keys work only once the
          // group is attached to the window.
          gtk_widget_add_accelerator(w, "activate", accel, key, mods, GTK_ACCEL_VISIBLE);
        }
      }
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), w);
  }
  return menu;
}

}  // namespace

// Top-level entries must be submenus with both a label and an id, because build_menu_bar uses
// these fields without checking the kind or testing for null.
const MenuSpec tinto_menu_bar[] = {
    sub(N_("_File"), file_menu, "file"), sub(N_("_View"), view_menu, "view"),
    sub(N_("Process"), process_menu, "process"), sub(N_("Filter"), filter_menu, "filter"),
    sub(N_("_Help"), help_menu, "help"), END,
};

// The maps are emptied first, so that after a second build no lookup returns a widget of the
// earlier bar.
GtkWidget *build_menu_bar(GtkAccelGroup *accel) {
  widgets_by_id.clear();
  widgets_by_label.clear();
  GtkWidget *bar = gtk_menu_bar_new();
  for (const MenuSpec *e = tinto_menu_bar; e->kind != MenuKind::End; e++) {
    GtkWidget *w = gtk_menu_item_new_with_mnemonic(_(e->label));
    widgets_by_id[e->id] = w;
    widgets_by_label[e->label] = w;
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), build_menu(e->submenu, accel));
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), w);
  }
  return bar;
}

// `id` must not be null, since it is turned into a std::string. Using find instead of [] keeps an
// unknown id from adding an empty entry.
GtkWidget *menu_widget(const char *id) {
  auto it = widgets_by_id.find(id);
  return it == widgets_by_id.end() ? nullptr : it->second;
}

// Takes the label exactly as in the tree, so "_Quit" finds the entry and "Quit" gives null.
GtkWidget *menu_item_by_label(const char *label) {
  auto it = widgets_by_label.find(label);
  return it == widgets_by_label.end() ? nullptr : it->second;
}
