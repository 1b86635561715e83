// Finding a running editor's pipe, handing it the messages, and making our own.
#include "ipc_pipes.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Deletes the entry when it is a private FIFO of this user; reports anything else.
void remove_if_own_pipe(const std::string &path, uid_t uid) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return;
  if (!ipc_is_private_fifo(st, uid)) {
    printf("WARNING: %s is not a private pipe of this user; left alone\n", path.c_str());
    return;
  }
  if (unlink(path.c_str()) != 0) perror("unlink");
}

// How long a start waits for the running editor to make room in its pipe before it
// gives up on the names still to send.
constexpr int SEND_PATIENCE_MS = 30000;

// Writes all of `bytes`. The pipe is open without blocking: when it is full (many
// names, or an editor busy opening the first of them), waits until the editor has
// read some; a long message the pipe takes only in part is finished the same way,
// so no half message is left to run into the next one.
bool write_whole(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written > 0) {
      bytes += written;
      length -= static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    struct pollfd room = {fd, POLLOUT, 0};
    int ready;
    do ready = poll(&room, 1, SEND_PATIENCE_MS);
    while (ready < 0 && errno == EINTR);
    if (ready <= 0 || (room.revents & (POLLERR | POLLHUP | POLLNVAL))) return false;
  }
  return true;
}

// Writes every message to the opened pipe, in order; after one that could not be
// written the rest are left out. A reader that went away in between must not end
// this process with SIGPIPE; write errors are otherwise ignored, the channel has no
// answer to report them with.
void write_messages(int fd, const std::vector<std::string> &messages) {
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &previous);
  for (const std::string &message : messages)
    if (!write_whole(fd, message.data(), message.size())) break;
  sigaction(SIGPIPE, &previous, nullptr);
}

}  // namespace

std::string ipc_pipe_prefix(const std::string &login) { return login + "-quillon-"; }

std::string ipc_pipe_path(const std::string &folder, const std::string &login, long pid) {
  return folder + "/" + ipc_pipe_prefix(login) + std::to_string(pid);
}

bool ipc_parse_pipe_pid(const std::string &rest, pid_t *pid) {
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  char *end = nullptr;
  const long value = strtol(rest.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value <= 0 || value > INT_MAX) return false;
  *pid = static_cast<pid_t>(value);
  return true;
}

bool ipc_is_private_fifo(const struct stat &st, uid_t uid) {
  return S_ISFIFO(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

IpcHandOver ipc_hand_over(const std::string &folder, const std::string &login,
                          const std::vector<std::string> &messages) {
  DIR *dir = opendir(folder.c_str());
  if (!dir) return IpcHandOver::no_directory;
  const std::string prefix = ipc_pipe_prefix(login);
  const uid_t uid = geteuid();
  while (const struct dirent *entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + "/" + name;
    pid_t pid = 0;
    if (!ipc_parse_pipe_pid(name.substr(prefix.size()), &pid) || kill(pid, 0) != 0) {
      remove_if_own_pipe(path, uid);  // left by an editor that is gone
      continue;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      perror("open");
      remove_if_own_pipe(path, uid);
      continue;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !ipc_is_private_fifo(st, uid)) {
      printf("WARNING: %s is not a private pipe of this user; nothing sent to it\n", path.c_str());
      close(fd);
      continue;
    }
    write_messages(fd, messages);
    close(fd);
    closedir(dir);
    return IpcHandOver::handed_over;
  }
  closedir(dir);
  return IpcHandOver::no_editor;
}

int ipc_listener_open(const std::string &path) {
  if (mkfifo(path.c_str(), 0600) != 0) {
    if (errno == EEXIST)
      printf("WARNING: %s exists already and was not made by this editor; not listening\n",
             path.c_str());
    else
      perror("mkfifo");
    return -1;
  }
  const int fd = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    perror("open");
    unlink(path.c_str());
    return -1;
  }
  return fd;
}
