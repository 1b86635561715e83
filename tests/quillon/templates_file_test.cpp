// The template table without a display: the two conversions and their limits, the
// file reader, the default file of a first start, and saves that fail half-way.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <map>
#include <string>

#include "template_db.h"
#include "test_files.h"

namespace {

// The caller owns the returned buffer: the return value copies it before g_autofree releases it.
std::string convert_to_template(const std::string &text) {
  g_autofree gchar *stored = template_convert_to_template(text.c_str());
  return stored;
}

std::string convert_to_display(const std::string &stored) {
  g_autofree gchar *text = template_convert_to_display(stored.c_str());
  return text;
}

struct ConversionCase {
  const char *what;
  std::string display;  // the text the user edits
  std::string stored;   // its stored form
};

TEST(TemplateConversion, BothDirections) {
  const ConversionCase cases[] = {
      {"empty text", "", "\n"},
      {"line break and tab", "if (|) {\n\tx;\n}", "if (|) {\\n\\tx;\\n}\n"},
      {"caret marks stay", "a|b|c", "a|b|c\n"},
      {"text with its own final line break", "x\n", "x\\n\n"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(convert_to_template(c.display), c.stored) << c.what;
    // The round trip gains one line break, because the real one that ends the stored form is shown
    // as well. So "x\n" is stored as x, backslash, n, line break and comes back with two line
    // breaks.
    EXPECT_EQ(convert_to_display(c.stored), c.display + "\n") << c.what;
  }
}

// Runs only the stored-to-display direction. In the last case the first of two backslashes is kept
// and the second joins the n to form a line break, so a doubled backslash does not stand for a
// single one.
TEST(TemplateConversion, BackslashesThatAreNoEscape) {
  const ConversionCase cases[] = {
      {"lone backslash", "a\\b\n", "a\\b\n"},
      {"trailing backslash before the line break", "abc\\\n", "abc\\\n"},
      {"backslash at the very end", "abc\\", "abc\\"},
      {"backslash before an escape", "\\\n\n", "\\\\n\n"},
  };
  for (const auto &c : cases) EXPECT_EQ(convert_to_display(c.stored), c.display) << c.what;
}

TEST(TemplateConversion, LimitsOfTheWalk) {
  // Only the first 16,380 bytes are converted; the line break is appended after them.
  EXPECT_EQ(convert_to_template(std::string(20000, 'a')), std::string(16380, 'a') + "\n");
  // The limit counts input bytes, not output: the first line break is byte 16,380, the last one
  // converted, and grows to two characters. The second is dropped, and the real line break is then
  // appended.
  EXPECT_EQ(convert_to_template(std::string(16379, 'a') + "\n\n"),
            std::string(16379, 'a') + "\\n\n");
  EXPECT_EQ(convert_to_template(std::string(16380, 'a') + "\t"), std::string(16380, 'a') + "\n");
  // A cut never splits a character: the two bytes of "é" straddle the limit.
  EXPECT_EQ(convert_to_template(std::string(16379, 'a') + "\xc3\xa9"),
            std::string(16379, 'a') + "\n");

  // Displaying walks the same 16,380 bytes: a stored text that long loses its
  // final line break, an escape whose backslash is the last byte walked still counts.
  EXPECT_EQ(convert_to_display(std::string(16380, 'a') + "\n"), std::string(16380, 'a'));
  // The backslash is byte 16,380 and its n lies one past the limit, yet the pair becomes a line
  // break. The stored final line break is no longer reached.
  EXPECT_EQ(convert_to_display(std::string(16379, 'a') + "\\n\n"),
            std::string(16379, 'a') + "\n");
}

TEST(TemplateConversion, StepsOfAnExpansion) {
  const auto steps = template_steps("a\\n|\\tb\n");
  ASSERT_EQ(steps.size(), 6u);
  EXPECT_EQ(steps[0].kind, TemplateStep::Character);
  EXPECT_EQ(steps[0].character, 'a');
  EXPECT_EQ(steps[1].kind, TemplateStep::LineBreak);
  EXPECT_EQ(steps[2].kind, TemplateStep::CaretMark);
  EXPECT_EQ(steps[3].kind, TemplateStep::Tab);
  EXPECT_EQ(steps[4].character, 'b');
  EXPECT_EQ(steps[5].kind, TemplateStep::Character);
  // The real line break ending the stored text is an ordinary Character step; only the escaped one
  // at index 1 is a LineBreak.
  EXPECT_EQ(steps[5].character, '\n');
}

// Tab and line break separate fields and lines in the file, and empty fields are skipped on
// reading, so such names could not come back unchanged. A null result means accepted.
TEST(TemplateNames, TheFileCannotHoldEveryName) {
  const struct {
    const char *name;
    bool accepted;
  } cases[] = {{"while", true}, {"with-hyphen", true}, {"", false},
               {"a\tb", false}, {"a\nb", false},       {"trailing\n", false}};
  for (const auto &c : cases)
    EXPECT_EQ(template_name_problem(c.name) == nullptr, c.accepted) << c.name;
}

using suite_test::read_file;
using suite_test::write_file;

// Copies the hash table, whose iteration order is undefined, into a sorted map that stays valid
// after the table is closed. A missing table and an empty one give the same result.
std::map<std::string, std::string> table_contents() {
  std::map<std::string, std::string> contents;
  if (templates == nullptr) return contents;
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, templates);
  while (g_hash_table_iter_next(&iter, &key, &value))
    contents.emplace(static_cast<const char *>(key), static_cast<const char *>(value));
  return contents;
}

// Each test starts without a table and with an empty ~/.quillon (the harness gives
// the process a HOME of its own).
class TemplateFile : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::string(g_get_home_dir()) + "/.quillon";
    remove_folder();
    ASSERT_EQ(g_mkdir_with_parents(folder.c_str(), 0700), 0);
    file = template_get_filename();
  }
  // Closing comes first because it writes pending changes to the file; removing the folder
  // afterwards clears those too.
  void TearDown() override {
    template_db_close();
    remove_folder();
  }
  void remove_folder() {
    ASSERT_TRUE(suite_test::remove_tree(folder));
  }
  // Closes before writing, as a close with pending changes would overwrite the new bytes. Opening
  // then fills the table from the file.
  std::map<std::string, std::string> read_back(const std::string &bytes) {
    template_db_close();
    write_file(file, bytes);
    template_db_open();
    return table_contents();
  }
  std::string folder, file;
};

