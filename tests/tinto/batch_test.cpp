// The batch mode end to end: the real program, without a display, on small
// pictures: chained operations, areas, output formats, and every error path with
// its exit status and nothing written.
#include <gtest/gtest.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "operations.h"
#include "test_files.h"
#include "tone.h"

namespace {

// What one run of the program left behind. The status stays -1 unless the process ended by
// exiting, so a crash can't be mistaken for an expected exit status.
struct Outcome {
  int status = -1;
  std::string out, err;
};

// Runs the built program to its end and captures both output streams. `args` leaves out the
// program name, which is put in front here.
Outcome tinto(const std::vector<std::string> &args) {
  std::vector<char *> argv;
  // The argument array holds pointers into `program` and `args` without copying, so both must stay
  // alive and unchanged until the spawn returns.
  std::string program = std::string(TEST_BINARY_DIR) + "/tinto/tinto";
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // No display: the batch mode must not need one.
  gchar **env = g_environ_unsetenv(g_get_environ(), "DISPLAY");
  Outcome r;
  gchar *out = nullptr, *err = nullptr;
  gint wait = 0;
  GError *error = nullptr;
  // The child gets the environment as copied just above, so a variable a test sets with g_setenv
  // before the call reaches the program.
  EXPECT_TRUE(g_spawn_sync(nullptr, argv.data(), env, G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &wait, &error))
      << (error ? error->message : "");
  g_clear_error(&error);
  g_strfreev(env);
  // The wait status is in the platform's encoded form, not the exit code: an exit with 2 has to be
  // unpacked by WEXITSTATUS to give 2, and death by a signal becomes -1.
  r.status = g_spawn_check_wait_status(wait, nullptr) ? 0 : (WIFEXITED(wait) ? WEXITSTATUS(wait) : -1);
  r.out = out ? out : "";
  r.err = err ? err : "";
  g_free(out);
  g_free(err);
  return r;
}

// Only joins the path and creates nothing. The names are fixed, so tests that chose the same name
// would overwrite each other's files.
std::string tmp(const std::string &name) { return std::string(g_get_tmp_dir()) + "/" + name; }

// A 16 x 12 picture with a different colour in every pixel.
GdkPixbuf *pattern() {
  // A new pixbuf's pixels are not initialised, so the loops below have to set all three channels
  // of each pixel.
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 12);
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      guchar *p = gdk_pixbuf_get_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * 3;
      // No channel wraps: the largest values are 15 * 16 = 240, 11 * 20 = 220 and 26 * 9 = 234.
      // Red alone tells the column and green alone the row, so a shifted or swapped pixel shows up
      // in a comparison.
      p[0] = static_cast<guchar>(x * 16);
      p[1] = static_cast<guchar>(y * 20);
      p[2] = static_cast<guchar>((x + y) * 9);
    }
  return pb;
}

// PNG is lossless, so the file decodes to exactly the bytes of pattern() and the tests can compare
// for equality, without a tolerance.
std::string write_pattern(const std::string &name) {
  GdkPixbuf *pb = pattern();
  std::string path = tmp(name);
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(pb);
  return path;
}

// Flattens a picture to three bytes per pixel, row after row, without row padding or alpha.
// Pictures that differ only in row stride or in having alpha thus compare equal, and pixel (x, y)
// starts at (y * width + x) * 3.
std::vector<guchar> rgb_of(GdkPixbuf *pb) {
  std::vector<guchar> v;
  for (int y = 0; y < gdk_pixbuf_get_height(pb); y++)
    for (int x = 0; x < gdk_pixbuf_get_width(pb); x++) {
      const guchar *p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
      v.insert(v.end(), p, p + 3);
    }
  return v;
}

// A file that can't be loaded counts as a test failure and gives an empty vector, so the caller's
// comparison fails too instead of crashing on a null picture.
std::vector<guchar> rgb_of_file(const std::string &path) {
  GdkPixbuf *pb = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
  EXPECT_NE(pb, nullptr) << path;
  if (!pb) return {};
  std::vector<guchar> v = rgb_of(pb);
  g_object_unref(pb);
  return v;
}

