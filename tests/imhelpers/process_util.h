// Starting the programs under test as child processes, waiting for them with a
// time-out, and the desktop actions the tests drive them with.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

// A child process whose standard output and error go to files.
class ChildProcess {
 public:
  // Starts argv[0] with the test's environment plus `env` (values replace).
  ChildProcess(const std::vector<std::string> &argv,
               const std::map<std::string, std::string> &env = {});
  ~ChildProcess();  // kills the process if it still runs
  ChildProcess(const ChildProcess &) = delete;
  ChildProcess &operator=(const ChildProcess &) = delete;

  pid_t pid() const { return pid_; }
  bool started() const { return pid_ > 0; }
  // Waits for the exit; true and the exit status (or 128 + signal) when it ended in time.
  bool wait_exit(int timeout_ms, int *status);
  bool running();
  std::string out() const;
  std::string err() const;

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  std::string out_path_, err_path_;
};

// Runs xdotool with `args`, bounded by a time-out; returns its standard output.
std::string xdotool(const std::vector<std::string> &args, int *status = nullptr);

// The visible top-level window of process `pid`, found through xdotool; None when it
// does not appear in time.
Window wait_window_of(pid_t pid);
// The same for the first visible window whose WM_CLASS matches `window_class`.
Window wait_window_of_class(const std::string &window_class);

// Gives every character of `utf8` that the keyboard cannot type a key of its own, on
// key codes without symbols. Typing such a character through xdotool otherwise
// remaps a key for each keystroke, and a client that reads the event after the
// mapping has changed back loses the character.
void bind_keys_for(Display *display, const std::string &utf8);

// Holds one connection to the display open for the rest of the test program. An X
// server resets when its last client leaves, and a connection attempted during the
// reset fails; tests that open and close their own connections call this first.
void keep_display_open();

// Asks a window to close, as a window manager does (WM_DELETE_WINDOW).
void send_delete_window(Display *display, Window window);

// Reads a whole file ("" when it does not exist).
std::string read_file(const std::string &path);

// Converts between UTF-8 and EUC-JP, the code set of the programs' locale.
std::string eucjp(const std::string &utf8);
std::string from_eucjp(const std::string &euc);
