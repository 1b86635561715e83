// Document tabs: one notebook page and one Editor record per open document.
#include "tab.h"

#include <glib/gi18n.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "background_lexing.h"
#include "classbrowser.h"
#include "config_store.h"
#include "dialogs.h"
#include "document_end.h"
#include "editing_behaviours.h"
#include "goto_line.h"
#include "gtkscintilla.h"
#include "highlighting.h"
#include "keyboard_macro.h"
#include "main_window.h"
#include "main_window_callbacks.h"
#include "manual_browser.h"
#include "preferences.h"
#include "save_backup.h"
#include "session.h"

GSList *editors = nullptr;

namespace {

GtkScintilla *sci(Editor *editor) { return GTK_SCINTILLA(editor->scintilla); }

gchar *absolute_name(const gchar *name) {
  if (strchr(name, ':')) return g_strdup(name);
  g_autofree gchar *cwd = g_get_current_dir();
  gchar *absolute = rel2abs_new(name, cwd);
  return absolute ? absolute : g_strdup(name);
}

void set_label_markup(Editor *editor, const char *colour) {
  g_autofree gchar *markup = g_markup_printf_escaped("<span color=\"%s\">%s</span>", colour,
                                                     editor->file_shortname);
  gtk_label_set_markup(GTK_LABEL(editor->label), markup);
}

// The whole text of an editing tab, byte for byte.
std::string editor_text(Editor *editor) {
  gint length = gtk_scintilla_get_length(sci(editor));
  std::string text(static_cast<size_t>(length) + 1, '\0');
  gtk_scintilla_get_text(sci(editor), length + 1, &text[0]);
  text.resize(static_cast<size_t>(length));
  return text;
}

struct WriteJob;

bool stat_name(const gchar *name, struct stat *st) {
  g_autofree gchar *path = name_to_local_path(name);
  return path && stat(path, st) == 0;
}

gint64 mtime_ns(const struct stat &st) {
  return gint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

}  // namespace

void tab_note_disk_state(Editor *editor) {
  struct stat st {};
  editor->disk_known = editor->file_fullname != nullptr;
  // A file that is not there is noted with a size no file has: one made later by
  // someone else then counts as a change.
  const bool present = editor->disk_known && stat_name(editor->file_fullname->str, &st);
  editor->disk_mtime_ns = present ? mtime_ns(st) : 0;
  editor->disk_size = present ? gint64(st.st_size) : -1;
}

void tab_forget_disk_state(Editor *editor) { editor->disk_known = 0; }

gboolean tab_changed_on_disk(Editor *editor) {
  struct stat st {};
  if (!editor->disk_known || !editor->file_fullname || !stat_name(editor->file_fullname->str, &st))
    return FALSE;
  return mtime_ns(st) != editor->disk_mtime_ns || gint64(st.st_size) != editor->disk_size;
}

void tab_offer_reload_if_changed(Editor *editor) {
  if (!editor || !editor->scintilla || editor->io_pending || !tab_changed_on_disk(editor)) return;
  struct stat st {};
  stat_name(editor->file_fullname->str, &st);
  if (mtime_ns(st) == editor->disk_declined_mtime_ns && gint64(st.st_size) == editor->disk_declined_size)
    return;
  g_autofree gchar *text = g_strdup_printf(
      editor->saved ? _("The file '%s' has changed on disk.\n\nReload it?")
                    : _("The file '%s' has changed on disk.\n\nReload it, losing your changes?"),
      editor->file_shortname);
  if (dialogs_ask_yes_no(_("Changed on disk"), text) == DIALOG_YES) {
    tab_load_file(editor);
    return;
  }
  editor->disk_declined_mtime_ns = mtime_ns(st);
  editor->disk_declined_size = gint64(st.st_size);
}

// The file operations of one tab wait here for their turn, so that a save asked
// for while the file is still loading writes the loaded text (not the empty
// widget), and two saves of the tab reach the disk in the order they were made.
struct TabIoQueue {
  bool busy = false;
  std::deque<std::function<void()>> waiting;
  WriteJob *running_write = nullptr;
  int loads = 0;                // loads running or waiting
  std::vector<GdkEvent *> held_keys;  // typed while a load was pending, in order
  bool line_requested = false;  // a line was asked for while a load was pending:
  gint requested_line = 0;      // the loads end on it (counted from 1)
};

static void fit_line_number_margin(GtkScintilla *scintilla);

namespace {

// Writes under way, of open and of closed tabs; the editor waits for them at exit.
int writes_in_flight = 0;

// Runs `operation` now when no other file operation of the tab is under way,
// otherwise once those asked for before it have finished.
TabIoQueue *io_queue_of(Editor *editor) {
  if (!editor->io_queue) editor->io_queue = new TabIoQueue;
  return editor->io_queue;
}

void tab_io_run(Editor *editor, std::function<void()> operation) {
  TabIoQueue *queue = io_queue_of(editor);
  ++editor->io_pending;
  if (queue->busy) {
    queue->waiting.push_back(std::move(operation));
    return;
  }
  queue->busy = true;
  operation();
}

// An operation of a tab that is still open has finished: start the next one.
void tab_io_finished(Editor *editor) {
  TabIoQueue *queue = editor->io_queue;
  --editor->io_pending;
  queue->busy = false;
  if (queue->waiting.empty()) return;
  std::function<void()> next = std::move(queue->waiting.front());
  queue->waiting.pop_front();
  queue->busy = true;
  next();
}

// One asynchronous read of a tab's file. It holds the tab's cancellable: once
// that is cancelled (the tab closed), the record must not be touched any more.
struct LoadJob {
  Editor *editor;
  GCancellable *cancellable;
  std::string name;
  GInputStream *stream = nullptr;
  gchar *buffer = nullptr;
  gsize capacity = 0;
  gsize filled = 0;

