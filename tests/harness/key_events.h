// Key presses delivered to a widget as the toolkit delivers them (a real keycode
// for the key value, the seat's keyboard as the device), for tests and benches that
// type without an X input tool.
#pragma once

#include <gtk/gtk.h>

namespace suite_test {

// A press of `keyval` with the modifier `state` on `target`'s window (which must be
// realized); the caller frees it.
inline GdkEvent *new_key_press(GtkWidget *target, guint keyval, guint state = 0) {
  GdkDisplay *display = gdk_display_get_default();
  GdkEvent *event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(target)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  event->key.state = state;
  GdkKeymapKey *keys = nullptr;
  gint n_keys = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys,
                                        &n_keys) &&
      n_keys > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  return event;
}

// Sends a press of `keyval` with the modifier `state` to `target` (which must be
// realized), then its release unless `release` is false. Returns whether a handler
// took the press.
inline gboolean send_key(GtkWidget *target, guint keyval, guint state = 0, bool release = true) {
  GdkEvent *event = new_key_press(target, keyval, state);
  const gboolean handled = gtk_widget_event(target, event);
  if (release) {
    event->type = GDK_KEY_RELEASE;
    gtk_widget_event(target, event);
  }
  gdk_event_free(event);
  return handled;
}

// Puts a press of `keyval` on `target` into the event queue, as the X server delivers
// it: the program reads it only when its main loop turns.
inline void queue_key(GtkWidget *target, guint keyval, guint state = 0) {
  GdkEvent *event = new_key_press(target, keyval, state);
  gdk_event_put(event);
  gdk_event_free(event);
}

}  // namespace suite_test
