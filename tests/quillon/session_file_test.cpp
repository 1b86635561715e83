// The session file on its own: the lines written for the tabs, how lines read back
// (the "*" mark, the help prefix, long lines in pieces), and a write that fails.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "file_size_limit.h"
#include "session_file.h"
#include "test_files.h"

namespace {

using suite_test::read_file;
using suite_test::write_file;

class SessionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_autofree gchar *made = g_dir_make_tmp("session-XXXXXX", nullptr);
    ASSERT_NE(made, nullptr);
    dir = made;
    path = dir + "/session";
  }
  void TearDown() override {
    g_autoptr(GDir) folder = g_dir_open(dir.c_str(), 0, nullptr);
    while (const gchar *name = folder ? g_dir_read_name(folder) : nullptr)
      g_remove((dir + "/" + name).c_str());
    g_rmdir(dir.c_str());
  }
  std::vector<std::string> names_in_folder() const {
    std::vector<std::string> names;
    g_autoptr(GDir) folder = g_dir_open(dir.c_str(), 0, nullptr);
    while (const gchar *name = folder ? g_dir_read_name(folder) : nullptr) names.emplace_back(name);
    return names;
  }
  std::vector<SessionEntry> read_back() {
    std::vector<SessionEntry> entries;
    EXPECT_EQ(session_file_read(path, &entries), SessionReadResult::read);
    return entries;
  }
  std::string dir, path;
};

TEST(SessionFilePath, IsInThePerUserFolder) {
  EXPECT_EQ(session_file_path(), std::string(g_get_home_dir()) + "/.quillon/session");
}

TEST_F(SessionFileTest, WritesOneLinePerTabWithTheCurrentOneMarked) {
  const std::vector<SessionEntry> tabs = {
      {"file:///home/u/a.php", false, false},
      {"strlen", true, true},
      {"file:///home/u/b & <c>.inc", false, false},
  };
  ASSERT_TRUE(session_file_write(path, tabs));
  EXPECT_EQ(read_file(path),
            "file:///home/u/a.php\n*phphelp:strlen\nfile:///home/u/b & <c>.inc\n");
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"session"});  // no temporary left

  const std::vector<SessionEntry> back = read_back();
  ASSERT_EQ(back.size(), tabs.size());
  for (size_t i = 0; i < tabs.size(); ++i) {
    EXPECT_EQ(back[i].text, tabs[i].text) << i;
    EXPECT_EQ(back[i].help, tabs[i].help) << i;
    EXPECT_EQ(back[i].current, tabs[i].current) << i;
  }
}

// Nothing to keep (only untitled tabs) still replaces the old file, with an empty one.
TEST_F(SessionFileTest, NoEntriesWriteAnEmptyFileOverTheOldOne) {
  write_file(path, "file:///old.php\n");
  ASSERT_TRUE(session_file_write(path, {}));
  EXPECT_EQ(read_file(path), "");
  EXPECT_TRUE(read_back().empty());
}

// A name with a line feed would come back as two names: it is left out and reported.
TEST_F(SessionFileTest, NameWithLineFeedIsNotWritten) {
  std::vector<std::string> refused;
  ASSERT_TRUE(session_file_write(path,
                                 {{"file:///a.php", false, false},
                                  {"file:///two\nlines.php", false, true},
                                  {"file:///b.php", false, false}},
                                 nullptr, &refused));
  EXPECT_EQ(read_file(path), "file:///a.php\nfile:///b.php\n");
  EXPECT_EQ(refused, std::vector<std::string>{"file:///two\nlines.php"});
}

// A write that cannot finish (here: the file size limit, as a full disk would) leaves
// the old session whole and no temporary file behind.
TEST_F(SessionFileTest, FailedWriteKeepsTheOldFile) {
  const std::string old_text = "*file:///old.php\n";
  write_file(path, old_text);
  std::string error;
  {
    editor_test::FileSizeLimit limit(8);
    ASSERT_TRUE(limit.in_force());
    EXPECT_FALSE(session_file_write(path, {{std::string(100, 'x'), false, false}}, &error));
  }
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(read_file(path), old_text);
  EXPECT_EQ(names_in_folder(), std::vector<std::string>{"session"});
}

TEST(SessionLine, MarkAndHelpPrefix) {
  struct Case {
    const char *line;
    bool names_something;
    const char *text;
    bool help;
    bool current;
  } cases[] = {
      {"file:///a.php\n", true, "file:///a.php", false, false},
      {"*file:///a.php\n", true, "file:///a.php", false, true},
      {"phphelp:strlen\n", true, "strlen", true, false},
      {"*phphelp:array_map\n", true, "array_map", true, true},
      // Only a line that begins with the prefix is a help line.
      {"file:///docs/phphelp:notes.txt\n", true, "file:///docs/phphelp:notes.txt", false, false},
      {"*file:///x/phphelp:y\n", true, "file:///x/phphelp:y", false, true},
      {"**file:///a.php\n", true, "*file:///a.php", false, true},
      {"file:///no-line-end.php", true, "file:///no-line-end.php", false, false},
      // Lines that name nothing open nothing.
      {"\n", false, "", false, false},
      {"*\n", false, "", false, true},
      {"", false, "", false, false},
  };
  for (const Case &c : cases) {
    SessionEntry entry;
    EXPECT_EQ(session_parse_line(c.line, &entry), c.names_something) << c.line;
    if (!c.names_something) continue;
    EXPECT_EQ(entry.text, c.text) << c.line;
    EXPECT_EQ(entry.help, c.help) << c.line;
    EXPECT_EQ(entry.current, c.current) << c.line;
  }
}

TEST_F(SessionFileTest, MissingAndUnreadableFiles) {
  std::vector<SessionEntry> entries;
  EXPECT_EQ(session_file_read(path, &entries), SessionReadResult::missing);
  ASSERT_EQ(g_mkdir(path.c_str(), 0700), 0);  // a folder cannot be read as the file
  EXPECT_EQ(session_file_read(path, &entries), SessionReadResult::unreadable);
  EXPECT_TRUE(entries.empty());
  g_rmdir(path.c_str());
}

// Lines are read through a 16384-byte buffer: a longer line comes back in pieces,
// and a piece that is only the line feed names nothing.
TEST_F(SessionFileTest, LongLinesAreReadInPieces) {
  const size_t piece = SESSION_LINE_BUFFER - 1;
  const std::string long_name = "/" + std::string(piece + 99, 'a');
  const std::string exact = "/" + std::string(piece - 1, 'b');  // fills the buffer without "\n"
  write_file(path, long_name + "\n" + exact + "\n*/c.php\n");
  const std::vector<SessionEntry> back = read_back();
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].text, long_name.substr(0, piece));
  EXPECT_EQ(back[1].text, long_name.substr(piece));
  EXPECT_EQ(back[2].text, exact);
  EXPECT_EQ(back[3].text, "/c.php");
  EXPECT_TRUE(back[3].current);
}

}  // namespace