  LoadJob(Editor *e, GCancellable *c, std::string n) : editor(e), cancellable(c), name(std::move(n)) {}
  ~LoadJob() {
    g_free(buffer);
    if (stream) g_object_unref(stream);
    g_object_unref(cancellable);
  }
  bool cancelled() const { return g_cancellable_is_cancelled(cancellable); }
};

// Hands keys held during a load to the tab's editing widget, in order. A key's
// handlers may run a nested main loop in which the tab is closed: the keys after it
// are then dropped with the tab. `page` is the tab's widget, kept alive by the
// caller. Returns whether the tab is still open.
bool deliver_held_keys(Editor *editor, GtkWidget *page, std::vector<GdkEvent *> &held) {
  bool open = editor_find_from_scintilla(page) == editor;
  for (GdkEvent *event : held) {
    if (open) gtk_widget_event(GTK_WIDGET(GTK_SCINTILLA(page)->scintilla), event);
    gdk_event_free(event);
    open = open && editor_find_from_scintilla(page) == editor;
  }
  held.clear();
  return open;
}

// A load of a tab that is still open has ended, successfully or not; a line asked
// for meanwhile is forgotten once no load is left. Keys typed during the loads go
// into the loaded text before the tab's next operation starts, so that a save asked
// for after them writes them. After a failed load they wait for that operation
// instead: a tab that could not load its file refuses to be saved over it until
// the user changes it, and keys typed before the failure was shown are no such
// decision.
void load_ended(Editor *editor) {
  TabIoQueue *queue = editor->io_queue;
  std::vector<GdkEvent *> held;
  if (--queue->loads == 0) {
    queue->line_requested = false;
    gtk_scintilla_set_read_only(sci(editor), 0);
    held.swap(queue->held_keys);
  }
  GtkWidget *page = GTK_WIDGET(g_object_ref(editor->scintilla));
  if (editor->load_failed) {
    tab_io_finished(editor);
    deliver_held_keys(editor, page, held);
  } else if (deliver_held_keys(editor, page, held)) {
    tab_io_finished(editor);
  }
  g_object_unref(page);
}

// Keys typed into a tab while its file loads wait for the loaded text and then go
// into it, in the order typed, as if typed after the load (a key that went into the
// text before the load would be thrown away with it).
gboolean hold_key_while_loading(GtkWidget *, GdkEvent *event, gpointer data) {
  TabIoQueue *queue = static_cast<Editor *>(data)->io_queue;
  if (!queue || queue->loads == 0) return FALSE;
  queue->held_keys.push_back(gdk_event_copy(event));
  return TRUE;
}

// Ends a load, successful or not, and lets the tab's next operation start.
void finish_load(LoadJob *job) {
  Editor *editor = job->cancelled() ? nullptr : job->editor;
  delete job;
  if (editor) load_ended(editor);
}

void tab_file_opened(GObject *source, GAsyncResult *result, gpointer data);
void tab_file_read(GObject *source, GAsyncResult *result, gpointer data);
void tab_file_closed(GObject *source, GAsyncResult *result, gpointer data);

void request_read(LoadJob *job) {
  g_input_stream_read_all_async(job->stream, job->buffer + job->filled,
                                job->capacity - job->filled, G_PRIORITY_DEFAULT,
                                job->cancellable, tab_file_read, job);
}

void report_error(const GError *error, const std::string &name) {
  gnome_vfs_print_error(error, name.c_str());
}

// A load that failed: the tab does not hold the file's text any more (or never
// did), so it must not be saved over the file until it changes (tab_file_save_now).
void fail_load(LoadJob *job, const GError *error) {
  job->editor->load_failed = 1;
  report_error(error, job->name);
  finish_load(job);
}

void tab_file_opened(GObject *source, GAsyncResult *result, gpointer data) {
  LoadJob *job = static_cast<LoadJob *>(data);
  g_autoptr(GError) error = nullptr;
  job->stream = G_INPUT_STREAM(g_file_read_finish(G_FILE(source), result, &error));
  if (job->cancelled()) {
    finish_load(job);
    return;
  }
  if (!job->stream) {
    fail_load(job, error);
    return;
  }
  // One byte more than the reported size, so that a read ending short shows the
  // end of the file; a file that grew meanwhile is read on in further requests.
  job->capacity = static_cast<gsize>(job->editor->file_size) + 1;
  job->buffer = static_cast<gchar *>(g_try_malloc(job->capacity));
  if (!job->buffer) {
    g_autoptr(GError) memory =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, _("Not enough memory to load the file"));
    fail_load(job, memory);
    return;
  }
  request_read(job);
}

void tab_file_read(GObject *source, GAsyncResult *result, gpointer data) {
  LoadJob *job = static_cast<LoadJob *>(data);
  g_autoptr(GError) error = nullptr;
  gsize bytes_read = 0;
  gboolean ok = g_input_stream_read_all_finish(G_INPUT_STREAM(source), result, &bytes_read, &error);
  if (job->cancelled()) {
    finish_load(job);
    return;
  }
  if (!ok) {
    fail_load(job, error);
    return;
  }
  job->filled += bytes_read;
  if (job->filled == job->capacity) {
    gsize grown = job->capacity * 2;
    gchar *buffer = static_cast<gchar *>(g_try_realloc(job->buffer, grown));
    if (buffer && grown <= static_cast<gsize>(G_MAXINT)) {
      job->buffer = buffer;
      job->capacity = grown;
      request_read(job);
      return;
    }
    if (buffer) job->buffer = buffer;
    g_autoptr(GError) memory =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, _("The file is too large to load"));
    fail_load(job, memory);
    return;
  }
  Editor *editor = job->editor;
  GtkScintilla *scintilla = sci(editor);
  // The loaded text is not an edit to undo. Without undo recording the widget does
  // not report leaving its save point, so the label and the title do not show the
  // tab as changed while a large text is inserted, and it keeps no second copy of
  // the text in its undo history; with its buffer made large enough first it does
  // not grow (and copy) it during the insertion. Nor is the insertion reported to
  // the "modified" handlers, which would be handed the whole text as a string of its
  // own; the line-number margin is fitted after.
  gtk_scintilla_set_undo_collection(scintilla, 0);
  background_lexing_stop(scintilla);
  gtk_scintilla_set_read_only(scintilla, 0);
  gtk_scintilla_clear_all(scintilla);
  const gint events = gtk_scintilla_get_mod_event_mask(scintilla);
  gtk_scintilla_set_mod_event_mask(scintilla, 0);
  gtk_scintilla_allocate(scintilla, static_cast<gint>(job->filled));
  const gboolean is_utf8 = g_utf8_validate(job->buffer, static_cast<gssize>(job->filled), nullptr);
  // A large text inserted as read is coloured ahead from the read buffer itself,
  // from before it is inserted; the colouring then frees the buffer.
  const gboolean shared = is_utf8 && background_lexing_start(scintilla, job->buffer, job->filled);
  tab_validate_buffer_and_insert(job->buffer, job->filled, editor, is_utf8);
  if (shared)
    background_lexing_text_in_place(scintilla);
  else
    g_free(job->buffer);
  job->buffer = nullptr;
  gtk_scintilla_set_read_only(scintilla, 1);  // until no load of the tab is left
  gtk_scintilla_set_mod_event_mask(scintilla, events);
  gtk_scintilla_set_undo_collection(scintilla, 1);
  fit_line_number_margin(scintilla);
  tab_reset_scintilla_after_open(editor);
  if (editor->io_queue->line_requested)
    goto_line_in_widget(sci(editor), editor->io_queue->requested_line);
  editor->load_failed = 0;
  tab_note_disk_state(editor);
  GInputStream *stream = job->stream;
  job->stream = nullptr;
  g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, nullptr, tab_file_closed,
                             g_strdup(job->name.c_str()));
  g_object_unref(stream);
  finish_load(job);
}

