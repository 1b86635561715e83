// The named pipes of the single-instance channel: one per listening editor in the
// temporary folder, named "<folder>/<login>-quillon-<pid>", mode 0600.
//
// The temporary folder is shared with other users, so an entry is used only when it
// is a FIFO owned by this user that nobody else may open: entries are opened without
// following symbolic links and without blocking, and checked with fstat before a
// byte is written. Anything else under the prefix is reported and left alone; only
// such private FIFOs of this user are ever deleted.
#ifndef QUILLON_IPC_PIPES_H
#define QUILLON_IPC_PIPES_H

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

// "<login>-quillon-"
std::string ipc_pipe_prefix(const std::string &login);
// "<folder>/<login>-quillon-<pid>"
std::string ipc_pipe_path(const std::string &folder, const std::string &login, long pid);

// Reads the process id after the prefix: the rest of the name must be a decimal
// number above 0 that fits a process id.
bool ipc_parse_pipe_pid(const std::string &rest, pid_t *pid);

// True for a FIFO owned by `uid` with no group or other access.
bool ipc_is_private_fifo(const struct stat &st, uid_t uid);

enum class IpcHandOver {
  handed_over,   // a running editor took the messages
  no_editor,     // none answered; stale pipes of this user were removed
  no_directory,  // the temporary folder could not be read
};

// Looks through `folder` for the pipe of a running editor of `login` and writes the
// messages (each already framed) to the first one that opens, one write per message
// (a message of up to PIPE_BUF bytes thus arrives whole even beside another sender).
// While the pipe is full, waits for the editor to read, up to a time limit.
// Pipes of processes that are gone, and private pipes of live ones that no longer
// open, are deleted on the way.
IpcHandOver ipc_hand_over(const std::string &folder, const std::string &login,
                          const std::vector<std::string> &messages);

// Makes the listener's pipe at `path` with mode 0600 and opens it for reading and
// writing without blocking (holding a write end of its own, the listener never sees
// the end of the file). Refuses, with a message, when the name is taken already: it
// was not made by this process. Returns the descriptor, or -1.
int ipc_listener_open(const std::string &path);

#endif
