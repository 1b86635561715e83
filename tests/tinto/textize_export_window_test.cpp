// The window's character-art commands on files and pictures at their limits: the
// exports write through a symbolic link and keep a private file private, and a
// picture whose art would be unbounded is refused with the reason in the status bar.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>

#include "app.h"
#include "paint_fixtures.h"
#include "textize_export.h"
#include "window_fixtures.h"

using namespace fixture;

namespace {

int answer_box(DialogKind, const char *) { return UNSAVED_DISCARD; }

using TextizeExportWindow = AppWindowTest<answer_box>;

// Puts the picture in the window by way of a PNG file, so a test starts from the state a user's
// opened file gives. The checks here are EXPECT because a gtest ASSERT needs a function returning
// void.
std::string load(GdkPixbuf *pb, const std::string &name) {
  const std::string path = tmp_path(name);
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  display_image_file(path.c_str());
  suite_test::iterate_until([] { return get_pbuf() != nullptr; }, 2000);
  suite_test::drain_events();
  return path;
}

TEST_F(TextizeExportWindow, ExportsKeepLinksAndModes) {
  Picture src = noisy(30, 20);
  load(src.get(), "export.png");
  struct Export {
    const char *ext;
    void (*save)(const char *);
    const char *marker;
  } exports[] = {{"html", save_html_file, "<html>"}, {"ps", save_ps_file, "%!PS-Adobe-"}};
  for (const Export &e : exports) {
    const std::string target = tmp_path(std::string("private.") + e.ext);
    const std::string link = tmp_path(std::string("link.") + e.ext);
    ASSERT_TRUE(g_file_set_contents(target.c_str(), "old contents", -1, nullptr));
    // The mode is set after the contents, since writing them creates the file with the default
    // permissions.
    ASSERT_EQ(g_chmod(target.c_str(), 0600), 0);
    // A link left by an earlier run would make symlink() fail with EEXIST; that there is usually
    // none to remove does not matter.
    g_unlink(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    e.save(link.c_str());
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK)) << e.ext << ": the link stays a link";
    // rfind from position 0 matches only at the very start, so leftover old contents before the
    // marker would fail.
    EXPECT_EQ(file_bytes(target).rfind(e.marker, 0), 0u) << e.ext << ": the file it names is written";
    GStatBuf st;
    ASSERT_EQ(g_stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.ext << ": a private file stays private";
  }
}

TEST_F(TextizeExportWindow, ArtOfATallPictureIsRefusedInTheStatusBar) {
  // One column by 5000 rows gives 5000 x 79 / 2 = 197500 lines, nearly four times the bound.
  Picture tall = flat(1, 5000, {10, 20, 30});
  load(tall.get(), "tall.png");
  on_textize_activate(nullptr, nullptr);
  EXPECT_EQ(textize_window(), nullptr);
  EXPECT_EQ(std::string(appbar_text()), "Textize: the character art would have 197500 lines, more than 50000");
  const std::string out = tmp_path("tall.html");
  save_html_file(out.c_str());
  EXPECT_EQ(std::string(appbar_text()), "HTMLize: the character art would have 197500 lines, more than 50000");
  // The refusal has to come before the output is opened, or an empty file would be left behind.
  EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
}

}  // namespace