void tab_file_closed(GObject *source, GAsyncResult *result, gpointer data) {
  g_autofree gchar *name = static_cast<gchar *>(data);
  g_autoptr(GError) error = nullptr;
  if (!g_input_stream_close_finish(G_INPUT_STREAM(source), result, &error))
    gnome_vfs_print_error(error, name);
}

// A load that failed before its read began (the file's size unknown or too large).
void fail_load_before_read(Editor *editor, const GError *error) {
  editor->load_failed = 1;
  gnome_vfs_print_error(error, editor->file_fullname->str);
  load_ended(editor);
}

// Starts the load of a tab whose turn it is.
void tab_load_file_now(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  editor->saved_caret_pos = gtk_scintilla_get_current_pos(scintilla);
  editor->saved_caret_line = gtk_scintilla_line_from_position(scintilla, editor->saved_caret_pos);

  const gchar *name = editor->file_fullname->str;
  g_autoptr(GFile) file = name_to_gfile(name);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GFileInfo) info =
      g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_SIZE, G_FILE_QUERY_INFO_NONE, nullptr, &error);
  if (!info) {
    fail_load_before_read(editor, error);
    return;
  }
  editor->file_size = g_file_info_get_size(info);
  if (editor->file_size < 0 || editor->file_size >= G_MAXINT) {
    g_autoptr(GError) too_large =
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, _("The file is too large to load"));
    fail_load_before_read(editor, too_large);
    return;
  }
  if (!editor->io_cancellable) editor->io_cancellable = g_cancellable_new();
  LoadJob *job = new LoadJob(editor, G_CANCELLABLE(g_object_ref(editor->io_cancellable)), name);
  g_file_read_async(file, G_PRIORITY_DEFAULT, job->cancellable, tab_file_opened, job);
}

// One asynchronous write of a tab through a replacing stream: the text goes to a
// temporary file that takes the file's place only when the stream closes
// successfully, so a failed write leaves the old file whole. Where the file layer
// has to rewrite the file in place instead (a hard-linked file, a folder without
// write access, a file of another owner), it empties the file first; the old
// bytes are then kept beforehand and put back when the write fails. A write is
// never abandoned once it has begun: when the tab closes meanwhile, `editor` is
// cleared and the write finishes on its own.
struct WriteJob {
  Editor *editor;
  std::string name;
  std::string delete_after;  // Rename: the old file, deleted once the new one is written
  GFile *target = nullptr;   // the file replaced (a link's target)
  GOutputStream *stream = nullptr;
  std::string text;   // the tab's text as it was taken (UTF-8)
  std::string bytes;  // what is written (converted back when the file was converted)
  bool kept_old = false;  // old_bytes holds the file as it was before an in-place write
  std::string old_bytes;
  bool backed_up = false;  // backup holds old_bytes on disk while the file is rewritten
  SaveBackup backup;

  WriteJob(Editor *e, std::string n, std::string old)
      : editor(e), name(std::move(n)), delete_after(std::move(old)) {
    ++writes_in_flight;
  }
  ~WriteJob() {
    if (target) g_object_unref(target);
    --writes_in_flight;
  }
};

// Ends a write, successful or not, and lets the tab's next operation start.
void finish_write(WriteJob *job) {
  Editor *editor = job->editor;
  if (editor) editor->io_queue->running_write = nullptr;
  delete job;
  if (editor) tab_io_finished(editor);
}

// A write that failed: its temporary file is discarded (closing with a cancelled
// cancellable; a stream merely released would be closed normally and commit it),
// a file rewritten in place gets its old bytes back, and the error is shown.
void fail_write(WriteJob *job, const GError *error) {
  if (job->stream) {
    g_autoptr(GCancellable) abort = g_cancellable_new();
    g_cancellable_cancel(abort);
    g_output_stream_close(job->stream, abort, nullptr);
    g_clear_object(&job->stream);
  }
  if (job->kept_old) {
    g_autofree gchar *now = nullptr;
    gsize length = 0;
    bool intact = g_file_load_contents(job->target, nullptr, &now, &length, nullptr, nullptr) &&
                  job->old_bytes.compare(0, std::string::npos, now, length) == 0;
    g_autoptr(GError) restore_error = nullptr;
    bool restored = intact || g_file_replace_contents(job->target, job->old_bytes.data(),
                                                      job->old_bytes.size(), nullptr, FALSE,
                                                      G_FILE_CREATE_NONE, nullptr, nullptr,
                                                      &restore_error);
    if (!restored)
      printf("ERROR: cannot restore %s: %s\n", job->name.c_str(), restore_error->message);
    // The backup stays for as long as the file does not hold its old contents again.
    if (restored && job->backed_up) save_backup_finish(job->backup);
    // Put back by this tab: not a change made by someone else.
    if (!intact && restored && job->editor) tab_note_disk_state(job->editor);
  }
  report_error(error, job->name);
  finish_write(job);
}

void tab_file_write(GObject *source, GAsyncResult *result, gpointer data);
void tab_file_save_closed(GObject *source, GAsyncResult *result, gpointer data);
GFile *write_target(const gchar *name);

