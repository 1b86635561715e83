// The single-instance channel: with the setting on, a later start of the editor by
// the same user hands its file names to the running editor through a named pipe
// and exits; the running editor watches its pipe on the main loop.
#ifndef QUILLON_QUILLON_IPC_H
#define QUILLON_QUILLON_IPC_H

#include <gtk/gtk.h>

struct IpcInput;

// Hands the names (relative ones resolved against the current folder) to a running
// editor and returns TRUE; otherwise starts listening (when it can) and returns
// FALSE. The sender does not wait for an answer: the channel has none.
gboolean poke_existing_instance(int count, char **names);

// The watch on the listener's pipe: opens the names that arrive and presents the
// window for the empty message. Returns FALSE (and shuts the listener down) after
// a read error.
gboolean read_input(GIOChannel *channel, GIOCondition condition, gpointer listener);

// Stops listening and deletes the pipe; nothing when not listening.
void shutdown_ipc();

// The listener's pipe, or NULL when this process is not listening.
const gchar *quillon_ipc_pipe_path();

#endif