using suite_test::file_or_missing;

// The expected picture comes from calling the image functions directly, in command line order.
// This pins the order of chained operations as well as the numbers that Contrast-On stands for.
TEST(Batch, ChainedOperationsMatchTheBuildingBlocks) {
  std::string in = write_pattern("chain-in.png"), out = tmp("chain-out.png");
  Outcome r = tinto({"--op", "Sepia", "--op", "Contrast-On", "--op", "Reverse", "-o", out, in});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  GdkPixbuf *want = pattern();
  sepia(want);
  contrast_brightness_gamma(want, 1.25, 1.0, 1.0);
  reverse(want);
  EXPECT_EQ(rgb_of_file(out), rgb_of(want));
  g_object_unref(want);
}

// The area is x, y, width, height: 3,2,5,4 covers columns 3 to 7 and rows 2 to 5, which is what
// `inside` works out below.
TEST(Batch, AnAreaLimitsTheOperations) {
  std::string in = write_pattern("area-in.png"), out = tmp("area-out.png");
  Outcome r = tinto({"--op", "Reverse", "--op", "Gray Scale", "--area", "3,2,5,4", "-o", out, in});
  ASSERT_EQ(r.status, 0) << r.err;
  GdkPixbuf *orig = pattern();
  std::vector<guchar> before = rgb_of(orig), after = rgb_of_file(out);
  // Has to stop the test on a mismatch, because the loops index both vectors with the same offset.
  ASSERT_EQ(after.size(), before.size());
  for (int y = 0; y < 12; y++)
    for (int x = 0; x < 16; x++) {
      size_t i = (y * 16 + x) * 3;
      bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
      if (!inside) {
        ASSERT_EQ(after[i], before[i]) << x << "," << y;
        continue;
      }
      // Both operations must have run here, Reverse first. Pixel (3, 2) starts as 48, 40, 45, is
      // reversed to 207, 215, 210, and the luminance of those three is then expected in its
      // channels.
      int grey = luminance(255 - before[i], 255 - before[i + 1], 255 - before[i + 2]);
      ASSERT_EQ(after[i], grey) << x << "," << y;
      ASSERT_EQ(after[i + 2], grey) << x << "," << y;
    }
  g_object_unref(orig);
}

TEST(Batch, NoOperationIsALoadAndSaveAndJpegIsQuality85) {
  std::string in = write_pattern("plain-in.png"), out = tmp("plain-out.png"), jpg = tmp("plain-out.jpg");
  ASSERT_EQ(tinto({"-o", out, in}).status, 0);
  EXPECT_EQ(rgb_of_file(out), rgb_of_file(in));
  ASSERT_EQ(tinto({"-o", jpg, in}).status, 0);
  // The reference JPEG is encoded in this process from the same input file, so the program's
  // output can be compared byte for byte.
  GdkPixbuf *pb = gdk_pixbuf_new_from_file(in.c_str(), nullptr);
  gchar *buf = nullptr;
  gsize len = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, "jpeg", nullptr, "quality", "85", nullptr));
  // The length is passed explicitly because JPEG data contains zero bytes, at which a plain C
  // string would end.
  EXPECT_EQ(file_or_missing(jpg), std::string(buf, len));
  g_free(buf);
  g_object_unref(pb);
}

TEST(Batch, ListOpsPrintsEveryRegisteredName) {
  Outcome r = tinto({"--list-ops"});
  ASSERT_EQ(r.status, 0);
  // The whole output is compared, so the order of the list and the newline after the last name
  // count too.
  std::string want;
  for (const Operation *op : operation_list()) want += std::string(op->name) + "\n";
  EXPECT_EQ(r.out, want);
  // The newlines on both sides make this match a complete line, not part of a longer name.
  EXPECT_NE(r.out.find("\nPow-Brightness-Off\n"), std::string::npos);
  // Searching backwards from position 0 can only match at the very start, so this checks that
  // Reverse is listed first.
  EXPECT_EQ(r.out.rfind("Reverse\n", 0), 0u);
}