void tab_file_save_opened(GObject *source, GAsyncResult *result, gpointer data) {
  WriteJob *job = static_cast<WriteJob *>(data);
  g_autoptr(GError) error = nullptr;
  GFileOutputStream *stream = g_file_replace_finish(G_FILE(source), result, &error);
  if (!stream) {
    fail_write(job, error);
    return;
  }
  job->stream = G_OUTPUT_STREAM(stream);
  g_output_stream_write_all_async(job->stream, job->bytes.data(), job->bytes.size(),
                                  G_PRIORITY_DEFAULT, nullptr, tab_file_write, job);
}

// The write continuation: close (and so commit) the replacing stream.
void tab_file_write(GObject *source, GAsyncResult *result, gpointer data) {
  WriteJob *job = static_cast<WriteJob *>(data);
  g_autoptr(GError) error = nullptr;
  gboolean ok = g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, &error);
  if (!ok) {
    fail_write(job, error);
    return;
  }
  g_output_stream_close_async(job->stream, G_PRIORITY_DEFAULT, nullptr, tab_file_save_closed, job);
}

void tab_file_save_closed(GObject *source, GAsyncResult *result, gpointer data) {
  WriteJob *job = static_cast<WriteJob *>(data);
  g_autoptr(GError) error = nullptr;
  gboolean ok = g_output_stream_close_finish(G_OUTPUT_STREAM(source), result, &error);
  g_clear_object(&job->stream);
  if (!ok) {
    fail_write(job, error);
    return;
  }
  // Text typed while the write was under way is not in the file: the tab then
  // stays unsaved instead of claiming the newer text was saved.
  if (job->backed_up && !save_backup_finish(job->backup))
    printf("WARNING: %s may not be on disk yet; its former contents stay in %s\n", job->name.c_str(),
           job->backup.backup.c_str());
  Editor *editor = job->editor;
  if (editor) editor->load_failed = 0;  // the file now holds what the tab wrote
  if (editor) tab_note_disk_state(editor);
  if (editor && editor_text(editor) == job->text) gtk_scintilla_set_save_point(sci(editor));
  register_file_opened(job->name.c_str());
  if (!job->delete_after.empty()) {
    // The old name goes unless it is the file just written (renamed onto itself,
    // or onto a link to itself).
    g_autoptr(GFile) old_file = write_target(job->delete_after.c_str());
    g_autoptr(GFile) new_file = write_target(job->name.c_str());
    g_autoptr(GFile) old_name = name_to_gfile(job->delete_after.c_str());
    if (!g_file_equal(old_file, new_file)) g_file_delete(old_name, nullptr, nullptr);
  }
  // After a Rename's old file has gone, so that its records go from the browser.
  if (editor) classbrowser_update();
  finish_write(job);
}

// The file a write replaces. The file layer writes a symbolic link's target in
// place, truncating it before the new text is written; replacing the target
// itself goes through a temporary file and keeps the link.
GFile *write_target(const gchar *name) {
  g_autofree gchar *path = name_to_local_path(name);
  if (path) {
    g_autofree gchar *real = realpath(path, nullptr);
    if (real) return g_file_new_for_path(real);
  }
  return name_to_gfile(name);
}

// True when the file layer may rewrite the local file in place rather than
// replace it with a new one: it does so for hard-linked files, in folders it
// cannot create a file in, and for files whose owner or group it cannot give the
// new file.
bool may_write_in_place(GFile *target) {
  g_autofree gchar *path = g_file_get_path(target);
  struct stat st {};
  if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (st.st_nlink > 1) return true;
  g_autofree gchar *folder = g_path_get_dirname(path);
  if (access(folder, W_OK) != 0) return true;
  return geteuid() != 0 && (st.st_uid != geteuid() || st.st_gid != getegid());
}

// Starts the write of a tab whose turn it is.
void tab_file_save_now(Editor *editor, const std::string &delete_after) {
  // A tab whose file could not be read holds nothing of it (or an older text):
  // written unchanged, it would replace the file. Once the user changes the
  // text, saving it is what they ask for.
  if (editor->load_failed && editor->saved) {
    report_vfs_error(editor->file_fullname->str,
                     _("Not saved: the file could not be read into this tab, so the tab does not "
                       "hold its contents. Change the text to save it anyway."),
                     nullptr, main_window.window);
    tab_io_finished(editor);
    return;
  }
  // Someone else's newer contents are not replaced without a question. A Rename
  // writes a new name, so there is nothing of the tab's to compare with.
  if (delete_after.empty() && tab_changed_on_disk(editor)) {
    g_autofree gchar *text = g_strdup_printf(
        _("The file '%s' has changed on disk since it was loaded or saved.\n\n"
          "Overwrite it with the text of this tab?"),
        editor->file_shortname);
    if (dialogs_ask_yes_no(_("Changed on disk"), text) != DIALOG_YES) {
      tab_io_finished(editor);
      return;
    }
  }
  // The text is taken now, after every earlier load or write of the tab.
  std::string text = editor_text(editor);
  std::string bytes = text;
  if (editor->converted_to_utf) {
    g_autoptr(GError) convert_error = nullptr;
    gsize written = 0;
    g_autofree gchar *converted =
        g_locale_from_utf8(text.data(), text.size(), nullptr, &written, &convert_error);
    if (converted) {
      bytes.assign(converted, written);
    } else {
      // The file's encoding cannot hold some character of the text: writing it
      // as UTF-8 changes the bytes of every other non-ASCII character as well.
      g_autofree gchar *question = g_strdup_printf(
          _("The text of '%s' holds characters that the file's encoding cannot represent (%s).\n\n"
            "Save it as UTF-8?"),
          editor->file_shortname, convert_error->message);
      if (dialogs_ask_yes_no(_("Save as UTF-8"), question) != DIALOG_YES) {
        tab_io_finished(editor);
        return;
      }
      editor->converted_to_utf = 0;
    }
  }
  WriteJob *job = new WriteJob(editor, editor->file_fullname->str, delete_after);
  editor->io_queue->running_write = job;
  job->text = std::move(text);
  job->bytes = std::move(bytes);
  job->target = write_target(job->name.c_str());
  if (may_write_in_place(job->target)) {
    gchar *old = nullptr;
    gsize length = 0;
    if (g_file_load_contents(job->target, nullptr, &old, &length, nullptr, nullptr)) {
      job->old_bytes.assign(old, length);
      job->kept_old = true;
      g_free(old);
      g_autofree gchar *path = g_file_get_path(job->target);
      std::string backup_error;
      job->backed_up = save_backup_create(path, job->old_bytes, &job->backup, &backup_error);
      if (!job->backed_up) {
        // Without a copy on disk a crash during the write would tear the file.
        g_autoptr(GError) error = g_error_new(G_IO_ERROR, G_IO_ERROR_FAILED,
                                              _("Not saved: no backup of the file could be made "
                                                "before rewriting it (%s)"),
                                              backup_error.c_str());
        fail_write(job, error);
        return;
      }
    }
  }
  // Not G_FILE_CREATE_PRIVATE: new files get 0666 less the umask; an existing
  // file keeps its permissions.
  g_file_replace_async(job->target, nullptr, FALSE, G_FILE_CREATE_NONE, G_PRIORITY_DEFAULT, nullptr,
                       tab_file_save_opened, job);
}

}  // namespace

