// Keeping the caret in view while the lines shown are laid out (see the header).
#include "caret_follow.h"

namespace {

// Paints after a move during which the caret is brought back into view: each scroll
// shows lines that the next paint lays out.
constexpr gint kFollowPaints = 8;
// The followed line of a follow on the last line of the text.
constexpr gint kLastLine = -1;

struct Follow {
  gint paints_left;
  gint line;  // the caret's line, or kLastLine
};

const char *const kFollowKey = "quillon-caret-follow";

// Whether the caret's line is wholly within the lines the view shows.
bool caret_in_view(GtkScintilla *scintilla) {
  const gint caret = gtk_scintilla_get_current_pos(scintilla);
  const gint height = gtk_scintilla_text_height(scintilla, gtk_scintilla_line_from_position(scintilla, caret));
  const gint y = gtk_scintilla_point_y_from_position(scintilla, caret);
  return height > 0 && y >= 0 && y / height < gtk_scintilla_lines_on_screen(scintilla);
}

void stop_following(GtkScintilla *scintilla);

void caret_painted(GtkScintilla *scintilla, gpointer) {
  Follow *follow = static_cast<Follow *>(g_object_get_data(G_OBJECT(scintilla), kFollowKey));
  // A caret moved off the line (a key, a click) leaves the view to the user again.
  const gint line = follow && follow->line == kLastLine ? gtk_scintilla_get_line_count(scintilla) - 1
                    : follow                             ? follow->line
                                                         : 0;
  const gint caret_line = gtk_scintilla_line_from_position(scintilla, gtk_scintilla_get_current_pos(scintilla));
  if (!follow || follow->paints_left <= 0 || caret_line != line || caret_in_view(scintilla)) {
    stop_following(scintilla);
    return;
  }
  --follow->paints_left;
  gtk_scintilla_scroll_caret(scintilla);
}

void stop_following(GtkScintilla *scintilla) {
  g_signal_handlers_disconnect_by_func(scintilla, reinterpret_cast<gpointer>(caret_painted), nullptr);
  g_object_set_data(G_OBJECT(scintilla), kFollowKey, nullptr);
}

}  // namespace

void caret_follow_paints(GtkScintilla *scintilla, gboolean on_last_line) {
  stop_following(scintilla);
  Follow *follow = g_new(Follow, 1);
  follow->paints_left = kFollowPaints;
  follow->line = on_last_line ? kLastLine
                              : gtk_scintilla_line_from_position(scintilla, gtk_scintilla_get_current_pos(scintilla));
  g_object_set_data_full(G_OBJECT(scintilla), kFollowKey, follow, g_free);
  g_signal_connect(scintilla, "painted", G_CALLBACK(caret_painted), nullptr);
}
