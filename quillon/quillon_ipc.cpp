// The single-instance channel over the named pipes of ipc_pipes.h and the message
// framing of ipc_wire.h.
#include "quillon_ipc.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "ipc_pipes.h"
#include "ipc_wire.h"
#include "main_window.h"
#include "paths.h"
#include "tab.h"

// The listener: the pipe, the watch on it and the message being received.
struct IpcInput {
  int fd = -1;
  std::string path;  // set once the pipe was made by this process
  GIOChannel *channel = nullptr;
  guint watch = 0;
  IpcWireReader buffer;
};

namespace {

IpcInput *input = nullptr;

void start_listening() {
  g_return_if_fail(input == NULL);
  input = new IpcInput;
  const std::string path = ipc_pipe_path(g_get_tmp_dir(), g_get_user_name(), getpid());
  input->fd = ipc_listener_open(path);
  if (input->fd < 0) {
    shutdown_ipc();
    return;
  }
  input->path = path;
  input->channel = g_io_channel_unix_new(input->fd);
  g_io_channel_set_encoding(input->channel, nullptr, nullptr);
  g_io_channel_set_buffered(input->channel, FALSE);
  input->watch = g_io_add_watch(input->channel,
                                static_cast<GIOCondition>(G_IO_IN | G_IO_PRI | G_IO_ERR | G_IO_HUP | G_IO_NVAL),
                                read_input, input);
}

// Raises the window and gives it the focus. The request carries the X server's
// time: a window manager refuses a focus request without a time as a stolen one.
void present_main_window() {
  if (!main_window.window) return;
  guint32 time = GDK_CURRENT_TIME;
#ifdef GDK_WINDOWING_X11
  GdkWindow *window = gtk_widget_get_window(main_window.window);
  if (window && GDK_IS_X11_WINDOW(window)) time = gdk_x11_get_server_time(window);
#endif
  gtk_window_present_with_time(GTK_WINDOW(main_window.window), time);
}

void handle_message(const std::string &message) {
  if (message.empty()) {
    present_main_window();
    return;
  }
  switch_to_file_or_open(message.c_str(), 0);
}

}  // namespace

gboolean poke_existing_instance(int count, char **names) {
  g_return_val_if_fail(input == NULL, FALSE);
  std::vector<std::string> messages = {ipc_wire_encode("")};
  for (int i = 0; i < count && names[i]; ++i) {
    g_autofree gchar *full = convert_to_full(names[i]);
    if (full) messages.push_back(ipc_wire_encode(full));
  }
  switch (ipc_hand_over(g_get_tmp_dir(), g_get_user_name(), messages)) {
    case IpcHandOver::handed_over:
      return TRUE;
    case IpcHandOver::no_directory:
      g_critical("%s: assertion '%s' failed", G_STRFUNC, "dir != NULL");
      return FALSE;
    case IpcHandOver::no_editor:
      break;
  }
  start_listening();
  return FALSE;
}

gboolean read_input(GIOChannel *, GIOCondition condition, gpointer listener) {
  IpcInput *in = static_cast<IpcInput *>(listener);
  bool error = (condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) != 0;
  std::vector<std::string> messages;
  if (!error && (condition & (G_IO_IN | G_IO_PRI))) {
    char bytes[IPC_WIRE_BUFFER_KEEP];
    ssize_t got;
    do got = read(in->fd, bytes, sizeof bytes);
    while (got < 0 && errno == EINTR);
    if (got > 0) {
      in->buffer.feed(bytes, static_cast<size_t>(got), &messages);
    } else if (got < 0 && errno != EAGAIN) {
      perror("read");
      error = true;
    }
  }
  if (error) {
    g_critical("%s: error", "quillon_ipc:257");
    in->watch = 0;  // returning FALSE removes it
    shutdown_ipc();
    return FALSE;
  }
  // The watch is not run again while it runs, also not from the main loop of a
  // question that opening a file asks; the next bytes wait for the next call.
  for (const std::string &message : messages) handle_message(message);
  return TRUE;
}

void shutdown_ipc() {
  if (!input) return;
  if (input->watch) g_source_remove(input->watch);
  if (input->channel) {
    g_io_channel_shutdown(input->channel, TRUE, nullptr);
    g_io_channel_unref(input->channel);
  } else if (input->fd >= 0) {
    close(input->fd);
  }
  if (!input->path.empty()) {
    input->fd = -1;
    unlink(input->path.c_str());
  }
  delete input;
  input = nullptr;
}

const gchar *quillon_ipc_pipe_path() {
  return input && !input->path.empty() ? input->path.c_str() : nullptr;
}