Editor *tab_new_editor() {
  Editor *editor = g_new0(Editor, 1);
  editors = g_slist_append(editors, editor);
  return editor;
}

void tab_cancel_io(Editor *editor) {
  if (editor->io_cancellable) g_cancellable_cancel(editor->io_cancellable);
  if (TabIoQueue *queue = editor->io_queue) {
    if (queue->running_write) queue->running_write->editor = nullptr;
    queue->running_write = nullptr;
    queue->waiting.clear();
  }
}

void tab_wait_for_writes() {
  while (writes_in_flight > 0) g_main_context_iteration(nullptr, TRUE);
}

void tab_free_editor(Editor *editor) {
  tab_cancel_io(editor);
  g_clear_object(&editor->io_cancellable);
  if (editor->io_queue)
    for (GdkEvent *event : editor->io_queue->held_keys) gdk_event_free(event);
  delete editor->io_queue;
  keyboard_macro_empty_old(editor);
  if (editor->file_fullname) g_string_free(editor->file_fullname, TRUE);
  if (editor->opened_from) g_string_free(editor->opened_from, TRUE);
  if (editor->kind != KIND_HELP) g_free(editor->file_shortname);
  g_free(editor->help_function);
  g_free(editor);
}

gint tab_create_new(gint kind, GString *name) {
  if (DEBUG_MODE && name) printf("DEBUG: tab:tab_create_new:filename->str: %s\n", name->str);

  g_autofree gchar *full_name = nullptr;
  gboolean exists = FALSE;
  if (name) {
    full_name = absolute_name(name->str);
    exists = name_exists(full_name);
    if (!exists && kind != KIND_HELP) {
      g_autofree gchar *text = g_strdup_printf(
          _("The file %s was not found.\n\nWould you like to create it as an empty document?"),
          name->str);
      if (dialogs_ask_yes_no(_("File not found"), text) != DIALOG_YES) return 0;
    }
  }
  close_saved_empty_Untitled();
  Editor *editor = tab_new_editor();
  editor->kind = kind;
  // A new tab holds no unsaved text: the title shown while it is set up and its
  // file loads says so.
  editor->saved = 1;

  if (kind == KIND_HELP) {
    if (!tab_create_help(editor, name)) {
      editors = g_slist_remove(editors, editor);
      tab_free_editor(editor);
      update_app_title();
      return 1;
    }
  } else {
    editor->kind = KIND_PLAIN;
    editor->scintilla = gtk_scintilla_new();
    GtkWidget *keys = GTK_WIDGET(sci(editor)->scintilla);
    g_signal_connect(keys, "key-press-event", G_CALLBACK(hold_key_while_loading), editor);
    g_signal_connect(keys, "key-release-event", G_CALLBACK(hold_key_while_loading), editor);
    tab_set_general_scintilla_properties(editor);
    editor->label = gtk_label_new(_("Untitled"));
    gtk_widget_show(editor->label);

    if (full_name) {
      editor->file_fullname = g_string_new(full_name);
      editor->file_shortname = name_last_component(full_name);
      if (exists)
        tab_load_file(editor);
      else
        tab_note_disk_state(editor);
      tab_check_language(editor);
      editor->untitled = 0;
    } else {
      editor->file_fullname = g_string_new("Untitled");
      editor->file_shortname = g_strdup("Untitled");
      Editor *current = main_window.current_editor;
      if (current && current->file_fullname)
        editor->opened_from = get_folder(current->file_fullname->str);
      editor->untitled = 1;
    }

    GtkNotebook *notebook = GTK_NOTEBOOK(main_window.notebook);
    gtk_notebook_append_page(notebook, editor->scintilla, editor->label);
    gtk_scintilla_set_save_point(sci(editor));
    g_signal_connect(editor->scintilla, "char_added", G_CALLBACK(char_added), nullptr);
    g_signal_connect(editor->scintilla, "update_ui", G_CALLBACK(update_ui), nullptr);
    gtk_notebook_set_current_page(notebook, -1);
    gtk_scintilla_goto_pos(sci(editor), 0);
    gtk_scintilla_grab_focus(sci(editor));
    main_window.current_editor = editor;
  }
  editor->saved = 1;
  update_app_title();
  // Last, once the tab is whole: the update handles the window's events while it
  // reads the files, and one of them may close this tab or quit.
  if (kind != KIND_HELP && full_name) classbrowser_update();
  return 1;
}