TEST_F(TemplateFile, ReadingLines) {
  using Table = std::map<std::string, std::string>;
  // Three name bytes, the tab and 16,379 more make 16,383 bytes, one short of 16 KiB. What follows
  // is parsed as a line of its own: "tail\tmore" becomes an entry, "rest of it" has no tab.
  const std::string long_text(16379, 'x');  // with "big\t" exactly one buffer
  const struct {
    const char *what;
    std::string bytes;
    Table expected;
  } cases[] = {
      {"a line without a tab is ignored", "lonely line\nname\ttext\n", {{"name", "text\n"}}},
      {"a repeated name replaces the earlier one", "a\tone\na\ttwo\n", {{"a", "two\n"}}},
      {"empty fields are skipped", "\tname\t\ttext\n\n\t\t\n", {{"name", "text\n"}}},
      {"further fields are dropped, the line break restored", "n\ttext\textra\n",
       {{"n", "text\n"}}},
      {"a last line without line break gets one", "n\ttext", {{"n", "text\n"}}},
      {"a 16 KiB line is read in pieces", "big\t" + long_text + "tail\tmore\n",
       {{"big", long_text + "\n"}, {"tail", "more\n"}}},
      {"a piece without a tab is ignored", "big\t" + long_text + "rest of it\n",
       {{"big", long_text + "\n"}}},
  };
  for (const auto &c : cases) EXPECT_EQ(read_back(c.bytes), c.expected) << c.what;
}

