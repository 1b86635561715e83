// The single-instance channel without a window: message framing, pipe names, and
// the scan of the temporary folder with the entries another user could plant there.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <glib.h>
#include <limits.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ipc_pipes.h"
#include "ipc_wire.h"
#include "test_files.h"

namespace {

using Messages = std::vector<std::string>;

TEST(IpcWire, EncodingEndsEachMessageWithOneZeroByte) {
  EXPECT_EQ(ipc_wire_encode(""), std::string(1, '\0'));
  EXPECT_EQ(ipc_wire_encode("file:///a.php"), std::string("file:///a.php\0", 14));
}

TEST(IpcWire, ReaderSplitsMessagesWhereverTheReadsEnd) {
  const std::string stream = ipc_wire_encode("") + ipc_wire_encode("file:///a.php") +
                             ipc_wire_encode("file:///b c.php");
  const Messages expected = {"", "file:///a.php", "file:///b c.php"};
  // All in one read; one byte per read; and cut inside a message.
  for (size_t piece : {stream.size(), size_t{1}, size_t{5}}) {
    IpcWireReader reader;
    Messages got;
    for (size_t at = 0; at < stream.size(); at += piece)
      reader.feed(stream.data() + at, std::min(piece, stream.size() - at), &got);
    EXPECT_EQ(got, expected) << "pieces of " << piece;
    EXPECT_EQ(reader.pending(), 0u);
  }
}

TEST(IpcWire, UnfinishedMessageWaitsForTheRest) {
  IpcWireReader reader;
  Messages got;
  reader.feed("file:///ha", 10, &got);
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(reader.pending(), 10u);
  reader.feed("lf.php\0file:///n", 16, &got);
  EXPECT_EQ(got, Messages{"file:///half.php"});
  EXPECT_EQ(reader.pending(), 9u);
}

// A message of more than 4096 bytes is handled whole, and the buffer it grew is
// given back: the next small message is received in a small buffer again.
TEST(IpcWire, LongMessageThenSmallBufferAgain) {
  const std::string long_name = "file:///" + std::string(6000, 'x');
  const std::string stream = ipc_wire_encode(long_name) + ipc_wire_encode("file:///b");
  IpcWireReader reader;
  Messages got;
  for (size_t at = 0; at < stream.size(); at += 1000)
    reader.feed(stream.data() + at, std::min<size_t>(1000, stream.size() - at), &got);
  EXPECT_EQ(got, (Messages{long_name, "file:///b"}));
  EXPECT_LT(reader.capacity(), IPC_WIRE_BUFFER_KEEP);
  // A message below the limit keeps its buffer for the next one.
  const std::string medium = std::string(3000, 'm') + '\0';
  reader.feed(medium.data(), medium.size(), &got);
  EXPECT_GE(reader.capacity(), 3000u);
}

TEST(IpcPipes, NamesAndProcessIds) {
  EXPECT_EQ(ipc_pipe_path("/tmp", "ann", 1234), "/tmp/ann-quillon-1234");
  struct Case {
    const char *rest;
    bool valid;
    pid_t pid;
  } cases[] = {
      {"1234", true, 1234}, {"1", true, 1},     {"0", false, 0},    {"", false, 0},
      {"-5", false, 0},     {"12x", false, 0},  {" 12", false, 0},  {"99999999999", false, 0},
      {"+7", false, 0},
  };
  for (const Case &c : cases) {
    pid_t pid = 0;
    EXPECT_EQ(ipc_parse_pipe_pid(c.rest, &pid), c.valid) << c.rest;
    if (c.valid) {
      EXPECT_EQ(pid, c.pid) << c.rest;
    }
  }
}

TEST(IpcPipes, OnlyPrivateFifosOfTheUserQualify) {
  struct Case {
    mode_t mode;
    uid_t uid;
    bool ok;
  } cases[] = {
      {S_IFIFO | 0600, 1000, true},  {S_IFIFO | 0400, 1000, true},
      {S_IFIFO | 0660, 1000, false}, {S_IFIFO | 0606, 1000, false},
      {S_IFIFO | 0600, 1001, false}, {S_IFREG | 0600, 1000, false},
      {S_IFLNK | 0600, 1000, false}, {S_IFSOCK | 0600, 1000, false},
  };
  for (const Case &c : cases) {
    struct stat st {};
    st.st_mode = c.mode;
    st.st_uid = c.uid;
    EXPECT_EQ(ipc_is_private_fifo(st, 1000), c.ok) << std::oct << c.mode << " uid " << c.uid;
  }
}

using suite_test::read_file;

bool exists(const std::string &path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// The process id of a child that has ended: no process has it (for the short
// time of a test, ids are not reused).
pid_t dead_pid() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Each test has a temporary folder of its own standing for the shared one.
class IpcScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree gchar *made = g_dir_make_tmp("ipc-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
  }
  void TearDown() override {
    for (int fd : readers) close(fd);
    if (!suite_test::remove_tree(dir)) ADD_FAILURE() << "cannot remove " << dir;
  }
  std::string pipe(long pid) const { return ipc_pipe_path(dir, login, pid); }
  // A FIFO with a reader, so that opening it for writing would succeed.
  int fifo_with_reader(const std::string &path, mode_t mode) {
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    EXPECT_GE(fd, 0);
    readers.push_back(fd);
    return fd;
  }
  static std::string drain(int fd) {
    std::string bytes;
    char buffer[256];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
    return bytes;
  }

  std::string dir;
  std::string login = g_get_user_name();
  std::vector<int> readers;
  const Messages messages = {ipc_wire_encode(""), ipc_wire_encode("file:///w/a.php")};
};

TEST_F(IpcScanTest, HandsTheMessagesToTheListenersPipe) {
  const std::string path = pipe(getpid());
  const int fd = ipc_listener_open(path);
  ASSERT_GE(fd, 0);
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(ipc_is_private_fifo(st, geteuid()));

  EXPECT_EQ(ipc_hand_over(dir, login, messages), IpcHandOver::handed_over);
  EXPECT_EQ(drain(fd), messages[0] + messages[1]);
  // The listener holds a write end of its own: no end of file after the sender left.
  char byte;
  EXPECT_EQ(read(fd, &byte, 1), -1);
  EXPECT_EQ(errno, EAGAIN);
  close(fd);
}

// Pipes of ended editors, and private pipes of this user under a name without a
// valid process id, are removed; the scan then finds no editor.
TEST_F(IpcScanTest, RemovesStalePipes) {
  const std::vector<std::string> stale = {pipe(dead_pid()), dir + "/" + login + "-quillon-x1",
                                          dir + "/" + login + "-quillon-"};
  for (const std::string &path : stale) ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  // A live process whose pipe has no reader any more (its editor lost it).
  const std::string unread = pipe(getpid());
  ASSERT_EQ(mkfifo(unread.c_str(), 0600), 0);
  const std::string other_user = dir + "/someone-else-quillon-1";
  ASSERT_EQ(mkfifo(other_user.c_str(), 0600), 0);

  EXPECT_EQ(ipc_hand_over(dir, login, messages), IpcHandOver::no_editor);
  for (const std::string &path : stale) EXPECT_FALSE(exists(path)) << path;
  EXPECT_FALSE(exists(unread));
  EXPECT_TRUE(exists(other_user));  // not under this user's prefix
}

// A process that stays alive until the test ends it, for one more live id.
class LiveProcess {
 public:
  LiveProcess() : pid_(fork()) {
    if (pid_ == 0) {
      pause();
      _exit(0);
    }
  }
  ~LiveProcess() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_;
};

// What another local user could plant under this user's prefix, with the ids of
// live processes: nothing is written to them and nothing is deleted, first with no
// editor running, then with a real listener beside them that alone gets the messages.
TEST_F(IpcScanTest, RefusesPlantedEntries) {
  LiveProcess child;
  const std::string content = "the user's own data\n";
  const std::string regular = pipe(getppid());
  std::ofstream(regular) << content;
  ASSERT_EQ(chmod(regular.c_str(), 0600), 0);

  const std::string target = dir + "/precious.txt";
  std::ofstream(target) << content;
  const std::string link = pipe(child.pid());
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);