gint switch_to_file_or_open(const gchar *name, gint line) {
  g_autofree gchar *full_name = convert_to_full(name);
  if (!full_name) full_name = g_strdup(name);

  // The same file under another name (a link, "..", a hard link) is the same tab.
  struct stat wanted {};
  const bool wanted_known = stat_name(full_name, &wanted);
  auto same_file = [&](Editor *editor) {
    if (!editor->file_fullname) return false;
    if (strcmp(editor->file_fullname->str, full_name) == 0) return true;
    if (editor->kind == KIND_HELP) return false;
    struct stat st {};
    return wanted_known && !editor->untitled && stat_name(editor->file_fullname->str, &st) &&
           st.st_dev == wanted.st_dev && st.st_ino == wanted.st_ino;
  };
  gint page = 0;
  for (GSList *item = editors; item; item = item->next, ++page) {
    Editor *editor = static_cast<Editor *>(item->data);
    if (same_file(editor)) {
      gtk_notebook_set_current_page(GTK_NOTEBOOK(main_window.notebook), page);
      main_window.current_editor = editor;
      on_reload1_activate(nullptr, nullptr);
      goto_line_int(line);
      return 1;
    }
  }

  GString *full = g_string_new(full_name);
  if (tab_create_new(KIND_PLAIN, full)) goto_line_int(line);
  g_string_free(full, TRUE);
  register_file_opened(full_name);
  return 1;
}

Editor *editor_find_from_scintilla(GtkWidget *widget) {
  for (GSList *item = editors; item; item = item->next) {
    Editor *editor = static_cast<Editor *>(item->data);
    if (editor->scintilla == widget) return editor;
  }
  return nullptr;
}

Editor *editor_find_from_help(gpointer object) {
  for (GSList *item = editors; item; item = item->next) {
    Editor *editor = static_cast<Editor *>(item->data);
    if (static_cast<gpointer>(editor->help_scrolled_window) == object ||
        static_cast<gpointer>(editor->help_document) == object)
      return editor;
  }
  return nullptr;
}

void close_saved_empty_Untitled() {
  if (!editors) return;
  Editor *first = static_cast<Editor *>(editors->data);
  if (first->untitled && first->saved && first->scintilla &&
      gtk_scintilla_get_length(sci(first)) == 0)
    try_close_page(first);
}

// The text is read-only from the moment a load is asked for until no load of the
// tab is left: the load replaces the whole text, so whatever was pasted or changed
// meanwhile would be thrown away after the tab had shown it as changed (typed keys
// wait for the load instead, hold_key_while_loading).
void tab_load_file(Editor *editor) {
  ++io_queue_of(editor)->loads;
  gtk_scintilla_set_read_only(sci(editor), 1);
  tab_io_run(editor, [editor] { tab_load_file_now(editor); });
}

gboolean tab_goto_line_after_load(Editor *editor, gint line) {
  TabIoQueue *queue = editor->io_queue;
  if (!queue || queue->loads == 0) return FALSE;
  queue->line_requested = true;
  queue->requested_line = line;
  return TRUE;
}

void tab_validate_buffer_and_insert(const gchar *buffer, gsize length, Editor *editor, gboolean is_utf8) {
  GtkScintilla *scintilla = sci(editor);
  if (is_utf8) {
    gtk_scintilla_add_text(scintilla, static_cast<gint>(length), buffer);
    editor->converted_to_utf = 0;
    return;
  }
  g_autoptr(GError) error = nullptr;
  gsize converted_length = 0;
  g_autofree gchar *converted = g_locale_to_utf8(buffer, static_cast<gssize>(length), nullptr,
                                                 &converted_length, &error);
  if (!converted) {
    printf("Quillon UTF-8 Error: %s\n", error->message);
    gtk_scintilla_add_text(scintilla, static_cast<gint>(length), buffer);
    return;
  }
  printf("Converted to UTF-8 size: %d\n", static_cast<int>(converted_length));
  gtk_scintilla_add_text(scintilla, static_cast<gint>(converted_length), converted);
  editor->converted_to_utf = 1;
}

void tab_reset_scintilla_after_open(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  gtk_scintilla_empty_undo_buffer(scintilla);
  gtk_scintilla_set_save_point(scintilla);
  gtk_scintilla_goto_line(scintilla, editor->saved_caret_line);
  gtk_scintilla_scroll_caret(scintilla);
  // Keys typed while several files load go to the tab shown, not to one whose
  // load happens to end later.
  if (main_window.current_editor == editor) gtk_scintilla_grab_focus(scintilla);
}

void tab_file_save(Editor *editor, const gchar *delete_after) {
  std::string old_name = delete_after ? delete_after : "";
  tab_io_run(editor, [editor, old_name] { tab_file_save_now(editor, old_name); });
}

void tab_report_leftover_backups() {
  for (const SaveBackup &left : save_backup_leftovers()) {
    g_autofree gchar *text = g_strdup_printf(
        _("A save of %s was interrupted while the file was rewritten. Its former contents are "
          "kept in %s."),
        left.original.c_str(), left.backup.c_str());
    printf("WARNING: %s\n", text);
    dialogs_show_error(text, main_window.window);
  }
}

void gnome_vfs_print_error(const GError *error, const gchar *name) {
  report_vfs_error(name, nullptr, error, main_window.window);
}

void report_vfs_error(const gchar *name, const gchar *detail, const GError *error,
                      GtkWidget *parent_window) {
  g_autofree gchar *first = name ? g_strdup_printf(_("File access error:\n %s: "), name)
                                 : g_strdup(_("File access error: \n"));
  g_autofree gchar *second = error ? g_strdup(error->message)
                                   : g_strconcat(detail ? detail : "", "\n", nullptr);
  g_autofree gchar *text = g_strdup_printf("%s %s", first, second);
  dialogs_show_error(text, parent_window);
}

// The label of a saved tab is black, of a changed one red; the title follows.
static void show_save_state(GtkWidget *scintilla, gint saved) {
  Editor *editor = editor_find_from_scintilla(scintilla);
  if (!editor) return;
  if (editor->file_shortname) {
    set_label_markup(editor, saved ? "black" : "red");
    editor->saved = saved;
  }
  update_app_title();
}

void tab_show_name(Editor *editor) {
  if (editor->label && editor->file_shortname) set_label_markup(editor, editor->saved ? "black" : "red");
  update_app_title();
}

void save_point_reached(GtkWidget *scintilla, gpointer) { show_save_state(scintilla, 1); }
void save_point_left(GtkWidget *scintilla, gpointer) { show_save_state(scintilla, 0); }

void register_file_opened(const gchar *name) {
  main_window_add_to_reopen_menu(name);
  GString *folder = get_folder(name);
  config_set_string("Quillon/general/last_opened_folder", folder->str);
  g_string_free(folder, TRUE);
  config_sync();
}

