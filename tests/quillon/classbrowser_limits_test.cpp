// The class browser's scanner on inputs at its limits: a file far too large to read
// whole (sparse, so it takes no disk space), a file just under the limit next to it,
// and an empty text given without a buffer.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <fcntl.h>
#include <unistd.h>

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

}  // namespace
