// The syntax check (see the header).
#include "syntax_check.h"

#include <glib/gi18n.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "editor.h"
#include "goto_line.h"
#include "main_window.h"
#include "preferences.h"
#include "syntax_output.h"
#include "tab.h"

namespace {

// The editing component's indicator that draws the error underline (set up with the
// highlighting).
constexpr gint kErrorIndicator = 0;

// Covers one whole lint run, both reading the output and waiting for the exit, not each step
// separately.
gint time_limit_ms = 30000;

// A lint run prints a few lines; what an interpreter prints beyond this is read and
// dropped, so that one that floods its output cannot fill the memory meanwhile.
constexpr size_t kOutputLimit = 1 << 20;

// In the child: a process group of its own, so that a stand-in script and whatever
// it started can be ended together.
void own_process_group(gpointer) { setpgid(0, 0); }

// Must run before the child is reaped, while its pid cannot yet belong to another process. The
// negative pid addresses the whole group; the second kill reaches the child even when no such
// group exists.
void end_process_group(GPid pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
}

// Deadlines are in microseconds of the monotonic clock, so changing the system time does not move
// them. The division rounds down: with 999 microseconds left the result is already 0, which
// callers take as expired.
gint64 remaining_ms(gint64 deadline) {
  gint64 left = (deadline - g_get_monotonic_time()) / 1000;
  return left < 0 ? 0 : left;
}

// A single write may take only part of the data, so the loop goes on from where it stopped.
bool write_all(int fd, const gchar *data, gsize length) {
  while (length > 0) {
    ssize_t written = write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    length -= static_cast<gsize>(written);
  }
  return true;
}

// `number` counts from 1 and must be positive. An indentation of 8 columns with a size of 4 gives
// 8 / 4 = 2, so the underline starts two positions into the line.
void mark_line(GtkScintilla *sci, gint number) {
  const gint line = number - 1;
  if (line >= gtk_scintilla_get_line_count(sci)) return;
  // Keeps the division below from dividing by zero when the setting is 0.
  const gint step = preferences.indentationsize > 0 ? preferences.indentationsize : 1;
  // With tab indentation this is the first character after the tabs.
  const gint start = gtk_scintilla_position_from_line(sci, line) +
                     gtk_scintilla_get_line_indentation(sci, line) / step;
  const gint end = gtk_scintilla_get_line_end_position(sci, line);
  if (end > start) gtk_scintilla_indicator_fill_range(sci, start, end - start);
}

void append_row(GtkListStore *store, const gchar *text) {
  GtkTreeIter iter;
  gtk_list_store_append(store, &iter);
  gtk_list_store_set(store, &iter, 0, text, -1);
}

}  // namespace

void syntax_set_time_limit(gint milliseconds) { time_limit_ms = milliseconds; }

void syntax_check(GtkWidget *, gpointer) {
  Editor *editor = main_window.current_editor;
  if (!editor || !editor->scintilla || !editor_is_local(editor)) return;
  gtk_widget_show(main_window.lint_scrolled_window);
  gtk_widget_show(main_window.lint_view);
  syntax_check_run(editor);
}

// Only hides the pane: the rows and underlines stay until the next run replaces them.
void syntax_check_clear(GtkWidget *, gpointer) {
  gtk_widget_hide(main_window.lint_scrolled_window);
  gtk_widget_hide(main_window.lint_view);
}

void lint_row_activated(GtkTreeSelection *selection, gpointer) {
  GtkTreeModel *model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(selection, &model, &iter)) return;
  g_autofree gchar *text = nullptr;
  gtk_tree_model_get(model, &iter, 0, &text, -1);
  if (!text || !syntax_row_has_space(text)) return;
  goto_line_int(syntax_line_number(syntax_row_last_word(text)));
}

// Returns a path that the caller must both unlink and g_free, or NULL with no file left behind.
gchar *save_as_temp_file(Editor *editor) {
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  gchar *path = g_build_filename(g_get_tmp_dir(), "quillonXXXXXX", nullptr);
  int fd = g_mkstemp(path);
  if (fd < 0) {
    g_free(path);
    return nullptr;
  }
  gint length = 0;
  g_autofree gchar *text =
      gtk_scintilla_get_text_range(sci, 0, gtk_scintilla_get_length(sci), &length);
  const bool written = write_all(fd, text, static_cast<gsize>(length));
  // The close comes first in the condition so that the descriptor is released after a failed write
  // too; close itself can still report a write error.
  if (close(fd) != 0 || !written) {
    g_unlink(path);
    g_free(path);
    return nullptr;
  }
  return path;
}