gboolean editor_is_local(Editor *editor) {
  if (name_is_local(editor->file_fullname->str)) return TRUE;
  printf("FALSE - not local!!!\n");
  return FALSE;
}

gchar *editor_convert_to_local(Editor *editor) {
  if (!editor_is_local(editor)) return nullptr;
  return name_to_local_path(editor->file_fullname->str);
}

gboolean is_php_file(const gchar *name) {
  return file_extension_in_list(name, preferences.php_file_extensions.c_str());
}
gboolean is_css_file(const gchar *name) { return file_extension_in_list(name, "css"); }
gboolean is_cxx_file(const gchar *name) { return file_extension_in_list(name, "cxx,c,h"); }
gboolean is_perl_file(const gchar *name) { return file_extension_in_list(name, "pl"); }
gboolean is_python_file(const gchar *name) { return file_extension_in_list(name, "py"); }
gboolean is_sql_file(const gchar *name) { return file_extension_in_list(name, "sql"); }

void tab_check_language(Editor *editor) {
  tab_check_php_file(editor);
  tab_check_css_file(editor);
  tab_check_cxx_file(editor);
  tab_check_perl_file(editor);
  tab_check_python_file(editor);
  tab_check_sql_file(editor);
}

void tab_check_php_file(Editor *editor) {
  if (is_php_file(editor->file_fullname->str)) set_editor_to_php(editor);
}
void tab_check_css_file(Editor *editor) {
  if (is_css_file(editor->file_fullname->str)) set_editor_to_css(editor);
}
void tab_check_cxx_file(Editor *editor) {
  if (is_cxx_file(editor->file_fullname->str)) set_editor_to_cxx(editor);
}
void tab_check_perl_file(Editor *editor) {
  if (is_perl_file(editor->file_fullname->str)) set_editor_to_perl(editor);
}
void tab_check_python_file(Editor *editor) {
  if (is_python_file(editor->file_fullname->str)) set_editor_to_python(editor);
}
void tab_check_sql_file(Editor *editor) {
  if (is_sql_file(editor->file_fullname->str)) set_editor_to_sql(editor);
}

// The widget's modification kinds handed to the "modified" handlers: text
// inserted, text deleted.
constexpr gint kModifiedTextEvents = 0x1 | 0x2;
// The widget itself opens a fold whose header line stops being a header.
constexpr gint kAutomaticFoldOnChange = 0x4;

static void connect_once(GtkWidget *widget, const char *signal, GCallback handler) {
  guint id = g_signal_lookup(signal, G_OBJECT_TYPE(widget));
  if (!g_signal_handler_find(widget,
                             static_cast<GSignalMatchType>(G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_FUNC),
                             id, 0, nullptr, reinterpret_cast<gpointer>(handler), nullptr))
    g_signal_connect(widget, signal, handler, nullptr);
}


// The fold margin of PHP tabs: margin 2 shows the seven folder markers.
static void tab_set_folding_margin(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  // Fold-level changes are followed inside the widget rather than by a handler:
  // styling a large file changes the level of every line, a signal each.
  gtk_scintilla_set_automatic_fold(scintilla, kAutomaticFoldOnChange);
  gtk_scintilla_set_fold_flags(scintilla, 16);
  gtk_scintilla_set_margin_type_n(scintilla, 2, 0);
  gtk_scintilla_set_margin_mask_n(scintilla, 2, static_cast<gint>(0xFE000000u));
  gtk_scintilla_set_margin_sensitive_n(scintilla, 2, 1);
  gtk_scintilla_set_margin_width_n(scintilla, 2, 14);
  static const struct {
    gint marker, symbol;
  } markers[] = {{31, 14}, {30, 12}, {29, 9}, {28, 10}, {25, 13}, {26, 15}, {27, 11}};
  for (const auto &m : markers) {
    gtk_scintilla_marker_define(scintilla, m.marker, m.symbol);
    gtk_scintilla_marker_set_fore(scintilla, m.marker, 0xFFFFFF);
    gtk_scintilla_marker_set_back(scintilla, m.marker, 0);
  }
  // Once per widget: making a tab PHP again must not add second handlers.
  connect_once(editor->scintilla, "margin_click", G_CALLBACK(margin_clicked));
}

// A tab's language: the highlighting set-up of the editing widget and the kind
// change together.
static void set_editor_language(Editor *editor, void (*set_lexer)(Editor *), gint kind) {
  set_lexer(editor);
  editor->kind = kind;
}

void set_editor_to_php(Editor *editor) {
  set_editor_language(editor, tab_php_set_lexer, KIND_PHP);
  tab_set_folding_margin(editor);
}
void set_editor_to_css(Editor *editor) { set_editor_language(editor, tab_css_set_lexer, KIND_CSS); }
void set_editor_to_sql(Editor *editor) { set_editor_language(editor, tab_sql_set_lexer, KIND_SQL); }
void set_editor_to_cxx(Editor *editor) { set_editor_language(editor, tab_cxx_set_lexer, KIND_CXX); }
void set_editor_to_perl(Editor *editor) {
  set_editor_language(editor, tab_perl_set_lexer, KIND_PERL);
}
void set_editor_to_python(Editor *editor) {
  set_editor_language(editor, tab_python_set_lexer, KIND_PYTHON);
}

// The line-number margin is as wide as the largest line number needs, five digits
// at least. The width is recomputed only when the number of digits changes.
static const char *const kMarginDigitsKey = "quillon-line-number-digits";

static void fit_line_number_margin(GtkScintilla *scintilla) {
  gint digits = 5;
  for (gint lines = gtk_scintilla_get_line_count(scintilla); lines >= 100000; lines /= 10) ++digits;
  if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(scintilla), kMarginDigitsKey)) == digits) return;
  g_object_set_data(G_OBJECT(scintilla), kMarginDigitsKey, GINT_TO_POINTER(digits));
  const std::string widest = "_" + std::string(size_t(digits), '9');
  gtk_scintilla_set_margin_width_n(scintilla, 0, gtk_scintilla_text_width(scintilla, 33, widest.c_str()));
}

static void lines_changed(GtkWidget *widget, gint, gint, const gchar *, gint, gint lines_added, gint,
                          gint, gint, gpointer) {
  if (lines_added != 0) fit_line_number_margin(GTK_SCINTILLA(widget));
}