TEST_F(TemplateFile, FirstStartWritesTheDefaults) {
  template_db_open();
  EXPECT_EQ(read_file(file),
            "class\tclass |\\n{\\n\\t\\n}\n"
            "for\tfor (|; ; )\\n{\\n\\t\\n}\n"
            "function\tfunction |\\n{\\n\\t\\n}\n"
            "if\tif (|) {\\n\\t\\n}\n"
            "ife\tif (|) {\\n\\t\\n}\\nelse {\\n\\t\\n}\n"
            "switch\tswitch(|) {\\n\\tcase ():;break;\\n\\tcase ():;break;\\n}\n"
            "while\twhile (|)\\n{\\n\\t\\n}\n");
  EXPECT_STREQ(template_find("if"), "if (|) {\\n\\t\\n}\n");
  EXPECT_EQ(table_contents().size(), 7u);
  // The defaults are already in the file, so the flag for pending changes stays clear.
  EXPECT_FALSE(templates_updated);
}

TEST_F(TemplateFile, NoFolderMeansNoTemplates) {
  remove_folder();
  testing::internal::CaptureStdout();
  template_db_open();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "CANNOT Create templates file: " + file + "\n");
  EXPECT_TRUE(table_contents().empty());
}

TEST_F(TemplateFile, ChangesAreWrittenAtCloseOnly) {
  template_db_open();
  template_db_close();
  const std::string defaults = read_file(file);

  template_db_open();
  template_delete("nonexistent");
  template_delete(nullptr);
  EXPECT_FALSE(templates_updated);
  template_db_close();

  template_db_open();
  template_delete("switch");
  template_replace("if", "if (|)\\n\n");
  template_replace("my-tpl", "x\n");
  EXPECT_TRUE(templates_updated);
  EXPECT_EQ(read_file(file), defaults);  // nothing written before close
  template_db_close();

  template_db_open();
  auto contents = table_contents();
  EXPECT_EQ(contents.count("switch"), 0u);
  EXPECT_EQ(contents["if"], "if (|)\\n\n");
  EXPECT_EQ(contents["my-tpl"], "x\n");
  // Seven defaults, minus "switch", plus "my-tpl"; replacing "if" adds no entry.
  EXPECT_EQ(contents.size(), 7u);
}

// A write that fails half-way (here the file size limit, as a full disk would) keeps
// the old file whole and leaves no temporary file behind.
TEST_F(TemplateFile, FailedSaveKeepsTheOldFile) {
  template_db_open();
  template_db_close();
  const std::string before = read_file(file);

  template_db_open();
  template_replace("huge", std::string(100000, 'y').append("\n").c_str());

  struct rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write past the limit fail with an
  // error instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old_limit;
  // Only the soft limit drops; lowering the hard one could not be undone without privileges. 4,096
  // bytes are far less than the 100,001 of the new entry's text.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStdout();
  // The result is kept and checked only after the limit and handler are restored, so no check runs
  // under the small limit.
  const gboolean saved = template_db_save();
  const std::string printed = testing::internal::GetCapturedStdout();
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);

  EXPECT_FALSE(saved);
  EXPECT_EQ(printed, "CANNOT Create templates file: " + file + "\n");
  EXPECT_EQ(read_file(file), before);
  g_autoptr(GDir) dir = g_dir_open(folder.c_str(), 0, nullptr);
  // g_dir_read_name leaves out "." and "..", so a single name means that no temporary file stayed.
  std::vector<std::string> names;
  while (const gchar *name = g_dir_read_name(dir)) names.emplace_back(name);
  EXPECT_EQ(names, std::vector<std::string>{"templates.txt"});

  // Once writing works again, the change reaches the file.
  EXPECT_TRUE(template_db_save());
  // The failed save kept the entry in the table, so the second one needs no new template_replace.
  EXPECT_NE(read_file(file).find("huge\t"), std::string::npos);
}

}  // namespace