  const std::string open_fifo = pipe(1);  // init, always there
  const int open_reader = fifo_with_reader(open_fifo, 0666);

  auto check_untouched = [&] {
    EXPECT_EQ(read_file(regular), content);
    EXPECT_EQ(read_file(target), content);
    EXPECT_EQ(drain(open_reader), "");
    for (const std::string &path : {regular, link, open_fifo}) EXPECT_TRUE(exists(path)) << path;
  };
  EXPECT_EQ(ipc_hand_over(dir, login, messages), IpcHandOver::no_editor);
  check_untouched();

  const int listener = ipc_listener_open(pipe(getpid()));
  ASSERT_GE(listener, 0);
  EXPECT_EQ(ipc_hand_over(dir, login, messages), IpcHandOver::handed_over);
  EXPECT_EQ(drain(listener), messages[0] + messages[1]);
  check_untouched();
  close(listener);
}

// A FIFO of another user, even a private one, is never written to nor deleted.
// Making one needs root (to hand it to another owner).
TEST_F(IpcScanTest, LeavesOtherUsersFifosAlone) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a FIFO owned by another user";
  const std::string foreign = pipe(getpid());
  const int reader = fifo_with_reader(foreign, 0600);
  ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
  const std::string foreign_stale = pipe(dead_pid());
  ASSERT_EQ(mkfifo(foreign_stale.c_str(), 0600), 0);
  ASSERT_EQ(chown(foreign_stale.c_str(), 65534, 65534), 0);

  EXPECT_EQ(ipc_hand_over(dir, login, messages), IpcHandOver::no_editor);
  EXPECT_EQ(drain(reader), "");
  EXPECT_TRUE(exists(foreign));
  EXPECT_TRUE(exists(foreign_stale));
}

