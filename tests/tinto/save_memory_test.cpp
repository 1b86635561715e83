// Saving a picture that the encoder cannot hold in memory, or that is too large for
// its format, fails with a reason and leaves the old file; it never ends the program.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// The address sanitizer reserves far more address space than it uses, so a limit on
// the address space cannot stand for little memory under it.
#if defined(__SANITIZE_ADDRESS__)
#define TINTO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TINTO_ADDRESS_SANITIZER 1
#endif
#endif

#ifndef TINTO_ADDRESS_SANITIZER
// The child keeps its address space just large enough for the picture it holds, so the
// encoder's buffer of the same size cannot be had.
int save_with_little_memory(const char *format, const std::string &out) {
  Picture big = noisy(3000, 3000);  // 27 MB of pixels
  const pid_t pid = fork();
  if (pid == 0) {
    long pages = 0;
    FILE *f = fopen("/proc/self/statm", "r");
    if (!f || fscanf(f, "%ld", &pages) != 1) _exit(3);
    fclose(f);
    const rlim_t now = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE);
    struct rlimit limit = {now + (8 << 20), now + (8 << 20)};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    std::string error;
    try {
      const bool ok = image_save_whole(big.get(), out.c_str(), format, &error);
      _exit(ok ? 0 : error.empty() ? 2 : 1);
    } catch (...) {
      _exit(4);  // escaped the save: in the program nothing catches it, and it aborts
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
#endif

}  // namespace
