// The session file and the recent-files submenu on top of the editor's tabs.
#include "session.h"

#include <glib/gstdio.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "config_store.h"
#include "editor.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "preferences.h"
#include "recent_files.h"
#include "session_file.h"
#include "tab.h"

void session_save() {
  const std::string path = session_file_path();
  g_remove(path.c_str());
  if (!preferences.save_session || !editors) return;

  std::vector<SessionEntry> entries;
  for (GSList *item = editors; item; item = item->next) {
    const Editor *editor = static_cast<const Editor *>(item->data);
    SessionEntry entry;
    entry.current = editor == main_window.current_editor;
    if (editor->kind == KIND_HELP) {
      if (!editor->help_function) continue;
      entry.help = true;
      entry.text = editor->help_function;
    } else {
      if (editor->untitled || !editor->file_fullname) continue;
      entry.text = editor->file_fullname->str;
    }
    entries.push_back(entry);
  }
  std::string error;
  std::vector<std::string> refused;
  if (!session_file_write(path, entries, &error, &refused))
    printf("ERROR: cannot save session to %s\n", path.c_str());
  for (const std::string &name : refused) {
    g_autofree gchar *shown = g_strescape(name.c_str(), nullptr);
    printf("WARNING: the name %s holds a line feed; it is not kept in the session\n", shown);
  }
}

// The notebook page of a tab: its editing widget, or its help page.
static gint page_of(const Editor *editor) {
  GtkWidget *page = editor->scintilla ? editor->scintilla : editor->help_scrolled_window;
  return page ? gtk_notebook_page_num(GTK_NOTEBOOK(main_window.notebook), page) : -1;
}

// After a Quit given while the session was reopened: the entries from |from| on had
// no tab yet, so the session the Quit wrote lacks them. They go back after its lines,
// and a mark among them stays (the tab current at the Quit was only the last one
// reopened by then).
static void keep_entries_not_reopened(const std::string &path, const std::vector<SessionEntry> &entries,
                                      size_t from) {
  if (!preferences.save_session) return;
  std::vector<SessionEntry> kept;
  if (session_file_read(path, &kept) == SessionReadResult::unreadable) return;
  const bool mark_later = std::any_of(entries.begin() + std::ptrdiff_t(from), entries.end(),
                                      [](const SessionEntry &entry) { return entry.current; });
  if (mark_later)
    for (SessionEntry &entry : kept) entry.current = false;
  kept.insert(kept.end(), entries.begin() + std::ptrdiff_t(from), entries.end());
  if (!session_file_write(path, kept)) printf("ERROR: cannot save session to %s\n", path.c_str());
}

void session_reopen() {
  const std::string path = session_file_path();
  std::vector<SessionEntry> entries;
  switch (session_file_read(path, &entries)) {
    case SessionReadResult::missing:
      return;
    case SessionReadResult::unreadable:
      printf("ERROR: cannot open session file (%s)\n", path.c_str());
      return;
    case SessionReadResult::read:
      break;
  }

  gint page = -1;  // the last page, unless a marked tab opens
  size_t next = 0;
  for (; next < entries.size(); ++next) {
    // A Quit handled while a tab was opened (a class-browser update handles the
    // window's events) has closed the tabs and written them to the session.
    if (main_window_quitting()) {
      keep_entries_not_reopened(path, entries, next);
      return;
    }
    const SessionEntry &entry = entries[next];
    if (entry.help) {
      // A topic without a manual page makes no tab: the line is dropped.
      GString *topic = g_string_new(entry.text.c_str());
      tab_create_new(KIND_HELP, topic);
      g_string_free(topic, TRUE);
    } else {
      switch_to_file_or_open(entry.text.c_str(), 0);
    }
    if (entry.current && main_window.current_editor) page = page_of(main_window.current_editor);
  }
  gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), page);
  g_remove(path.c_str());
}

void main_window_update_reopen_menu() {
  for (int i = 0; i < RECENT_FILES_COUNT; ++i) {
    GtkWidget *item = main_window_recent_item(i);
    if (!item) continue;
    const std::string name = recent_files_get(i);
    if (name == RECENT_FILES_EMPTY) {
      gtk_widget_hide(item);
      continue;
    }
    // The label is plain text: no markup and no mnemonic in file names.
    gtk_menu_item_set_use_underline(GTK_MENU_ITEM(item), FALSE);
    gtk_menu_item_set_label(GTK_MENU_ITEM(item), name.c_str());
    gtk_widget_show(item);
  }
}

void main_window_add_to_reopen_menu(const gchar *name) {
  if (!name) return;
  recent_files_add(name);
  main_window_update_reopen_menu();
  config_sync();
}

void reopen_recent(GtkWidget *, gpointer number) {
  const std::string name = recent_files_get(GPOINTER_TO_INT(number));
  if (DEBUG_MODE) printf("DEBUG: main_window_callbacks:reopen_recent:filename: %s\n", name.c_str());
  if (name == RECENT_FILES_EMPTY) return;
  switch_to_file_or_open(name.c_str(), 0);
}