void tab_set_general_scintilla_properties(Editor *editor) {
  GtkScintilla *scintilla = sci(editor);
  gtk_scintilla_set_backspace_unindents(scintilla, 1);
  gtk_scintilla_autoc_set_choose_single(scintilla, 0);
  gtk_scintilla_autoc_set_ignore_case(scintilla, 1);
  gtk_scintilla_autoc_set_drop_rest_of_word(scintilla, 0);
  gtk_scintilla_set_code_page(scintilla, 65001);
  g_signal_connect(editor->scintilla, "save_point_reached", G_CALLBACK(save_point_reached), nullptr);
  g_signal_connect(editor->scintilla, "save_point_left", G_CALLBACK(save_point_left), nullptr);
  g_signal_connect(editor->scintilla, "macro_record", G_CALLBACK(macro_record), nullptr);
  g_signal_connect(editor->scintilla, "modified", G_CALLBACK(lines_changed), nullptr);
  // Only insertions and deletions reach the "modified" handlers. By default the widget also reports every line state
  // and marker it sets: when a large file is styled that is a signal per line,
  // several million of them, which cost more than the styling itself.
  gtk_scintilla_set_mod_event_mask(scintilla, kModifiedTextEvents);
  document_end_take_keys(scintilla);
  tab_set_configured_scintilla_properties(editor->scintilla, preferences);
  gtk_widget_show(editor->scintilla);
}

// Every style number a character can carry.
constexpr gint kStyleCount = 256;

// Wrapping lays out every line of the document, and laying out measures each run of
// text; with a proportional font every run goes through the text shaper, which is
// most of the time a wrapped large file takes. Marked styles whose font proves
// monospaced over ASCII are measured arithmetically instead (the same positions, so
// the same wrapping and drawing); the component rejects proportional fonts itself,
// so every style is marked, whatever font the settings give it. Marked again with the
// other settings whenever they are applied.
static void allow_monospaced_measuring(GtkScintilla *scintilla) {
  for (gint style = 0; style < kStyleCount; ++style)
    gtk_scintilla_style_set_check_monospaced(scintilla, style, TRUE);
}

void tab_set_configured_scintilla_properties(GtkWidget *widget, const Preferences &prefs) {
  GtkScintilla *scintilla = GTK_SCINTILLA(widget);
  gtk_scintilla_set_margin_width_n(scintilla, 1, 0);
  gtk_scintilla_set_margin_width_n(scintilla, 2, 0);

  gtk_scintilla_set_wrap_mode(scintilla, prefs.linewrapping);
  gtk_scintilla_set_h_scroll_bar(scintilla, prefs.linewrapping ? 0 : 1);
  allow_monospaced_measuring(scintilla);

  gtk_scintilla_style_set_font(scintilla, 33, prefs.line_numbers_font.c_str());
  gtk_scintilla_style_set_fore(scintilla, 33, prefs.line_numbers_fore);
  gtk_scintilla_style_set_back(scintilla, 33, prefs.line_numbers_back);
  gtk_scintilla_style_set_size(scintilla, 33, prefs.line_numbers_size);
  // Measured again in the margin's font, which may have just changed.
  g_object_set_data(G_OBJECT(scintilla), kMarginDigitsKey, nullptr);
  fit_line_number_margin(scintilla);

  gtk_scintilla_set_indentation_guides(scintilla, prefs.showindentationguides);
  gtk_scintilla_set_edge_mode(scintilla, prefs.edgemode);
  gtk_scintilla_set_edge_column(scintilla, prefs.edgecolumn);
  gtk_scintilla_set_edge_colour(scintilla, prefs.edgecolour);

  gtk_scintilla_set_caret_fore(scintilla, 0);
  gtk_scintilla_set_caret_width(scintilla, 2);
  gtk_scintilla_set_caret_period(scintilla, 250);

  gtk_scintilla_autoc_set_choose_single(scintilla, 1);

  gtk_scintilla_set_use_tabs(scintilla, prefs.use_tabs_instead_spaces);
  gtk_scintilla_set_tab_indents(scintilla, 1);
  gtk_scintilla_set_backspace_unindents(scintilla, 1);

  // Crossed on purpose: the tab width follows the indentation size and the
  // indentation width the tab size; the preferences dialog keeps them equal.
  gtk_scintilla_set_tab_width(scintilla, prefs.indentationsize);
  gtk_scintilla_set_indent(scintilla, prefs.tabsize);

  gtk_scintilla_style_set_font(scintilla, 32, prefs.default_style_font.c_str());
  gtk_scintilla_style_set_size(scintilla, 32, prefs.default_style_size);
  gtk_scintilla_style_set_italic(scintilla, 32, prefs.default_style_italic);
  gtk_scintilla_style_set_bold(scintilla, 32, prefs.default_style_bold);
  gtk_scintilla_style_set_fore(scintilla, 32, prefs.default_style_fore);
  gtk_scintilla_style_set_back(scintilla, 32, prefs.default_style_back);
}

void debug_dump_editors() {
  std::string rule(62, '-');
  printf("%s\n", rule.c_str());
  printf("Quillon Debug Output\n\n");
  gint number = 1;
  for (GSList *item = editors; item; item = item->next, ++number) {
    Editor *editor = static_cast<Editor *>(item->data);
    printf("Editor number    :%d\n", number);
    printf("Scintilla widget :%p\n", static_cast<void *>(editor->scintilla));
    if (editor->scintilla)
      printf("Scintilla lexer :%p\n",
             reinterpret_cast<void *>(static_cast<gintptr>(gtk_scintilla_get_lexer(sci(editor)))));
    printf("Scintilla ID     :%d\n", 0);
    printf("File mtime       :%d\n", 0);
    printf("File shortname   :%s\n", editor->file_shortname ? editor->file_shortname : "");
    printf("File fullname    :%s\n", editor->file_fullname ? editor->file_fullname->str : "");
    if (editor->opened_from) printf("Opened from      :%s\n", editor->opened_from->str);
    printf("Saved?           :%d\n", editor->saved);
    printf("Converted to UTF?:%d\n\n", editor->converted_to_utf);
  }
  printf("%s\n", rule.c_str());
}
