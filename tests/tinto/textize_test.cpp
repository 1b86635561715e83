// Character art, its HTML page and the PostScript line art of small pictures.
#include <gtest/gtest.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <regex>
#include <vector>
#include <string>

#include "operations.h"
#include "paint_fixtures.h"
#include "textize.h"

using namespace fixture;

namespace {

TEST(TextizeTest, SquarePictureGivesFortyLinesOfSeventyNineCharacters) {
  Picture pb = noisy(79, 79);
  const auto lines = lines_of(textize_text(pb.get()));
  ASSERT_EQ(lines.size(), 40u);
  for (const std::string &l : lines) EXPECT_EQ(l.size(), 79u);
}

TEST(TextizeTest, WhiteArtIsBlankAndBlackArtIsAtSigns) {
  struct Case {
    Rgb colour;
    char ch;
  } cases[] = {{{255, 255, 255}, ' '}, {{0, 0, 0}, '@'}, {{255, 0, 0}, '%'}, {{95, 0, 0}, '@'}, {{96, 0, 0}, '*'}};
  for (const Case &c : cases) {
    Picture pb = flat(20, 10, c.colour);
    const std::string text = textize_text(pb.get());
    ASSERT_FALSE(text.empty());
    for (const std::string &l : lines_of(text)) EXPECT_EQ(l, std::string(79, c.ch));
  }
}

TEST(TextizeTest, TallPicturesKeepTheirWholeText) {
  // 79 x 800 / 1 sample rows, every second one a line: far beyond 780 lines.
  Picture pb = flat(1, 800, {0, 0, 0});
  const auto lines = lines_of(textize_text(pb.get()));
  EXPECT_EQ(lines.size(), 31600u);
  EXPECT_EQ(lines.back(), std::string(79, '@'));
}

TEST(TextizeTest, WidePicturesSampleInsideThePicture) {
  // count = trunc(79 x 50 / 100) = 39, step 1.28: the last characters would fall at
  // column 100; the last column stands in.
  Picture pb = make(100, 50, [](int, int c) { return c == 99 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  const auto lines = lines_of(textize_text(pb.get()));
  ASSERT_EQ(lines.size(), 20u);
  EXPECT_EQ(lines[0].back(), '@');
  Picture too_wide = flat(80, 1, {0, 0, 0});
  EXPECT_EQ(textize_text(too_wide.get()), "");
}

TEST(TextizeTest, HtmlOfOneRedPixel) {
  Picture pb = flat(1, 1, {255, 0, 0});
  std::string want = "<html><head><title>red.png(html)</title></head><BODY BGCOLOR=\"#FFFFFF\"><body><pre>\n";
  std::string line;
  for (int k = 0; k < 79; k++) line += "<font color=\"#ff0000\">%</font>";
  for (int i = 0; i < 40; i++) want += line + "\n";
  want += "</pre></body></html>\n";
  EXPECT_EQ(textize_html(pb.get(), "red.png"), want);

  const std::string file = tmp_path("red.html");
  std::string error;
  ASSERT_TRUE(exporter_find("html")->write(pb.get(), nullptr, file.c_str(), "red.png", nullptr, &error)) << error;
  EXPECT_EQ(file_bytes(file), want);
}

TEST(TextizeTest, FileNamesCannotChangeTheExportedFiles) {
  Picture pb = flat(1, 1, {255, 0, 0});
  const std::string html = textize_html(pb.get(), "/tmp/a<b>&\"c</title><script>.png");
  EXPECT_EQ(html.substr(0, html.find("<BODY")),
            "<html><head><title>/tmp/a&lt;b&gt;&amp;&quot;c&lt;/title&gt;&lt;script&gt;.png(html)</title></head>");

  Picture dot = flat(2, 2, {255, 255, 255});
  const std::string ps = textize_postscript(dot.get(), "nl\nshowpage\r.png");
  EXPECT_EQ(ps.substr(0, ps.find("%%Creator")), "%!PS-Adobe-\n%%Title: nl showpage .png\n");
}

const char *const kPrologue =
    "%!PS-Adobe-\n%%Title: dot.png\n%%Creator: Id: TINTO\n%%CreationDate:\n%%BoundingBox: 0 0 5 4\n"
    "%%Orientation: Portrait\n%%EndComments\n\n/G {setgray} def\n/C {setrgbcolor} def\n/D {lineto} def\n"
    "/R {rlineto} def\n/M {moveto} def\n/S {stroke} def\n/W {setlinewidth} def\n/Z {stroke newpath} def\n\n";

TEST(TextizeTest, ASingleBlackPixelIsALineToItself) {
  Picture pb = make(5, 4, [](int r, int c) { return r == 1 && c == 3 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  // Column 3, and row 1 counted from the bottom of 4 rows is y = 2.
  EXPECT_EQ(textize_postscript(pb.get(), "dot.png"), std::string(kPrologue) + "0 G\n2 W\n3 2 M 3 2 D S\nshowpage\n");
}

TEST(TextizeTest, EveryBlackPixelOfALineIsTracedExactlyOnce) {
  // A horizontal line of 25 pixels: a walk from its random start runs left (or right
  // when the left neighbour is taken) until it meets the end or a traced pixel, so
  // the paths are runs between their start o and their last pixel, and together they
  // must cover columns 0 to 24 once each.
  Picture pb = make(25, 3, [](int r, int) { return r == 1 ? Rgb{0, 0, 0} : Rgb{255, 255, 255}; });
  const std::string ps = textize_postscript(pb.get(), "line.png");
  const std::regex any(R"((\d+) 1 M .*?(\d+) 1 (D|curveto) S)");
  std::vector<int> covered(25, 0);
  for (const std::string &l : lines_of(ps)) {
    std::smatch m;
    if (!std::regex_match(l, m, any)) continue;
    const int from = std::stoi(m[1]), to = std::stoi(m[2]);
    for (int x = std::min(from, to); x <= std::max(from, to); x++) covered[x]++;
  }
  EXPECT_EQ(covered, std::vector<int>(25, 1));
}

TEST(TextizeTest, LongPathsAreWellFormedAndNotBoundedByCallDepth) {
  // A black picture of 90000 pixels: walks as long as the picture, written as
  // curves every 30 steps and a closing curve or line.
  Picture pb = flat(300, 300, {0, 0, 0});
  const std::string ps = textize_postscript(pb.get(), "black.png");
  const std::regex curve(R"((-?\d+) (-?\d+) M (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) (-?\d+) curveto S)");
  const std::regex line(R"((-?\d+) (-?\d+) M (-?\d+) (-?\d+) D S)");
  int paths = 0;
  bool body = false;
  for (const std::string &l : lines_of(ps)) {
    if (l == "2 W") {
      body = true;
      continue;
    }
    if (!body || l == "showpage") continue;
    paths++;
    ASSERT_TRUE(std::regex_match(l, curve) || std::regex_match(l, line)) << l;
  }
  EXPECT_GT(paths, 0);
}

TEST(TextizeTest, WhitePicturesHaveNoPaths) {
  Picture pb = flat(5, 4, {255, 255, 255});
  EXPECT_EQ(textize_postscript(pb.get(), "dot.png"), std::string(kPrologue) + "0 G\n2 W\nshowpage\n");
}

TEST(TextizeTest, PostScriptExportOutlinesACopyAndLeavesThePicture) {
  Picture pb = make(40, 30, [](int r, int c) { return (r / 10 + c / 10) % 2 ? Rgb{250, 250, 250} : Rgb{10, 10, 10}; });
  Picture before = copy(pb.get());
  const std::string file = tmp_path("checker.ps");
  const ImageArea area = {5, 5, 20, 15};
  std::string error;
  ASSERT_TRUE(exporter_find("ps")->write(pb.get(), &area, file.c_str(), "checker.png", nullptr, &error)) << error;
  EXPECT_TRUE(same(pb.get(), before.get()));
  const std::string ps = file_bytes(file);
  EXPECT_NE(ps.find("%%BoundingBox: 0 0 20 15\n"), std::string::npos);
  EXPECT_EQ(ps.substr(ps.size() - 9), "showpage\n");
}

TEST(TextizeTest, AFileThatCannotBeCreatedIsAnErrorAndNothingIsWritten) {
  Picture pb = flat(3, 3, {1, 2, 3});
  const std::string dir = tmp_path("no-such-dir");
  const std::string file = dir + "/art.html";
  std::string error;
  EXPECT_FALSE(exporter_find("html")->write(pb.get(), nullptr, file.c_str(), "a.png", nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(g_file_test(dir.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_FALSE(exporter_find("ps")->write(pb.get(), nullptr, file.c_str(), "a.png", nullptr, &error));
}

}  // namespace