// More names than the pipe holds (a start with a whole folder of files, or an
// editor still busy with the first ones): the start waits for the editor to read
// instead of dropping the rest, and a long message the full pipe takes only in
// part is finished, so every message arrives whole and in order.
TEST_F(IpcScanTest, NamesBeyondWhatThePipeHoldsWaitForTheReader) {
  const int fd = ipc_listener_open(pipe(getpid()));
  ASSERT_GE(fd, 0);
  const int capacity = fcntl(fd, F_GETPIPE_SZ);
  ASSERT_GT(capacity, 0);
  Messages many = {ipc_wire_encode("")};
  for (int i = 0; i < 3 * capacity / 200; ++i) {
    many.push_back(ipc_wire_encode("file:///w/" + std::string(180, 'f') + std::to_string(i)));
    if (i % 150 == 149) many.push_back(ipc_wire_encode("file:///" + std::string(6000, 'L')));
  }
  std::string expected;
  for (const std::string &message : many) expected += message;

  std::atomic<bool> sent{false};
  std::string got;
  std::thread editor([&] {
    // Reads nothing until the pipe is full (or the start has given up).
    int queued = 0;
    while (!sent && (ioctl(fd, FIONREAD, &queued) != 0 || queued <= capacity - PIPE_BUF))
      std::this_thread::yield();
    char buffer[4096];
    while (got.size() < expected.size()) {
      struct pollfd in = {fd, POLLIN, 0};
      if (poll(&in, 1, sent ? 0 : 5000) <= 0) break;
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
  });
  EXPECT_EQ(ipc_hand_over(dir, login, many), IpcHandOver::handed_over);
  sent = true;
  editor.join();
  EXPECT_EQ(got.size(), expected.size());
  EXPECT_TRUE(got == expected) << "the messages arrived cut or out of order";
  close(fd);
}

TEST_F(IpcScanTest, ListenerRefusesANameThatIsTaken) {
  struct Case {
    const char *what;
    void (*plant)(const std::string &path);
  } cases[] = {
      {"regular file", [](const std::string &p) { std::ofstream(p) << "data"; }},
      {"FIFO", [](const std::string &p) { mkfifo(p.c_str(), 0600); }},
      {"symbolic link", [](const std::string &p) { symlink("/nonexistent/target", p.c_str()); }},
  };
  for (const Case &c : cases) {
    const std::string path = pipe(getpid());
    c.plant(path);
    struct stat before {};
    ASSERT_EQ(lstat(path.c_str(), &before), 0) << c.what;
    EXPECT_EQ(ipc_listener_open(path), -1) << c.what;
    struct stat after {};
    ASSERT_EQ(lstat(path.c_str(), &after), 0) << c.what << " was removed";
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    g_remove(path.c_str());
  }
}

TEST_F(IpcScanTest, UnreadableFolderIsReported) {
  EXPECT_EQ(ipc_hand_over(dir + "/missing", login, messages), IpcHandOver::no_directory);
}

}  // namespace