TEST(Batch, HelpSaysTheRandomSourceIsNeverSeededAndNamesThePixelLimit) {
  Outcome r = tinto({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("never seeded"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("512000000 pixels"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("TINTO_MAX_PIXELS"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("--list-ops"), std::string::npos);
}

// Mistakes in the command line itself exit with 2. Failures that depend on the files or the
// picture, such as an area outside it, exit with 1.
TEST(Batch, ErrorsExitNonZeroAndWriteNothing) {
  std::string in = write_pattern("err-in.png");
  std::string text = tmp("not-an-image.png");
  ASSERT_TRUE(g_file_set_contents(text.c_str(), "just text\n", -1, nullptr));
  std::string out = tmp("err-out.png");
  std::string folder = tmp("err-folder.png"), empty = tmp("err-empty.png"), fifo = tmp("err-fifo.png");
  // The result is ignored because the folder may remain from an earlier run, which serves just as
  // well.
  g_mkdir(folder.c_str(), 0700);
  ASSERT_TRUE(g_file_set_contents(empty.c_str(), "", 0, nullptr));
  // mkfifo fails if the name already exists, so a leftover from an interrupted run has to go
  // first.
  g_unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // `message` needs to appear only somewhere in the error output. A null `max_pixels` leaves the
  // limit variable unset; the one case that sets it allows 100 pixels, fewer than the 16 * 12 =
  // 192 of the pattern.
  struct Case {
    const char *what;
    std::vector<std::string> args;
    int status;
    std::string message;
    const char *max_pixels = nullptr;  // TINTO_MAX_PIXELS for the run
  } cases[] = {
      {"unknown operation, before anything runs", {"--op", "Reverse", "--op", "Nope", "-o", out, in}, 2,
       "unknown operation: Nope"},
      {"missing input", {"--op", "Reverse", "-o", out, tmp("missing.png")}, 1,
       "Can't load image: " + tmp("missing.png") + "\nNo such file or directory\n"},
      {"input is not an image", {"--op", "Reverse", "-o", out, text}, 1,
       "Can't load image: " + text + "\nnot a picture of a known type\n"},
      {"input is a folder", {"--op", "Reverse", "-o", out, folder}, 1,
       "Can't load image: " + folder + "\nit is a folder\n"},
      {"input is empty", {"--op", "Reverse", "-o", out, empty}, 1, "\nthe file is empty\n"},
      {"input is a FIFO, which would block for ever", {"--op", "Reverse", "-o", out, fifo}, 1,
       "\nit is not a regular file\n"},
      {"input claims more pixels than the limit", {"-o", out, in}, 1,
       "\ntoo large: 16 x 12 pixels, more than the limit of 100 (TINTO_MAX_PIXELS)\n", "100"},
      {"area beyond the int range", {"--op", "Reverse", "--area", "2147483648,0,1,1", "-o", out, in}, 2,
       "X = 2147483648 is out of range"},
      {"area with a negative height", {"--op", "Reverse", "--area", "0,0,4,-3", "-o", out, in}, 2,
       "H = -3 is not above 0"},
      {"area past the right edge", {"--op", "Reverse", "--area", "10,0,7,5", "-o", out, in}, 1, "outside"},
      {"area left of the picture", {"--op", "Reverse", "--area", "-1,0,4,4", "-o", out, in}, 1, "outside"},
      {"area without size", {"--op", "Reverse", "--area", "0,0,0,4", "-o", out, in}, 2, "--area"},
      {"area that is not four numbers", {"--op", "Reverse", "--area", "1,2,3", "-o", out, in}, 2, "--area"},
      {"output format that cannot be written", {"--op", "Reverse", "-o", tmp("err-out.xyz"), in}, 1,
       "can't write"},
      {"output without extension", {"--op", "Reverse", "-o", tmp("err-out"), in}, 1, "can't write"},
      {"output in a missing folder", {"--op", "Reverse", "-o", tmp("no/such/dir/out.png"), in}, 1, "can't write"},
      {"no output", {"--op", "Reverse", in}, 2, "-o OUT"},
      {"two inputs", {"--op", "Reverse", "-o", out, in, in}, 2, "one input"},
  };
  for (const Case &c : cases) {
    // An existing OUT must survive every failure untouched.
    ASSERT_TRUE(g_file_set_contents(out.c_str(), "old contents", -1, nullptr));
    // Set for this one run and removed right after it; if it stayed, later cases would fail on the
    // pixel limit instead of on their own error.
    if (c.max_pixels) g_setenv("TINTO_MAX_PIXELS", c.max_pixels, TRUE);
    Outcome r = tinto(c.args);
    g_unsetenv("TINTO_MAX_PIXELS");
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(file_or_missing(out), "old contents") << c.what;
  }
  // These two cases write to names of their own, so the check of `out` in the loop says nothing
  // about them.
  EXPECT_FALSE(g_file_test(tmp("err-out.xyz").c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(g_file_test(tmp("err-out").c_str(), G_FILE_TEST_EXISTS));
  // Nothing is left behind in the output's folder either (no half-written temporaries).
  GDir *dir = g_dir_open(g_get_tmp_dir(), 0, nullptr);
  // The name searched for below ends in a dot, so it matches temporaries such as err-out.png.XXXX
  // but not err-out.png itself, which is still there with its old contents.
  ASSERT_NE(dir, nullptr);
  while (const char *name = g_dir_read_name(dir)) EXPECT_EQ(std::string(name).find("err-out.png."), std::string::npos) << name;
  g_dir_close(dir);
  g_unlink(fifo.c_str());
}

TEST(Batch, AJpegThatEndsEarlyIsWrittenWithAWarning) {
  // Big enough that two thirds of the file hold all the headers and some rows.
  GdkPixbuf *small = pattern();
  // Ten times the size in each direction, with nearest neighbour so that no new colours are mixed
  // in.
  GdkPixbuf *pb = gdk_pixbuf_scale_simple(small, 160, 120, GDK_INTERP_NEAREST);
  g_object_unref(small);
  gchar *buf = nullptr;
  gsize len = 0;
  ASSERT_TRUE(gdk_pixbuf_save_to_buffer(pb, &buf, &len, "jpeg", nullptr, nullptr));
  g_object_unref(pb);
  std::string in = tmp("cut-in.jpg"), out = tmp("cut-out.png");
  // The explicit length does the cutting: only the first two thirds of the encoded bytes reach the
  // file.
  ASSERT_TRUE(g_file_set_contents(in.c_str(), buf, static_cast<gssize>(len * 2 / 3), nullptr));
  g_free(buf);
  Outcome r = tinto({"--op", "Reverse", "-o", out, in});
  EXPECT_EQ(r.status, 0) << "a warning keeps the exit status";
  EXPECT_NE(r.err.find("WARNING: " + in + ": the picture data ends early"), std::string::npos) << r.err;
  // Only the file's existence is checked, since the pixels of the missing part are up to the
  // decoder.
  EXPECT_TRUE(g_file_test(out.c_str(), G_FILE_TEST_IS_REGULAR));
}

TEST(Batch, AnExistingOutputIsReplacedWhenTheRunSucceeds) {
  std::string in = write_pattern("replace-in.png"), out = tmp("replace-out.png");
  ASSERT_TRUE(g_file_set_contents(out.c_str(), "old contents", -1, nullptr));
  ASSERT_EQ(tinto({"--op", "Reverse", "-o", out, in}).status, 0);
  GdkPixbuf *want = pattern();
  reverse(want);
  EXPECT_EQ(rgb_of_file(out), rgb_of(want));
  g_object_unref(want);
  // The output may be the input itself.
  ASSERT_EQ(tinto({"--op", "Reverse", "-o", out, out}).status, 0);
  // Reversing twice gives back the original, 255 - (255 - v) = v. That holds here only if the
  // program has read its input completely before replacing it.
  GdkPixbuf *orig = pattern();
  EXPECT_EQ(rgb_of_file(out), rgb_of(orig));
  g_object_unref(orig);
}

TEST(Batch, AReplacedOutputKeepsItsModeAndSymbolicLinksStayLinks) {
  std::string in = write_pattern("keep-in.png");
  // One ordinary picture format and one exporter format, so both kinds of output are held to the
  // same rules.
  for (const char *ext : {"png", "html"}) {
    // A private file stays private.
    std::string out = tmp(std::string("keep-private.") + ext);
    ASSERT_TRUE(g_file_set_contents(out.c_str(), "old contents", -1, nullptr));
    // Set explicitly because the mode of a newly created file depends on the umask of whoever runs
    // the tests.
    ASSERT_EQ(g_chmod(out.c_str(), 0600), 0);
    ASSERT_EQ(tinto({"--op", "Reverse", "-o", out, in}).status, 0) << ext;
    GStatBuf st;
    ASSERT_EQ(g_stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << ext;
    // Without this the mode check would also pass if the program had never touched the file.
    EXPECT_NE(file_or_missing(out), "old contents") << ext;

    // Writing through a link replaces the file it names; the link stays.
    std::string target = tmp(std::string("keep-target.") + ext), link = tmp(std::string("keep-link.") + ext);
    ASSERT_TRUE(g_file_set_contents(target.c_str(), "old contents", -1, nullptr));
    // symlink fails on an existing name. Unlinking removes only the link, not the target just
    // written.
    g_unlink(link.c_str());
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(tinto({"--op", "Reverse", "-o", link, in}).status, 0) << ext;
    EXPECT_TRUE(g_file_test(link.c_str(), G_FILE_TEST_IS_SYMLINK)) << ext;
    EXPECT_NE(file_or_missing(target), "old contents") << ext;
    // Reading the link follows it, so equal contents show that it still leads to the target.
    EXPECT_EQ(file_or_missing(link), file_or_missing(target)) << ext;
  }
}

}  // namespace

namespace {

// A 1 x 5000 picture: its character art would run to 197,500 lines.
std::string write_tall(const std::string &name) {
  GdkPixbuf *pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 5000);
  gdk_pixbuf_fill(pb, 0x336699ff);
  std::string path = tmp(name);
  EXPECT_TRUE(gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr));
  g_object_unref(pb);
  return path;
}

// The limit applies to both routes to character art: the html output and the Textize operation,
// which prints to standard output.
TEST(Batch, CharacterArtOfATallPictureIsRefusedAndTheLimitIsInTheHelp) {
  std::string in = write_tall("tall.png"), out = tmp("tall.html");
  Outcome r = tinto({"-o", out, in});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("more than 50000"), std::string::npos) << r.err;
  EXPECT_FALSE(g_file_test(out.c_str(), G_FILE_TEST_EXISTS));
  r = tinto({"--op", "Textize", "-o", tmp("tall-out.png"), in});
  EXPECT_EQ(r.status, 1);
  // Empty output shows that the refusal comes before the first line is printed, not after 50000 of
  // them.
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Textize: the character art would have 197500 lines, more than 50000"), std::string::npos)
      << r.err;
  EXPECT_NE(tinto({"--help"}).out.find("refused beyond 50000 lines"), std::string::npos);
  // Nothing of the refused export is left in the folder.
  GDir *dir = g_dir_open(g_get_tmp_dir(), 0, nullptr);
  // The loop below rejects names that begin with tall.html, which covers the output itself and a
  // temporary with a suffix added to it.
  ASSERT_NE(dir, nullptr);
  while (const char *name = g_dir_read_name(dir)) EXPECT_NE(std::string(name).rfind("tall.html", 0), 0u) << name;
  g_dir_close(dir);
}

}  // namespace
