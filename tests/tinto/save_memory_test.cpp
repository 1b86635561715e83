// Saving a picture that the encoder cannot hold in memory, or that is too large for
// its format, fails with a reason and leaves the old file; it never ends the program.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <glib/gstdio.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "codecs.h"
#include "image_info.h"
#include "paint_fixtures.h"

using namespace fixture;

namespace {

TEST(SaveLimits, BmpSizesThatWrapTheHeaderAreRefused) {
  struct Case {
    int w, h;
    bool fits;
  } cases[] = {
      {1, 1, true},
      {4000, 3000, true},
      // 54 + 1 431 655 748 x 3 = 4 294 967 298 bytes: just past 4 GB.
      {1431655748, 1, false},
      // Rows of 65536 x 3 bytes; 21845 rows stay below 4 GB, 21846 do not.
      {65536, 21845, true},
      {65536, 21846, false},
      {100000, 100000, false},
      {0, 5, false},
  };
  for (const Case &c : cases) EXPECT_EQ(bmp_size_fits(c.w, c.h), c.fits) << c.w << " x " << c.h;
}

// The address and thread sanitizers reserve far more address space than they use, so
// a limit on the address space cannot stand for little memory under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TINTO_SANITIZER_ADDRESS_SPACE 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TINTO_SANITIZER_ADDRESS_SPACE 1
#endif
#endif

#ifndef TINTO_SANITIZER_ADDRESS_SPACE
// Saves `picture` in a child whose address space is limited to what it uses before
// the save plus `room` bytes, and returns the child's exit status: 0 saved, 1 failed
// with a reason (put in *reason when given), 2 failed without one, 4 an exception
// escaped the save.
int save_with_room(GdkPixbuf *picture, const char *format, const std::string &out, rlim_t room,
                   std::string *reason = nullptr) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return 3;
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f || fscanf(f, "%ld", &pages) != 1) _exit(3);
    fclose(f);
    const rlim_t now = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE);
    struct rlimit limit = {now + room, now + room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    std::string error;
    try {
      const bool ok = image_save_whole(picture, out.c_str(), format, &error);
      if (write(pipe_fds[1], error.data(), error.size()) != static_cast<ssize_t>(error.size())) _exit(3);
      _exit(ok ? 0 : error.empty() ? 2 : 1);
    } catch (...) {
      _exit(4);  // escaped the save: in the program nothing catches it, and it aborts
    }
  }
  close(pipe_fds[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = read(pipe_fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  close(pipe_fds[0]);
  if (reason) *reason = said;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child keeps its address space just large enough for the picture it holds, so the
// encoder's buffer of the same size cannot be had.
int save_with_little_memory(const char *format, const std::string &out) {
  Picture big = noisy(3000, 3000);  // 27 MB of pixels
  return save_with_room(big.get(), format, out, 8 << 20);
}

TEST(SaveLimits, AnEncoderOutOfMemoryFailsTheSaveAndKeepsTheOldFile) {
  for (const char *format : {"bmp", "png"}) {
    const std::string out = tmp_path(std::string("little_memory.") + format);
    ASSERT_TRUE(g_file_set_contents(out.c_str(), "old", -1, nullptr));
    // 1: the save failed with a reason; 4 or a signal would mean a crash, 0 a file
    // claimed to be written.
    EXPECT_EQ(save_with_little_memory(format, out), 1) << format;
    gchar *contents = nullptr;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &contents, nullptr, nullptr));
    EXPECT_STREQ(contents, "old") << format;
    g_free(contents);
  }
}

// Saving a PNG of a megapixel shares the work over cores; the threads that do it must
// fit in a small address space. About 10 MB beyond what the program holds are enough
// for this picture's buffers; each room tested leaves a few megabytes to spare, and is
// one that threads with the usual stack of 8 MB exhaust (a worker started with the last
// 8 MB leaves too little for the buffers).
TEST(SaveLimits, APngSavesOnAllCoresInASmallAddressSpace) {
  Picture pic = noisy(1201, 877);
  const std::string out = tmp_path("small_address_space.png");
  for (int mb : {14, 22, 30, 38}) {
    std::string reason;
    EXPECT_EQ(save_with_room(pic.get(), "png", out, static_cast<rlim_t>(mb) << 20, &reason), 0)
        << mb << " MB: " << reason;
    gchar *contents = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(out.c_str(), &contents, &length, nullptr));
    EXPECT_GT(length, 8u);
    EXPECT_EQ(memcmp(contents, "\x89PNG", 4), 0);
    g_free(contents);
    g_unlink(out.c_str());
  }
  // With less room than the buffers need, zlib's own allocations fail too: the save
  // says that memory ran out, as when the encoder's buffers cannot be had.
  for (int mb = 2; mb <= 8; mb += 2) {
    std::string reason;
    if (save_with_room(pic.get(), "png", out, static_cast<rlim_t>(mb) << 20, &reason) == 0) continue;
    EXPECT_EQ(reason, "not enough memory to encode the picture") << mb << " MB";
  }
}
#endif

}  // namespace
