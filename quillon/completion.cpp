// Completion lists and call tips: the GTK side. The lists and tips come from the
// display-free builders of completion_lists; this module asks for them with the
// word the editing widget holds and shows them.
#include "completion.h"

#include <cstdio>

#include "classbrowser.h"
#include "completion_lists.h"
#include "editor.h"
#include "gtkscintilla.h"
#include "keywords.h"
#include "main_window.h"

std::vector<std::string> api_list;
gint calltip_timer_set = 0;
gint completion_timer_set = 0;
guint calltip_timer_id = 0;
guint completion_timer_id = 0;

namespace {

// The last call tip built; get_api_line hands out its text.
std::string calltip;

std::string word_between(GtkWidget *scintilla, gint start, gint end) {
  if (end <= start) return {};
  gint length = 0;
  g_autofree gchar *text =
      gtk_scintilla_get_text_range(GTK_SCINTILLA(scintilla), start, end, &length);
  return std::string(text ? text : "", text ? static_cast<size_t>(std::max(length, 0)) : 0);
}

void show_list(GtkWidget *scintilla, gint start, gint end, const std::optional<std::string> &list) {
  if (list) gtk_scintilla_autoc_show(GTK_SCINTILLA(scintilla), end - start, list->c_str());
}

// The word around the character before `position`, as the editing component
// delimits words of word characters.
void word_before(GtkScintilla *sci, gint position, gint *start, gint *end) {
  *start = gtk_scintilla_word_start_position(sci, position - 1, TRUE);
  *end = gtk_scintilla_word_end_position(sci, position - 1, TRUE);
}

struct PendingOffer {
  DelayedOffer offer;
  GWeakRef widget;
  gint position;
};

void free_offer(gpointer data) {
  auto *pending = static_cast<PendingOffer *>(data);
  g_weak_ref_clear(&pending->widget);
  delete pending;
}

void act_on(DelayedOffer offer, GtkWidget *scintilla, gint position) {
  if (offer == DelayedOffer::CallTip) {
    show_call_tip(scintilla, position);
    return;
  }
  gint start = 0, end = 0;
  word_before(GTK_SCINTILLA(scintilla), position, &start, &end);
  switch (offer) {
    case DelayedOffer::PhpList: autocomplete_word(scintilla, start, end); break;
    case DelayedOffer::CssList: css_autocomplete_word(scintilla, start, end); break;
    case DelayedOffer::SqlList: sql_autocomplete_word(scintilla, start, end); break;
    case DelayedOffer::MemberList: autocomplete_member_function(scintilla, start, end); break;
    case DelayedOffer::CallTip: break;
  }
}

// What every timer does when it fires: act when the widget it was started for is
// still there, is the current tab's, and its caret has not moved; then clear the
// pending flag.
gboolean offer_fired(gpointer data) {
  auto *pending = static_cast<PendingOffer *>(data);
  GObject *object = static_cast<GObject *>(g_weak_ref_get(&pending->widget));
  Editor *current = main_window.current_editor;
  if (object && current && current->scintilla == GTK_WIDGET(object) &&
      gtk_scintilla_get_current_pos(GTK_SCINTILLA(object)) == pending->position)
    act_on(pending->offer, GTK_WIDGET(object), pending->position);
  if (object) g_object_unref(object);
  if (pending->offer == DelayedOffer::CallTip)
    calltip_timer_set = 0;
  else
    completion_timer_set = 0;
  return FALSE;
}

}  // namespace

void function_list_prepare() {
  calltip.clear();
  for (const std::string &path : api_file_candidates()) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    if (!file) continue;
    api_list = api_read_lines(file);
    std::fclose(file);
    return;
  }
  printf("WARNING: Could not open php-quillon.api file\n");
}

std::optional<std::string> get_completion_list(GtkWidget *scintilla, gint start, gint end) {
  return php_completion_list(api_list, word_between(scintilla, start, end));
}
std::optional<std::string> get_css_completion_list(GtkWidget *scintilla, gint start, gint end) {
  return table_completion_list(css_keywords, word_between(scintilla, start, end));
}
std::optional<std::string> get_sql_completion_list(GtkWidget *scintilla, gint start, gint end) {
  return table_completion_list(sql_keywords, word_between(scintilla, start, end));
}

void autocomplete_word(GtkWidget *scintilla, gint start, gint end) {
  show_list(scintilla, start, end, get_completion_list(scintilla, start, end));
}
void css_autocomplete_word(GtkWidget *scintilla, gint start, gint end) {
  show_list(scintilla, start, end, get_css_completion_list(scintilla, start, end));
}
void sql_autocomplete_word(GtkWidget *scintilla, gint start, gint end) {
  show_list(scintilla, start, end, get_sql_completion_list(scintilla, start, end));
}

const gchar *get_api_line(GtkWidget *scintilla, gint start, gint end) {
  std::optional<std::string> tip = api_call_tip(api_list, word_between(scintilla, start, end));
  if (!tip) return nullptr;
  calltip = std::move(*tip);
  return calltip.c_str();
}

void show_call_tip(GtkWidget *scintilla, gint position) {
  GtkScintilla *sci = GTK_SCINTILLA(scintilla);
  gint start = 0, end = 0;
  word_before(sci, position, &start, &end);
  // No name before the position (as after "if ("): there is no function to
  // describe, and the first line that an empty word answers would be a wrong tip.
  if (start == end) return;
  if (const gchar *tip = get_api_line(scintilla, start, end))
    gtk_scintilla_call_tip_show(sci, start, tip);
}

guint start_delayed_offer(DelayedOffer offer, GtkWidget *scintilla, gint position, guint delay_ms) {
  static GSourceFunc const callbacks[] = {calltip_callback, auto_complete_callback,
                                          css_auto_complete_callback, sql_auto_complete_callback,
                                          auto_memberfunc_complete_callback};
  auto *pending = new PendingOffer{offer, {}, position};
  g_weak_ref_init(&pending->widget, scintilla);
  return g_timeout_add_full(G_PRIORITY_DEFAULT, delay_ms, callbacks[static_cast<int>(offer)],
                            pending, free_offer);
}

gboolean calltip_callback(gpointer data) { return offer_fired(data); }
gboolean auto_complete_callback(gpointer data) { return offer_fired(data); }
gboolean css_auto_complete_callback(gpointer data) { return offer_fired(data); }
gboolean sql_auto_complete_callback(gpointer data) { return offer_fired(data); }
gboolean auto_memberfunc_complete_callback(gpointer data) { return offer_fired(data); }
