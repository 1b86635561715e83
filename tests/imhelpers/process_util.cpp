// Child processes and desktop actions for the input-method helper tests.
#include "process_util.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

// Runs programs for the tests and acts on the desktop for them. A ChildProcess writes its output
// to two scratch files, which can be read while it runs, and its exit is collected at most once,
// by whichever of wait_exit, running or the destructor sees it first. Windows are found and driven
// by running xdotool, while key bindings and close requests go straight to the X server through
// Xlib.
extern char **environ;

namespace {

// mkstemp replaces the six X characters in place, hence the writable, NUL-terminated copy. It also
// creates the file, which reserves the name. An empty TMPDIR counts as unset.
std::string scratch_path(const char *stem) {
  const char *tmp = g_getenv("TMPDIR");
  std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back('\0');
  const int fd = mkstemp(buf.data());
  if (fd >= 0)
    close(fd);
  return buf.data();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &argv,
                           const std::map<std::string, std::string> &env) {
  out_path_ = scratch_path("child-out");
  err_path_ = scratch_path("child-err");

  std::map<std::string, std::string> merged;
  for (char **e = environ; *e; ++e) {
    const char *eq = std::strchr(*e, '=');
    // Splits at the first equals sign, so a value may contain more of them: "A=b=c" gives A the
    // value "b=c".
    if (eq)
      merged[std::string(*e, static_cast<size_t>(eq - *e))] = eq + 1;
  }
  for (const auto &kv : env)
    merged[kv.first] = kv.second;
  std::vector<std::string> env_strings;
  for (const auto &kv : merged)
    env_strings.push_back(kv.first + "=" + kv.second);
  std::vector<char *> envp, args;
  // These pointers lead into the strings of env_strings, which must not change or go away before
  // posix_spawn has returned.
  for (auto &s : env_strings)
    envp.push_back(&s[0]);
  envp.push_back(nullptr);
  std::vector<std::string> argv_copy = argv;
  for (auto &s : argv_copy)
    args.push_back(&s[0]);
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // No O_CREAT is needed because scratch_path has already created both files.
  posix_spawn_file_actions_addopen(&actions, 1, out_path_.c_str(), O_WRONLY | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path_.c_str(), O_WRONLY | O_TRUNC, 0600);
  if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // Once the child is reaped its pid may belong to another process, so neither signal nor wait may
  // use it again.
  if (started() && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(out_path_.c_str());
  unlink(err_path_.c_str());
}

// Polls every 2 ms and checks at least once, even with a time-out of 0. A child ended by SIGKILL
// gives 128 + 9 = 137. Once the exit has been collected, further calls return false and leave
// status untouched.
bool ChildProcess::wait_exit(int timeout_ms, int *status) {
  if (!started() || reaped_)
    return false;
  const gint64 deadline = g_get_monotonic_time() + timeout_ms * 1000LL;
  do {
    int st = 0;
    if (waitpid(pid_, &st, WNOHANG) == pid_) {
      reaped_ = true;
      if (status)
        *status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return true;
    }
    g_usleep(2000);
  } while (g_get_monotonic_time() < deadline);
  return false;
}

bool ChildProcess::running() {
  if (!started() || reaped_)
    return false;
  int st = 0;
  // Noticing the exit also reaps the child, and its status is dropped; call wait_exit instead
  // where the status matters.
  if (waitpid(pid_, &st, WNOHANG) == pid_) {
    reaped_ = true;
    return false;
  }
  return true;
}

std::string ChildProcess::out() const { return read_file(out_path_); }
std::string ChildProcess::err() const { return read_file(err_path_); }

std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string xdotool(const std::vector<std::string> &args, int *status) {
  // A search with --sync blocks until a window appears, so the timeout program ends it after ten
  // seconds.
  std::vector<std::string> argv = {"timeout", "10", "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char *> c;
  for (auto &s : argv)
    c.push_back(&s[0]);
  c.push_back(nullptr);
  gchar *out = nullptr;
  gint st = 0;
  if (!g_spawn_sync(nullptr, c.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    nullptr, &st, nullptr)) {
    if (status)
      *status = -1;
    return "";
  }
  if (status)
    *status = g_spawn_check_wait_status(st, nullptr) ? 0 : 1;
  // Output collected before a time-out or a failed exit is still returned; only status tells these
  // apart from success.
  std::string r = out ? out : "";
  g_free(out);
  return r;
}

Window wait_window_of(pid_t pid) {
  const std::string out =
      xdotool({"search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)});
  // Reads the first id if several lines come back; empty output gives 0, which is None.
  return static_cast<Window>(std::strtoul(out.c_str(), nullptr, 10));
}

Window wait_window_of_class(const std::string &window_class) {
  const std::string out = xdotool({"search", "--sync", "--onlyvisible", "--class", window_class});
  return static_cast<Window>(std::strtoul(out.c_str(), nullptr, 10));
}

void bind_keys_for(Display *display, const std::string &utf8) {
  int min_code = 0, max_code = 0, per_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  KeySym *map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  std::vector<bool> free_code(static_cast<size_t>(max_code + 1), false);
  for (int code = min_code; code <= max_code; ++code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i)
      empty = empty && map[(code - min_code) * per_code + i] == NoSymbol;
    free_code[static_cast<size_t>(code)] = empty;
  }
  XFree(map);

  int code = max_code;
  for (const char *p = utf8.c_str(); *p; p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // Beyond ASCII a keysym is the code point plus 0x01000000, so 単 (U+5358) becomes 0x01005358.
    KeySym sym = c < 0x80 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x01000000 | c);
    if (XKeysymToKeycode(display, sym) != 0)
      continue;
    // Searches downwards from the highest code; a code taken for one character is marked as used
    // for the next.
    while (code >= min_code && !free_code[static_cast<size_t>(code)])
      --code;
    if (code < min_code)
      return;
    // The same symbol with and without Shift, so the modifier state does not matter.
    KeySym syms[2] = {sym, sym};
    XChangeKeyboardMapping(display, code, 2, syms, 1);
    free_code[static_cast<size_t>(code)] = false;
  }
  // Waits until the server has handled the new mappings, since the typing comes from another
  // client.
  XSync(display, False);
}

void keep_display_open() {
  // The static makes repeated calls share one connection, which is deliberately never closed.
  static Display *anchor = XOpenDisplay(nullptr);
  (void)anchor;
}

void send_delete_window(Display *display, Window window) {
  XEvent ev;
  std::memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = window;
  ev.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window.
  XSendEvent(display, window, False, NoEventMask, &ev);
  XFlush(display);
}

std::string eucjp(const std::string &utf8) {
  gsize n = 0;
  gchar *s = g_convert(utf8.data(), static_cast<gssize>(utf8.size()), "EUC-JP", "UTF-8", nullptr,
                       &n, nullptr);
  // Failed conversions give a readable marker, so a comparison fails with a clear message instead
  // of using a null pointer.
  std::string r = s ? std::string(s, n) : "(not convertible)";
  g_free(s);
  return r;
}

std::string from_eucjp(const std::string &euc) {
  gsize n = 0;
  gchar *s = g_convert(euc.data(), static_cast<gssize>(euc.size()), "UTF-8", "EUC-JP", nullptr,
                       &n, nullptr);
  std::string r = s ? std::string(s, n) : "(not EUC-JP)";
  g_free(s);
  return r;
}
