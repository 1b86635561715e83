// The class browser's scanner on inputs at its limits: a file far too large to read
// whole (sparse, so it takes no disk space), a file just under the limit next to it,
// and an empty text given without a buffer.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "classbrowser_scan.h"

namespace {

struct CountingSink : ClassBrowserScanSink {
  int reports = 0;
  void on_class(std::string_view, int) override { ++reports; }
  void on_function(const std::optional<std::string> &, std::string_view, int,
                   std::optional<std::string_view>) override {
    ++reports;
  }
};

// Writes `text` to `path` and extends the file to `size` bytes with a hole.
void write_sparse(const std::string &path, const std::string &text, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

TEST(ScannerLimits, EmptyTextWithoutBufferReportsNothing) {
  CountingSink sink;
  classbrowser_scan(nullptr, 0, sink);
  EXPECT_EQ(sink.reports, 0);
}

TEST(ScannerLimits, HugeFileIsSkippedWithALineAndSmallerFilesAreStillRead) {
  g_autofree gchar *dir = g_dir_make_tmp("cblimit-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  const std::string huge = std::string(dir) + "/big.php";
  const std::string small = std::string(dir) + "/small.php";
  const std::string code = "<?php class Kept { function f($a) {} } ?>";
  // A terabyte: no buffer of that size can be had, so reading it whole must not be tried.
  write_sparse(huge, code, off_t(1) << 40);
  write_sparse(small, code, off_t(code.size()));

  ClassBrowserLists lists;
  ClassBrowserView view;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lists.parse_file(huge, view));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("WARNING: classbrowser skips " + huge), std::string::npos) << out;
  EXPECT_TRUE(lists.classlist().empty());

  EXPECT_TRUE(lists.parse_file(small, view));
  ASSERT_EQ(lists.classlist().size(), 1u);
  EXPECT_EQ(lists.classlist()[0]->classname, "Kept");

  // Just above the limit is skipped too; the limit itself is far above real files.
  write_sparse(huge, code, off_t(CLASSBROWSER_MAX_FILE_SIZE) + 1);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(lists.parse_file(huge, view));
  EXPECT_NE(testing::internal::GetCapturedStdout().find("skips"), std::string::npos);
  EXPECT_EQ(lists.classlist().size(), 1u);

  g_unlink(huge.c_str());
  g_unlink(small.c_str());
  g_rmdir(dir);
}

TEST(ScannerLimits, NoMemoryForAFileSkipsItAndTheProcessGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer ends the process on a failed allocation instead of throwing";
#else
  g_autofree gchar *dir = g_dir_make_tmp("cbnomem-XXXXXX", nullptr);
  ASSERT_NE(dir, nullptr);
  const std::string big = std::string(dir) + "/big.php";
  const std::string small = std::string(dir) + "/small.php";
  const std::string out = std::string(dir) + "/out.txt";
  const std::string code = "<?php class Kept { function f($a) {} } ?>";
  // Under the size limit, but more than the child below may allocate.
  write_sparse(big, code, off_t(200) << 20);
  write_sparse(small, code, off_t(code.size()));
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child may map only 64 MiB more than it has: the 200 MiB buffer fails.
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    if (pages <= 0) _exit(3);
    const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
    const struct rlimit rl = {limit, limit};
    if (setrlimit(RLIMIT_AS, &rl) != 0 || !freopen(out.c_str(), "w", stdout)) _exit(3);
    ClassBrowserLists lists;
    ClassBrowserView view;
    const bool skipped = lists.parse_file(big, view) && lists.classlist().empty();
    const bool read = lists.parse_file(small, view) && lists.classlist().size() == 1;
    std::fflush(stdout);
    _exit(skipped && read ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  g_autofree gchar *text = nullptr;
  ASSERT_TRUE(g_file_get_contents(out.c_str(), &text, nullptr, nullptr));
  EXPECT_NE(std::string(text).find("ERROR: classbrowser skips " + big), std::string::npos) << text;
  g_unlink(big.c_str());
  g_unlink(small.c_str());
  g_unlink(out.c_str());
  g_rmdir(dir);
#endif
}

}  // namespace
