// The listener inside the editor with its window: it makes a private pipe, opens the
// names that arrive (a long one among them), and removes its pipe when shut down.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <string>

#include "editor_test_fixture.h"
#include "ipc_pipes.h"
#include "ipc_wire.h"
#include "main_window_callbacks.h"
#include "quillon_ipc.h"

namespace {

using namespace editor_test;

class Listener : public EditorFolderTest {
 protected:
  void after_tabs_closed() override { shutdown_ipc(); }
  static IpcHandOver send(const std::vector<std::string> &texts) {
    std::vector<std::string> messages;
    for (const std::string &text : texts) messages.push_back(ipc_wire_encode(text));
    return ipc_hand_over(g_get_tmp_dir(), g_get_user_name(), messages);
  }
};

TEST_F(Listener, OpensTheNamesThatArriveAndRemovesItsPipeWhenShutDown) {
  EXPECT_EQ(send({""}), IpcHandOver::no_editor);
  ASSERT_FALSE(poke_existing_instance(0, nullptr));
  ASSERT_NE(quillon_ipc_pipe_path(), nullptr);
  const std::string pipe = quillon_ipc_pipe_path();
  EXPECT_EQ(pipe, ipc_pipe_path(g_get_tmp_dir(), g_get_user_name(), getpid()));
  struct stat st {};
  ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(ipc_is_private_fifo(st, geteuid()));

  // A name of more than 4096 bytes that names no file (its creation is declined),
  // then a real file, all in one write burst.
  write_file(path("a.txt"), "a\n");
  const std::string long_name = full(path(std::string(5000, 'n') + ".txt"));
  ASSERT_EQ(send({"", long_name, full(path("a.txt"))}), IpcHandOver::handed_over);
  ASSERT_TRUE(suite_test::iterate_until([] { return tab_count() == 1; }));
  ASSERT_TRUE(settle());
  EXPECT_EQ(std::string(tab(0)->file_fullname->str), full(path("a.txt")));
  EXPECT_EQ(text_of(tab(0)), "a\n");
  ASSERT_EQ(count_asked(DialogKind::Question), 1u);
  EXPECT_NE(asked[0].text.find(long_name), std::string::npos);

  // The same name again brings its tab forward instead of opening a second one.
  write_file(path("b.txt"), "b\n");
  ASSERT_EQ(send({full(path("b.txt")), full(path("a.txt"))}), IpcHandOver::handed_over);
  ASSERT_TRUE(suite_test::iterate_until([this] {
    return tab_count() == 2 && main_window.current_editor == tab(0);
  }));

  shutdown_ipc();
  EXPECT_EQ(quillon_ipc_pipe_path(), nullptr);
  EXPECT_NE(lstat(pipe.c_str(), &st), 0) << "the pipe is still there";
  shutdown_ipc();  // not listening: nothing to do
  EXPECT_EQ(send({""}), IpcHandOver::no_editor);
}

// Names that come in the same turn of the main loop as Quit (or later, while the
// last saves finish) find the tabs closed and the window going: they open nothing,
// and the pipe is gone at once, so a start after that opens an editor of its own
// instead of handing its names to one that is ending.
TEST_F(Listener, NamesArrivingWhileQuittingOpenNothing) {
  ASSERT_FALSE(poke_existing_instance(0, nullptr));
  ASSERT_NE(quillon_ipc_pipe_path(), nullptr);
  const std::string pipe = quillon_ipc_pipe_path();
  write_file(path("late.txt"), "late\n");
  ASSERT_EQ(send({"", full(path("late.txt"))}), IpcHandOver::handed_over);
  quit_application();
  struct stat st {};
  EXPECT_NE(lstat(pipe.c_str(), &st), 0) << "the pipe is still there";
  EXPECT_EQ(send({""}), IpcHandOver::no_editor);
  suite_test::drain_events();
  EXPECT_TRUE(settle());
  EXPECT_EQ(tab_count(), 0u);
}

// The descriptor this process holds on `path`, or -1.
int descriptor_of(const std::string &path) {
  g_autoptr(GDir) dir = g_dir_open("/proc/self/fd", 0, nullptr);
  while (const gchar *name = dir ? g_dir_read_name(dir) : nullptr) {
    g_autofree gchar *link = g_strconcat("/proc/self/fd/", name, nullptr);
    g_autofree gchar *target = g_file_read_link(link, nullptr);
    if (target && path == target) return atoi(name);
  }
  return -1;
}

// A listener whose pipe fails under it stops listening for the rest of the run and
// removes its pipe, so that later starts open editors of their own.
TEST_F(Listener, FailedPipeEndsTheListener) {
  ASSERT_FALSE(poke_existing_instance(0, nullptr));
  ASSERT_NE(quillon_ipc_pipe_path(), nullptr);
  const std::string pipe = quillon_ipc_pipe_path();
  const int fd = descriptor_of(pipe);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_TRUE(suite_test::iterate_until([] { return quillon_ipc_pipe_path() == nullptr; }));
  struct stat st {};
  EXPECT_NE(lstat(pipe.c_str(), &st), 0) << "the pipe is still there";
  EXPECT_EQ(send({""}), IpcHandOver::no_editor);
}

}  // namespace