// Blocks until the run ends or the time limit passes. Finished says nothing about the exit status;
// what was read before a timeout stays in `output`.
LintOutcome run_php_lint(const std::string &file, std::string *output) {
  const std::vector<std::string> args = syntax_lint_argv(preferences.php_binary, file);
  if (args.empty()) return LintOutcome::NotStarted;
  std::vector<gchar *> argv;
  // The pointers lead into `args`, which must stay unchanged until the spawn call returns.
  for (const std::string &arg : args) argv.push_back(const_cast<gchar *>(arg.c_str()));
  argv.push_back(nullptr);

  GPid pid = 0;
  gint out_fd = -1;
  // Without DO_NOT_REAP_CHILD, GLib would reap the child itself and the waitpid calls below could
  // not follow it.
  const GSpawnFlags flags = static_cast<GSpawnFlags>(
      G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDIN_FROM_DEV_NULL |
      G_SPAWN_STDERR_TO_DEV_NULL);
  if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, flags, own_process_group, nullptr,
                                &pid, nullptr, &out_fd, nullptr, nullptr))
    return LintOutcome::NotStarted;

  // The user interface waits for the interpreter, but not for ever.
  const gint64 deadline = g_get_monotonic_time() + gint64(time_limit_ms) * 1000;
  bool timed_out = false;
  char buffer[65536];
  for (;;) {
    // Checked on each pass, because a child that keeps printing makes poll return at once and its
    // timeout would never end the loop.
    if (remaining_ms(deadline) == 0) {
      timed_out = true;
      break;
    }
    struct pollfd p = {out_fd, POLLIN, 0};
    int ready = poll(&p, 1, static_cast<int>(remaining_ms(deadline)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      timed_out = true;
      break;
    }
    ssize_t got = read(out_fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    // Reading goes on past the limit so that the child does not block on a full pipe. With 1048570
    // bytes held and 100 arriving, 6 are kept.
    if (output->size() < kOutputLimit)
      output->append(buffer, std::min(static_cast<size_t>(got), kOutputLimit - output->size()));
  }
  close(out_fd);
  // The output is complete; the interpreter normally ends with it.
  int status = 0;
  // A child can close its output and still run, so this polls every 5 ms instead of blocking past
  // the deadline.
  while (!timed_out && waitpid(pid, &status, WNOHANG) == 0) {
    if (remaining_ms(deadline) == 0) {
      timed_out = true;
      break;
    }
    g_usleep(5000);
  }
  if (timed_out) {
    end_process_group(pid);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  g_spawn_close_pid(pid);
  return timed_out ? LintOutcome::TimedOut : LintOutcome::Finished;
}

void syntax_add_lines(GtkScintilla *sci, GtkListStore *store, const std::string &output) {
  const std::vector<std::string> rows = syntax_output_rows(output);
  for (const std::string &row : rows) {
    append_row(store, row.c_str());
    const gint number = syntax_line_number(syntax_row_last_word(row));
    // Rows without a line number are listed but not underlined.
    if (number > 0) mark_line(sci, number);
  }
  // A first row without a number (the success line ends with the file name) puts the
  // caret on the first line.
  if (!rows.empty()) goto_line_int(syntax_line_number(syntax_row_last_word(rows.front())));
}

void syntax_check_run(Editor *editor) {
  GtkScintilla *sci = GTK_SCINTILLA(editor->scintilla);
  g_autofree gchar *temp = nullptr;
  g_autofree gchar *file = nullptr;
  // A saved tab is checked from its own file; otherwise the current text goes to a temporary one.
  // `temp` is set only in the second case and so decides what is deleted after the run.
  if (editor->saved == 1) {
    file = editor_convert_to_local(editor);
  } else {
    temp = save_as_temp_file(editor);
    if (!temp) return;
    file = g_strdup(temp);
  }
  if (!file) return;

  std::string output;
  const LintOutcome outcome = run_php_lint(file, &output);
  if (temp) g_unlink(temp);

  GtkListStore *store = gtk_list_store_new(1, G_TYPE_STRING);
  gtk_tree_view_set_model(GTK_TREE_VIEW(main_window.lint_view), GTK_TREE_MODEL(store));
  // The view holds its own reference, which keeps `store` valid for the rows added below.
  g_object_unref(store);
  // Clearing and filling act on the current indicator, so this must precede both. Old underlines
  // go even when the interpreter could not be started.
  gtk_scintilla_set_indicator_current(sci, kErrorIndicator);
  gtk_scintilla_indicator_clear_range(sci, 0, gtk_scintilla_get_length(sci));

  if (outcome == LintOutcome::NotStarted) {
    append_row(store, _("Error calling PHP CLI (is PHP command line binary installed? If so, "
                        "check if it's in your path or set php_binary in ~/.gnome2/Quillon)\n"));
    return;
  }
  syntax_add_lines(sci, store, output);
  if (outcome == LintOutcome::TimedOut) {
    // Rounds up to whole seconds: 1500 ms gives 2499 / 1000 = 2.
    g_autofree gchar *row = g_strdup_printf(
        _("The PHP command line binary did not finish within %d seconds and was stopped"),
        (time_limit_ms + 999) / 1000);
    append_row(store, row);
  }
}
