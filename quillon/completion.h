// Completion lists and call tips in editing tabs: the PHP function descriptions
// loaded at start, the lists and tips shown in the editing widget, and the delayed
// offers that typing starts.
#ifndef QUILLON_COMPLETION_H
#define QUILLON_COMPLETION_H

#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

// The lines of the API file, in file order; loaded once by function_list_prepare.
extern std::vector<std::string> api_list;

// 1 while a call-tip or a member-completion timer is pending (the timer clears it),
// and the ids of the last such timers started.
extern gint calltip_timer_set;
extern gint completion_timer_set;
extern guint calltip_timer_id;
extern guint completion_timer_id;

// Reads the first API file that opens (see api_file_candidates) into api_list; when
// none opens, warns and leaves the list empty.
void function_list_prepare();

// The lists for the word between start and end of the widget's text; none when
// nothing begins with it.
std::optional<std::string> get_completion_list(GtkWidget *scintilla, gint start, gint end);
std::optional<std::string> get_css_completion_list(GtkWidget *scintilla, gint start, gint end);
std::optional<std::string> get_sql_completion_list(GtkWidget *scintilla, gint start, gint end);
// Show those lists in the widget, the typed length being end - start.
void autocomplete_word(GtkWidget *scintilla, gint start, gint end);
void css_autocomplete_word(GtkWidget *scintilla, gint start, gint end);
void sql_autocomplete_word(GtkWidget *scintilla, gint start, gint end);

// The call tip for the word between start and end (kept in one reused buffer), or
// NULL when no function begins with it.
const gchar *get_api_line(GtkWidget *scintilla, gint start, gint end);
// Shows the call tip of the word before `position`, anchored at the word's start;
// nothing when no word ends there.
void show_call_tip(GtkWidget *scintilla, gint position);

// The delayed offers. A timer remembers the widget and the caret position it was
// started with; when it fires it acts only if that widget still exists, belongs to
// the current tab and has its caret at the same place. Either way it clears its
// pending flag (calltip_timer_set for the call tip, completion_timer_set for the
// lists) and runs once.
enum class DelayedOffer { CallTip, PhpList, CssList, SqlList, MemberList };
guint start_delayed_offer(DelayedOffer offer, GtkWidget *scintilla, gint position, guint delay_ms);

// The timer callbacks; `data` is what start_delayed_offer gave them.
gboolean calltip_callback(gpointer data);
gboolean auto_complete_callback(gpointer data);
gboolean css_auto_complete_callback(gpointer data);
gboolean sql_auto_complete_callback(gpointer data);
gboolean auto_memberfunc_complete_callback(gpointer data);

#endif
