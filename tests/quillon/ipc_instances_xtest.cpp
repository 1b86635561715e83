// Two real editor programs on a virtual X server of their own, with the
// single-instance setting on: later starts hand their files to the running editor
// and exit; pipes of dead editors are cleared; entries planted under the pipe names
// are refused and left alone; a start with the setting off keeps to itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "gui_test_util.h"
#include "ipc_pipes.h"
#include "session_file.h"
#include "test_files.h"

namespace {

using suite_test::read_file;

// Writes the file, making its folder first.
void write_file(const std::string &path, const std::string &bytes) {
  g_autofree gchar *folder = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(folder, 0700);
  suite_test::write_file(path, bytes);
}

bool exists(const std::string &path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

using suite_test::poll_until;  // the programs run on their own: poll, not this main loop
using suite_test::run_output;

std::string pipe_of(GPid pid) { return ipc_pipe_path(g_get_tmp_dir(), g_get_user_name(), pid); }

// The editor's pipes in the temporary folder.
std::vector<std::string> pipes() {
  std::vector<std::string> names;
  const std::string prefix = ipc_pipe_prefix(g_get_user_name());
  g_autoptr(GDir) dir = g_dir_open(g_get_tmp_dir(), 0, nullptr);
  while (const gchar *name = dir ? g_dir_read_name(dir) : nullptr)
    if (g_str_has_prefix(name, prefix.c_str())) names.push_back(std::string(g_get_tmp_dir()) + "/" + name);
  return names;
}

// One start of the editor program.
class Program {
 public:
  Program(const std::string &cwd, std::vector<std::string> files, gchar **env = nullptr) {
    const char *build = g_getenv("SUITE_BUILD_DIR");
    std::string program = std::string(build ? build : ".") + "/quillon/quillon";
    std::vector<std::string> args = {program, "--"};
    args.insert(args.end(), files.begin(), files.end());
    std::vector<gchar *> argv;
    for (auto &arg : args) argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    started_ = g_spawn_async(cwd.c_str(), argv.data(), env, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                             nullptr, &pid_, nullptr);
  }
  ~Program() {
    if (!started_ || ended_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    g_remove(pipe_of(pid_).c_str());
  }
  bool started() const { return started_; }
  GPid pid() const { return pid_; }

  // Waits for the program to end; its exit status, or -1.
  int wait_exit(int timeout_ms = 15000) {
    int status = 0;
    if (!poll_until([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, timeout_ms)) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool running() const { return !ended_ && kill(pid_, 0) == 0; }

  // The program's main window (its title ends in "Quillon"), or "".
  std::string window() const {
    std::string ids = run_output({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                                  std::to_string(pid_), "--name", "Quillon$"});
    return ids.substr(0, ids.find('\n'));
  }
  std::string title() const {
    std::string id = window();
    return id.empty() ? "" : run_output({"xdotool", "getwindowname", id});
  }
  bool wait_title(const std::string &expected) const {
    return poll_until([&] { return title() == expected; });
  }
  // Ctrl+Q in its window; its exit status.
  int quit() {
    std::string id = window();
    run_output({"xdotool", "windowfocus", "--sync", id});
    run_output({"xdotool", "key", "ctrl+q"});
    return wait_exit();
  }

 private:
  GPid pid_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

std::string settings_file(const std::string &home) { return home + "/.gnome2/Quillon"; }

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    home = g_get_home_dir();
    write_file(settings_file(home), "[defaults]\nsingle_instance_only=true\n");
    g_autofree gchar *made = g_dir_make_tmp("work-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    work = made;
  }
  void TearDown() override {
    if (!suite_test::remove_tree(work)) ADD_FAILURE() << "cannot remove " << work;
    g_remove(session_file_path().c_str());
  }
  // Starts the first editor and waits until it listens and shows its window.
  void start_listener(std::unique_ptr<Program> *program) {
    *program = std::make_unique<Program>(work, std::vector<std::string>{});
    ASSERT_TRUE((*program)->started());
    ASSERT_TRUE(poll_until([&] { return exists(pipe_of((*program)->pid())); }))
        << "the first editor does not listen";
    ASSERT_TRUE((*program)->wait_title("Untitled - Quillon")) << (*program)->title();
  }
  std::string home, work;
};

TEST_F(SingleInstance, LaterStartsHandOverTheirFilesAndTheSessionComesBack) {
  std::unique_ptr<Program> first;
  start_listener(&first);

  const std::string other = work + "/other";
  write_file(other + "/a.txt", "a\n");
  write_file(other + "/sub/b.txt", "b\n");

  // Without names: the running editor is presented (it gets the focus back from
  // another window), nothing else opens.
  GtkWidget *elsewhere = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(elsewhere), "elsewhere");
  gtk_widget_show(elsewhere);
  ASSERT_TRUE(suite_test::iterate_until([&] { return gtk_widget_get_mapped(elsewhere); }));
  gdk_display_sync(gdk_display_get_default());
  const std::string elsewhere_id = std::to_string(GDK_WINDOW_XID(gtk_widget_get_window(elsewhere)));
  run_output({"xdotool", "windowfocus", "--sync", elsewhere_id});
  ASSERT_EQ(run_output({"xdotool", "getwindowfocus"}), elsewhere_id);
  Program plain(other, {});
  EXPECT_EQ(plain.wait_exit(), 0);
  EXPECT_TRUE(poll_until([&] { return run_output({"xdotool", "getwindowfocus"}) == first->window(); }))
      << "the running editor did not take the focus";
  gtk_widget_destroy(elsewhere);
  EXPECT_TRUE(first->running());
  EXPECT_EQ(first->title(), "Untitled - Quillon");
  EXPECT_EQ(pipes(), std::vector<std::string>{pipe_of(first->pid())});

  // Two relative names, resolved against the second start's folder.
  Program with_files(other, {"a.txt", "sub/b.txt"});
  EXPECT_EQ(with_files.wait_exit(), 0);
  EXPECT_TRUE(first->wait_title("sub/b.txt - Quillon")) << first->title();

  EXPECT_EQ(first->quit(), 0);
  EXPECT_TRUE(pipes().empty());
  EXPECT_EQ(read_file(session_file_path()),
            "file://" + other + "/a.txt\n*file://" + other + "/sub/b.txt\n");

  // The next start (no running editor now) reopens both tabs, the same one current,
  // and listens in its turn.
  Program again(work, {});
  ASSERT_TRUE(again.wait_title("sub/b.txt - Quillon")) << again.title();
  EXPECT_TRUE(poll_until([&] { return exists(pipe_of(again.pid())); }));
  EXPECT_TRUE(poll_until([&] { return !exists(session_file_path()); }));
  EXPECT_EQ(again.title(), "sub/b.txt - Quillon");
  EXPECT_EQ(again.quit(), 0);
  EXPECT_EQ(read_file(session_file_path()),
            "file://" + other + "/a.txt\n*file://" + other + "/sub/b.txt\n");
}

// A process that has ended: its id stands for an editor that crashed.
pid_t dead_pid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(SingleInstance, StalePipesGoPlantedEntriesStayUntouched) {
  const std::string stale = pipe_of(dead_pid());
  ASSERT_EQ(mkfifo(stale.c_str(), 0600), 0);

  const std::string content = "the user's own data\n";
  const std::string regular = pipe_of(getpid());
  write_file(regular, content);
  const std::string precious = work + "/precious.txt";
  write_file(precious, content);
  const std::string link = pipe_of(getppid());
  ASSERT_EQ(symlink(precious.c_str(), link.c_str()), 0);
  const std::string open_fifo = pipe_of(1);
  ASSERT_EQ(mkfifo(open_fifo.c_str(), 0600), 0);
  ASSERT_EQ(chmod(open_fifo.c_str(), 0666), 0);
  const int reader = open(open_fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto nothing_written = [&] {
    char buffer[64];
    EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "bytes were written to a planted FIFO";
    EXPECT_EQ(read_file(regular), content);
    EXPECT_EQ(read_file(precious), content);
    for (const std::string &path : {regular, link, open_fifo}) EXPECT_TRUE(exists(path)) << path;
  };

  std::unique_ptr<Program> first;
  start_listener(&first);
  EXPECT_FALSE(exists(stale));
  nothing_written();

  write_file(work + "/x.txt", "x\n");
  Program second(work, {"x.txt"});
  EXPECT_EQ(second.wait_exit(), 0);
  EXPECT_TRUE(first->wait_title("x.txt - Quillon")) << first->title();
  nothing_written();

  // With the setting off (its own settings and session), a start opens its own
  // window beside the running editor, makes no pipe, and a file named on its
  // command line leaves its session file alone.
  const std::string other_home = work + "/home2";
  write_file(settings_file(other_home), "[defaults]\nsingle_instance_only=false\n");
  const std::string other_session = other_home + "/.quillon/session";
  write_file(other_session, "*file://" + work + "/x.txt\n");
  write_file(work + "/y.txt", "y\n");
  gchar **env = g_environ_setenv(g_get_environ(), "HOME", other_home.c_str(), TRUE);
  {
    Program separate(work, {"y.txt"}, env);
    EXPECT_TRUE(separate.wait_title("y.txt - Quillon")) << separate.title();
    EXPECT_FALSE(exists(pipe_of(separate.pid())));
    EXPECT_EQ(read_file(other_session), "*file://" + work + "/x.txt\n");
    EXPECT_EQ(first->title(), "x.txt - Quillon");
  }
  // Also when the only file named is missing and its creation is declined.
  {
    Program declined(work, {"missing.txt"}, env);
    std::string question;
    ASSERT_TRUE(poll_until([&] {
      question = run_output({"xdotool", "search", "--all", "--onlyvisible", "--pid",
                             std::to_string(declined.pid()), "--name", "^File not found$"});
      return !question.empty();
    })) << "no question about the missing file";
    question = question.substr(0, question.find('\n'));
    run_output({"xdotool", "windowfocus", "--sync", question});
    run_output({"xdotool", "key", "Escape"});
    EXPECT_TRUE(declined.wait_title("Untitled - Quillon")) << declined.title();
    EXPECT_EQ(read_file(other_session), "*file://" + work + "/x.txt\n");
  }
  g_strfreev(env);

  EXPECT_EQ(first->quit(), 0);
  EXPECT_FALSE(exists(pipe_of(first->pid())));
  nothing_written();
  close(reader);
  for (const std::string &path : {regular, link, open_fifo}) g_remove(path.c_str());
}

}  // namespace
