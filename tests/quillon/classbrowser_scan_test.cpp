// The class browser's scanner on small PHP fixtures, and the record bookkeeping that
// turns its reports into the browser's lists.
#include <gtest/gtest.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <sys/stat.h>
#include <utime.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "classbrowser_scan.h"

namespace {

// Each report as one line: "class Name:line", "Class::method(params):line",
// "function(params):line"; a function without parameter text has no parentheses.
struct RecordingSink : ClassBrowserScanSink {
  // Reports are kept in arrival order, so comparing whole vectors checks order and count as well
  // as content.
  std::vector<std::string> seen;
  void on_class(std::string_view classname, int line) override {
    seen.push_back("class " + std::string(classname) + ":" + std::to_string(line));
  }
  void on_function(const std::optional<std::string> &classname, std::string_view functionname, int line,
                   std::optional<std::string_view> paramlist) override {
    // A method gets its class as a prefix and a plain function gets none, for example "A::m($x):4"
    // against "after():7".
    std::string s = classname ? *classname + "::" : "";
    s += functionname;
    // An absent list and an empty one stay apart here: "foo" for no parameter text, "foo()" for
    // empty parentheses.
    if (paramlist) s += "(" + std::string(*paramlist) + ")";
    seen.push_back(s + ":" + std::to_string(line));
  }
};

// Scans the whole text in one call; the tests compare this with scans taken in pieces and with the
// reference scanner.
std::vector<std::string> scan(const std::string &text) {
  RecordingSink sink;
  classbrowser_scan(text.data(), text.size(), sink);
  return sink.seen;
}

// The zero byte is added as a one-character string because a C literal would end at it; the
// result's size still covers the text behind it.
std::string with_zero_byte(const std::string &before, const std::string &after) {
  return before + std::string(1, '\0') + after;
}

// The name becomes part of the test's name, so it must be unique in the table and hold just
// letters, digits and underscores.
struct ScanCase {
  const char *name;
  std::string php;
  std::vector<std::string> expected;
};

// Each row fixes one scanner rule. In the row with the unbalanced brace, the stray "}" takes the
// depth to -1, the brace of class A brings it to 0, and the body of m goes to 1 and back to 0.
// That return to 0 ends the class, so n is reported without one.
const ScanCase scan_cases[] = {
    {"class_then_method_and_functions_around_it",
     "<?php\nfunction before() {}\nclass A {\n  function m($x) {\n  }\n}\nfunction after() {}\n",
     {"before():2", "class A:3", "A::m($x):4", "after():7"}},
    {"two_spaces_after_class", "<?php\nclass  Foo {\n}\n", {"class Foo:2"}},
    {"name_ends_at_brace_without_space", "<?php class Foo{ function f(){} }", {"class Foo:1", "Foo::f():1"}},
    {"reference_function", "<?php\nfunction &get() {}\n", {"get():2"}},
    {"brace_right_after_name_has_no_parameter_text", "<?php\nfunction foo {\n}\n", {"foo:2"}},
    {"default_value_with_parentheses_is_cut_at_first_close",
     "<?php\nfunction foo($a = array()) {\n}\n", {"foo($a = array():2"}},
    {"class_must_be_a_word_of_its_own", "<?php\nmyclass Foo {}\n$class Foo;\n", {}},
    {"keywords_in_any_case", "<?php\nClass Foo {\nFUNCTION bar() {}\n}\n", {"class Foo:2", "Foo::bar():3"}},
    {"keyword_needs_exactly_one_space_not_a_tab", "<?php\nclass\tFoo {}\nfunction\tbar() {}\n", {}},
    {"text_outside_php_sections_is_ignored",
     "class Before {}\n<?php function a() {} ?>\nfunction html() {}\n<? function b() {}\n",
     {"a():2", "b():4"}},
    {"line_comment_hides_to_end_of_line", "<?php\n// function hidden() {}\nfunction shown() {}\n", {"shown():3"}},
    {"block_comment_hides_until_its_end",
     "<?php\n/* class Hidden {\n function no() {} */ function yes() {}\n", {"yes():3"}},
    {"quotes_hide_keywords",
     "<?php\n$a = 'function no() {}';\n$b = \"class No {\";\nfunction yes() {}\n", {"yes():4"}},
    {"hash_does_not_start_a_comment", "<?php\n# class Foo {\n# function bar() {}\n}\n",
     {"class Foo:2", "Foo::bar():3"}},
    {"escaped_quote_ends_the_string_and_the_next_quote_opens_one",
     "<?php\n$a = 'It\\'s'; function lost() {} $q = '; function found() {}\n", {"found():2"}},
    {"escaped_quote_does_not_open_a_string", "<?php\n\\'function f() {}\n", {"f():2"}},
    {"method_belongs_to_class_until_depth_returns_to_zero",
     "<?php\nclass A {\n function m() { if (1) { } }\n function n() {}\n}\nfunction g() {}\n",
     {"class A:2", "A::m():3", "A::n():4", "g():6"}},
    {"line_of_function_is_line_of_closing_parenthesis",
     "<?php\nfunction f($a,\n  $b)\n{\n}\n", {"f($a,\n  $b):3"}},
    {"keyword_before_line_feed_is_no_class_and_name_ends_on_its_line", "<?php\nclass\n A\n{}\nclass B\n{}\n",
     {"class B:5"}},
    {"unbalanced_close_brace_ends_class_early",
     "<?php\n}\nclass A {\nfunction m() {}\nfunction n() {}\n}\n", {"class A:3", "A::m():4", "n():5"}},
    {"zero_byte_ends_the_scan", with_zero_byte("<?php\nfunction a() {}\n", "function b() {}\n"), {"a():2"}},
    {"class_constant_declares_nothing", "<?php\n$n = Foo::class ;\nreturn 1;\nfunction f() {}\n", {"f():4"}},
    {"anonymous_class_declares_nothing",
     "<?php\n$o = new class {\n function m() {}\n};\n$p = NEW \t\n class (1) {};\nfunction g() {}\n",
     {"m():3", "g():7"}},
    {"class_after_a_longer_name_ending_in_new_declares", "<?php\nrenew class A {}\n", {"class A:2"}},
    {"class_after_single_colon_declares", "<?php\nx: class B {}\n", {"class B:2"}},
    {"empty_line_comment_ends_at_its_own_line_end", "<?php\n//\nfunction a() {}\n//\r\nfunction b() {}\n",
     {"a():3", "b():5"}},
    {"interface_methods_without_body", "<?php\nclass I {\n function a($x);\n function b();\n}\n",
     {"class I:2", "I::a($x):3", "I::b():4"}},
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const ScanCase &c, std::ostream *os) { *os << c.name; }

class ScannerTable : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerTable, ReportsTheseRecordsInOrder) {
  EXPECT_EQ(scan(GetParam().php), GetParam().expected);
  // Paused after every character, the scan reports the same.
  const std::string &php = GetParam().php;
  // A sink of its own keeps these reports apart from those of the scan in one call.
  RecordingSink pieces;
  ClassBrowserScanner scanner(php.data(), php.size(), pieces);
  // scan_some returns true once the text is finished, so the loop needs no body. With pieces of
  // one character, a pause falls inside every keyword, name and delimiter, and whatever the
  // scanner knows at that point must survive from call to call.
  while (!scanner.scan_some(1)) {
  }
  EXPECT_EQ(pieces.seen, GetParam().expected);
}

// The lambda names each test after its row; without it GoogleTest would number them, and a new row
// in the middle would shift the numbers.
INSTANTIATE_TEST_SUITE_P(Fixtures, ScannerTable, ::testing::ValuesIn(scan_cases),
                         [](const ::testing::TestParamInfo<ScanCase> &info) { return std::string(info.param.name); });

// The position given is the index just behind the word. In "class x" index 6 is the "x", with
// exactly the six characters of "class " before it; at index 5 there are too few, so the answer is
// false rather than a read before the text.
TEST(ScannerHelpers, LookBehindNeedsEnoughCharacters) {
  const char *t = "class x";
  // The comparison ignores case, which is what lets keywords be found in any spelling.
  EXPECT_TRUE(check_previous(t, 6, "CLASS "));
  EXPECT_FALSE(check_previous(t, 5, "class "));
  // non_letter_before needs one character more than the word.
  EXPECT_FALSE(non_letter_before(t, 6, "class "));
  // The leading space moves the "x" to index 7, leaving one character before the word to look at.
  // A space there separates words, while "$" and "_" count as part of a longer name.
  EXPECT_TRUE(non_letter_before(" class x", 7, "class "));
  EXPECT_FALSE(non_letter_before("$class x", 7, "class "));
  EXPECT_FALSE(non_letter_before("_class x", 7, "class "));
  EXPECT_EQ(strip_double_slashes("//home///u//a.php"), "/home/u/a.php");
}

// The list is split at commas and compared with what follows the last dot. "php" has no dot, and
// for "/dir.php/file" that text is "php/file", so neither matches.
TEST(ScannerHelpers, ExtensionIsTextAfterLastDotCaseSensitive) {
  PhpExtensions ext("php,inc, html");
  EXPECT_TRUE(ext.matches("/a/b.php"));
  EXPECT_TRUE(ext.matches("x.tar.inc"));
  EXPECT_FALSE(ext.matches("x.PHP"));
  EXPECT_FALSE(ext.matches("x.html"));  // entries are not trimmed: " html" is the entry
  EXPECT_TRUE(ext.matches("x. html"));
  EXPECT_FALSE(ext.matches("php"));
  EXPECT_FALSE(ext.matches("/dir.php/file"));
}

// ---------------------------------------------------------------------------------------
// The scanner skips quiet stretches in bulk; this reference takes the rules one character
// at a time, in their order, and both must agree on any input.

class ReferenceScanner {
 public:
  // Keeps a pointer into the text and a reference to the sink, so both must outlive the object.
  ReferenceScanner(const std::string &text, ClassBrowserScanSink &sink) : t_(text.c_str()), sink_(sink) {}

  void run() {
    for (size_t i = 0; t_[i] != '\0'; ++i) {
      step(i, t_[i]);
      if (t_[i] == '\n') ++line_;
    }
  }

 private:
  bool two_before(size_t i, const char *s) const { return check_previous(t_, i, s); }
  // True at the character just behind the keyword and its space, which may already be the first
  // letter of the name.
  bool keyword(size_t i, const char *kw) const { return check_previous(t_, i, kw) && non_letter_before(t_, i, kw); }
  // Uses the class and line as they stand at the moment of the report. That is why a parameter
  // list spread over two lines gives the line of its closing parenthesis.
  void add(std::optional<std::string_view> params) { sink_.on_function(cls_, fname_, line_, params); }

  // Takes one character through the states. The order of the tests matters: comments and strings
  // are closed first, then hidden text is left, then new ones are opened, and only what remains
  // can be part of a declaration or a counted brace.
  void step(size_t i, char c) {
    // Outside a PHP section nothing but "<?" counts. It is noticed on the character behind it, and
    // that character is used up by the switch.
    if (!php_) {
      if (two_before(i, "<?")) php_ = true;
      return;
    }
    if (lc_ && c == '\n') lc_ = false;
    else if (bc_ && two_before(i, "*/")) bc_ = false;
    // The closing quote must end the step here; otherwise the opening test further down would take
    // the same character as the start of a new string.
    if (sq_ && c == '\'') { sq_ = false; return; }
    if (dq_ && c == '"') { dq_ = false; return; }
    // Leaves before the braces are counted, so a brace in a comment or string does not change the
    // depth.
    if (lc_ || bc_ || sq_ || dq_) return;
    if (two_before(i, "?>")) { php_ = false; return; }
    // The index check keeps the look-behind from reading before the start of the text.
    bool bs = i > 0 && t_[i - 1] == '\\';
    if (c == '\'' && !bs) { sq_ = true; return; }
    if (c == '"' && !bs) { dq_ = true; return; }
    // The comment is noticed one character late. If that character is the line feed, the comment
    // is already over: setting the flag now, after the line feed test above has run, would hide
    // the whole next line. For "//\r\n" the flag is set at "\r" and cleared at "\n".
    if (two_before(i, "//") && c != '\n') { lc_ = true; return; }
    if (two_before(i, "/*")) { bc_ = true; return; }
    bool id = is_identifier_char(c);
    // class_reference_before rules out "Foo::class" and "new class", which use the word without
    // declaring a named class.
    if (keyword(i, "class ") && !class_reference_before(t_, i)) {
      // The flag waits for a name that does not start right behind the keyword. In "class  Foo"
      // the second space sets it and the "F" then starts the name through the next branch.
      ckw_ = true;
      if (id) { cstart_ = i; cget_ = true; ckw_ = false; }
    } else if (id && ckw_ && !cget_) {
      cstart_ = i; cget_ = true; ckw_ = false;
    } else if ((is_whitespace_char(c) || c == '{') && cget_) {
      // The name runs from its first character up to, not including, the one that ended it. It is
      // stored as the current class, so functions reported from here on belong to it.
      cls_ = std::string(t_ + cstart_, i - cstart_);
      sink_.on_class(*cls_, line_);
      cget_ = false;
    } else if (keyword(i, "function ")) {
      fkw_ = true;
    }
    // A separate test, not part of the chain above, because the character that reveals the keyword
    // may also start the name. In "function &get()" the "&" just leaves the flag waiting and the
    // "g" starts the name.
    if (id && fkw_ && !fget_) { fstart_ = i; fget_ = true; fkw_ = false; }
    // The character that ends the name goes on to the tests below, so the "(" of "foo(" both ends
    // the name and opens the parameters.
    if ((is_whitespace_char(c) || c == '{' || c == '(') && fget_) {
      fname_ = std::string(t_ + fstart_, i - fstart_);
      fget_ = false;
      complete_ = true;
    }
    // A brace right behind the name means there is no parameter text. The jump still counts the
    // brace; without that, its closing partner would take the depth one too low and end the class
    // early.
    if (complete_ && c == '{') { add(std::nullopt); complete_ = false; goto braces; }
    // The parameter text starts behind the parenthesis.
    if (complete_ && c == '(') { pstart_ = i + 1; pget_ = true; complete_ = false; goto close_brace; }
    // The first closing parenthesis ends the list: "foo($a = array())" gives "$a = array(". The
    // second one finds the flag cleared and does nothing.
    if (c == ')' && pget_) {
      params_ = std::string(t_ + pstart_, i - pstart_);
      add(std::string_view(params_));
      pget_ = false;
    }
  braces:
    if (c == '{') { ++depth_; return; }
  close_brace:
    // The depth goes down for each closing brace that reaches this line, and the class ends just
    // when it lands on 0. A depth that is already negative passes on without ending anything.
    if (c == '}' && --depth_ == 0) cls_.reset();
  }

  const char *t_;
  ClassBrowserScanSink &sink_;
  int line_ = 1, depth_ = 0;
  bool php_ = false, lc_ = false, bc_ = false, sq_ = false, dq_ = false;
  bool ckw_ = false, cget_ = false, fkw_ = false, fget_ = false, complete_ = false, pget_ = false;
  size_t cstart_ = 0, fstart_ = 0, pstart_ = 0;
  // Empty while the scan is outside a class; that is how a plain function is told from a method.
  std::optional<std::string> cls_;
  std::string fname_, params_;
};

TEST(ScannerAgreesWithReference, OnRandomTextBuiltFromTheScannersTokens) {
  // Besides whole keywords and delimiters there are near misses such as "xclass ", "$class " and
  // "CLASS\t", and single letters that join with their neighbours, so word boundaries are tried in
  // many ways.
  static const char *const tokens[] = {
      "<?", "<?php\n", "?>", "class ", "Class ", "CLASS\t", "function ", "FUNCTION ", "myclass ", "$class ",
      " ", "  ", "\t", "\n", "\r\n", "{", "}", "(", ")", "'", "\"", "\\", "//", "/*", "*/", "*", "/",
      "#", "$", "&", "foo", "A", "_x9", "s", "n", "o", "ss", "On", "unction ", "xclass ", ";", "=", "->",
      "array(", "?", ">", "<", "Bar{", "::", "new ", "NeW\t", "renew ", ":"};
  const size_t n_tokens = sizeof(tokens) / sizeof(tokens[0]);
  // The fixed seed makes each run build the same documents, so a failure can be repeated.
  // Documents and piece sizes draw from this one generator: a change in the number of draws
  // changes all later documents.
  GRand *rand = g_rand_new_with_seed(20261222);
  for (int doc = 0; doc < 4000; ++doc) {
    // Every third document starts outside a PHP section and has to find an opening tag among its
    // tokens.
    std::string text = (doc % 3 == 0) ? "" : "<?php ";
    int length = g_rand_int_range(rand, 1, 160);
    // The upper bound of the range is exclusive, so the index stays inside the table.
    for (int k = 0; k < length; ++k) text += tokens[g_rand_int_range(rand, 0, gint32(n_tokens))];
    RecordingSink fast, reference, pieces;
    classbrowser_scan(text.data(), text.size(), fast);
    ReferenceScanner(text, reference).run();
    ASSERT_EQ(fast.seen, reference.seen) << "input: " << g_strescape(text.c_str(), nullptr);
    // Paused anywhere (pieces from one character up), the scan reports the same.
    ClassBrowserScanner scanner(text.data(), text.size(), pieces);
    // Pieces are 1 to 23 characters long, with a new size for each call, so pauses fall inside
    // tokens as well as between them.
    while (!scanner.scan_some(size_t(g_rand_int_range(rand, 1, 24)))) {
    }
    EXPECT_TRUE(scanner.done());
    ASSERT_EQ(pieces.seen, reference.seen) << "input in pieces: " << g_strescape(text.c_str(), nullptr);
  }
  g_rand_free(rand);
}

// ---------------------------------------------------------------------------------------
// Records of an update, driven through files in a private folder.

struct LoggingView : ClassBrowserView {
  // One entry for each change, "+" for added and "-" for removed, in the order the lists report
  // them. Tests clear it to look at a single update.
  std::vector<std::string> log;
  void class_added(const ClassBrowserClass &c) override { log.push_back("+class " + c.classname); }
  // The parent is null for a function outside a class.
  void function_added(const ClassBrowserFunction &f, const ClassBrowserClass *parent) override {
    log.push_back("+fn " + classbrowser_function_text(f) + (parent ? " in " + parent->classname : ""));
  }
  void function_removed(const ClassBrowserFunction &f) override { log.push_back("-fn " + classbrowser_function_text(f)); }
  void class_removed(const ClassBrowserClass &c) override { log.push_back("-class " + c.classname); }
};

class Records : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name is allocated by GLib and owned by the fixture until TearDown frees it.
    dir = g_dir_make_tmp("cbrec-XXXXXX", nullptr);
    ASSERT_NE(dir, nullptr);
  }
  void TearDown() override {
    // The files go first because g_rmdir removes just an empty folder. A path written twice is
    // listed twice; its second removal fails and is ignored. A test that makes a subfolder must
    // remove it itself.
    for (const auto &f : written) g_remove(f.c_str());
    g_rmdir(dir);
    g_free(dir);
  }
  std::string write(const char *name, const std::string &text) {
    std::string path = std::string(dir) + "/" + name;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the path is returned. Binary mode keeps "\r\n" as written, and an existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
    written.push_back(path);
    return path;
  }
  // One update over the folder, as the window does it.
  void update(const std::vector<std::string> &open_files) {
    // The order counts: all records are marked before the parse and the leftovers removed after
    // it, so a record found again survives with its id. The records themselves are not cleared
    // here; just the list of files is built anew.
    lists.filelist_clear();
    for (const auto &f : open_files) {
      lists.filelist_add("file://" + f, ext);
      // Adding the folder brings in its other PHP files too, so a test need not name them all as
      // open.
      lists.dirlist_add("file://" + std::string(dir), ext);
    }
    lists.filelist_refresh();
    lists.mark_all_for_removal();
    // Returning true lets the parse go on; false would stop it at that pause.
    lists.parse_listed_files(view, [this] {
      ++between_files;
      return true;
    });
    lists.remove_dead_wood(view);
  }
  // Returns the first record of that name, or null. The pointer is borrowed from the lists, so
  // look it up again after an update that may remove the record.
  const ClassBrowserFunction *function_named(const std::string &name) {
    for (const auto &f : lists.functionlist())
      if (f->functionname() == name) return f.get();
    return nullptr;
  }

  gchar *dir = nullptr;
  std::vector<std::string> written;
  PhpExtensions ext;
  ClassBrowserLists lists;
  LoggingView view;
  int between_files = 0;
};

TEST_F(Records, MethodsGetTheirClassAndIdsAreSharedAndIncreasing) {
  std::string a = write("a.php", "<?php\nclass A {\nfunction m() {}\n}\nfunction top($x) {}\n");
  update({a});
  ASSERT_EQ(lists.classlist().size(), 1u);
  ASSERT_EQ(lists.functionlist().size(), 2u);
  // These references point into the lists and are good until an update removes the records.
  const auto &cls = *lists.classlist()[0];
  const auto &m = *lists.functionlist()[0];
  const auto &top = *lists.functionlist()[1];
  EXPECT_EQ(cls.filename(), a);  // "file://" dropped and the doubled slash collapsed
  EXPECT_EQ(m.class_id, cls.identifierid);
  EXPECT_EQ(m.classname(), std::optional<std::string>("A"));
  // A class id of 0 stands for no class; real ids start at 1, as the checks below show.
  EXPECT_EQ(top.class_id, 0);
  EXPECT_FALSE(top.classname().has_value());
  EXPECT_EQ(top.paramlist(), std::optional<std::string>("$x"));
  EXPECT_EQ(cls.identifierid, 1);
  EXPECT_EQ(m.identifierid, 2);
  EXPECT_EQ(top.identifierid, 3);
}

TEST_F(Records, EditRefreshesLinesAndChangedParametersMakeANewRecord) {
  std::string a = write("a.php", "<?php\nfunction keep($a) {}\nfunction change($a) {}\n");
  update({a});
  int keep_id = function_named("keep")->identifierid;
  int change_id = function_named("change")->identifierid;
  view.log.clear();

  write("a.php", "<?php\n\n\nfunction keep($a) {}\nfunction change($a, $b) {}\n");
  update({a});
  ASSERT_NE(function_named("keep"), nullptr);
  EXPECT_EQ(function_named("keep")->identifierid, keep_id);
  EXPECT_EQ(function_named("keep")->line_number, 4);
  ASSERT_NE(function_named("change"), nullptr);
  EXPECT_GT(function_named("change")->identifierid, change_id);
  EXPECT_EQ(*function_named("change")->paramlist(), "$a, $b");
  EXPECT_EQ(lists.functionlist().size(), 2u);
  // The addition comes first because the old record is dropped only after the whole parse.
  EXPECT_EQ(view.log, (std::vector<std::string>{"+fn change($a, $b)", "-fn change($a)"}));
}

// Enough functions for the index to grow several times; dropping every third one and
// moving the rest must leave each remaining record findable under its identity: the
// update after the one that dropped them looks every one of them up again.
TEST_F(Records, ManyFunctionsKeepTheirRecordsWhenSomeAreRemoved) {
  // A multiple of 3, so that exactly a third is dropped: 3000 - 1000 leaves 2000.
  const int n = 3000;
  auto file_text = [&](bool with_dropped, int blank_lines) {
    std::string text = "<?php\n" + std::string(size_t(blank_lines), '\n');
    for (int k = 0; k < n; ++k)
      if (with_dropped || k % 3 != 0) text += "function f" + std::to_string(k) + "($a) {}\n";
    return text;
  };
  std::string a = write("a.php", file_text(true, 0));
  update({a});
  ASSERT_EQ(lists.functionlist().size(), size_t(n));
  std::vector<int> ids(n);
  for (int k = 0; k < n; ++k) ids[size_t(k)] = lists.functionlist()[size_t(k)]->identifierid;

  // The first pass drops the functions and the second looks up the rest in what that left behind.
  // The different blank line counts make the line numbers change each time, which shows that the
  // records were refreshed.
  for (int blank_lines : {5, 9}) {
    view.log.clear();
    write("a.php", file_text(false, blank_lines));
    update({a});
    ASSERT_EQ(lists.functionlist().size(), size_t(n - n / 3)) << blank_lines;
    // No entry may start with "+": an addition would mean that a remaining function was not found
    // and got a new record.
    for (const std::string &entry : view.log) EXPECT_EQ(entry.rfind("+", 0), std::string::npos) << entry;
    for (int k = 0; k < n; ++k) {
      const ClassBrowserFunction *f = function_named("f" + std::to_string(k));
      if (k % 3 == 0) {
        EXPECT_EQ(f, nullptr) << k;
        continue;
      }
      ASSERT_NE(f, nullptr) << k;
      EXPECT_EQ(f->identifierid, ids[size_t(k)]) << k;
      EXPECT_EQ(f->line_number, 2 + blank_lines + k - (k / 3 + 1)) << k;
    }
  }

  // Back again: the dropped ones are new records, the others are found once more.
  write("a.php", file_text(true, 0));
  update({a});
  ASSERT_EQ(lists.functionlist().size(), size_t(n));
  view.log.clear();
  // The same text once more must add and remove nothing.
  update({a});
  EXPECT_TRUE(view.log.empty());
  for (int k = 0; k < n; ++k) {
    const ClassBrowserFunction *f = function_named("f" + std::to_string(k));
    ASSERT_NE(f, nullptr) << k;
    // Ids grow in the order found, so the last one of the first update is its highest and a record
    // made later lies above it.
    if (k % 3 == 0) EXPECT_GT(f->identifierid, ids.back()) << k;
    else EXPECT_EQ(f->identifierid, ids[size_t(k)]) << k;
  }
}

// A missing parameter list and an empty one show the same row text but are different
// functions; the shared file name is the one the file was listed under.
TEST_F(Records, MissingAndEmptyParameterListsAreDifferentRecords) {
  std::string a = write("a.php", "<?php\nfunction f {}\n");
  update({a});
  ASSERT_EQ(lists.functionlist().size(), 1u);
  // The next update removes this record, so the reference must not be read after it.
  const ClassBrowserFunction &bare = *lists.functionlist()[0];
  EXPECT_EQ(bare.functionname(), "f");
  EXPECT_FALSE(bare.paramlist().has_value());
  EXPECT_EQ(bare.text(), "f()");
  EXPECT_EQ(bare.filename(), a);
  view.log.clear();

  write("a.php", "<?php\nfunction f() {}\n");
  update({a});
  ASSERT_EQ(lists.functionlist().size(), 1u);
  EXPECT_EQ(lists.functionlist()[0]->paramlist(), std::optional<std::string>(""));
  // The two entries look alike, but the one added has an empty list and the one removed had none.
  EXPECT_EQ(view.log, (std::vector<std::string>{"+fn f()", "-fn f()"}));
}

TEST_F(Records, SameFunctionNameInTwoFilesAndTwoClassesAreDistinct) {
  std::string a = write("a.php", "<?php\nclass A { function run() {} }\nfunction helper() {}\n");
  std::string b = write("b.php", "<?php\nclass B { function run() {} }\nfunction helper() {}\n");
  update({a});
  // Only a.php is open; b.php comes in through the folder listing, which gives the second class
  // and the other two functions.
  EXPECT_EQ(lists.classlist().size(), 2u);
  EXPECT_EQ(lists.functionlist().size(), 4u);
  // The folder is listed once per tab; every file is still parsed once per update.
  between_files = 0;
  update({a, b});
  EXPECT_EQ(between_files, 2);
  EXPECT_EQ(lists.functionlist().size(), 4u);
}

// A file of many pieces pauses between them; a stop asked for at a pause leaves the
// rest of the file and the files after it for a later update.
TEST_F(Records, LongFilePausesBetweenPiecesAndStopsWhenAsked) {
  const int count = 20000;  // about six pieces
  std::string text = "<?php\n";
  for (int i = 0; i < count; ++i) text += "function f" + std::to_string(i) + "($a) {}\n";
  // Makes sure the file is long enough for the count of pauses checked below, should the piece
  // size change.
  ASSERT_GT(text.size(), 4 * CLASSBROWSER_SCAN_PIECE);
  std::string big = write("a_big.php", text);
  std::string after = write("b_after.php", "<?php\nfunction later() {}\n");
  update({big});
  ASSERT_EQ(lists.functionlist().size(), size_t(count) + 1);
  EXPECT_GE(between_files, 2 + 4);  // before each file, and between the big one's pieces

  // Again from nothing, stopped at the third pause: records up to there, in order.
  ClassBrowserLists fresh;
  // The files are added by name, not through the folder, so the long one is certain to be parsed
  // first.
  fresh.filelist_add(big, ext);
  fresh.filelist_add(after, ext);
  fresh.filelist_refresh();
  int pauses = 0;
  // The first pause comes before the long file and the next two behind its first and second piece,
  // so the records found are those of two pieces.
  EXPECT_FALSE(fresh.parse_listed_files(view, [&] { return ++pauses < 3; }));
  EXPECT_EQ(pauses, 3);
  const size_t found = fresh.functionlist().size();
  EXPECT_GT(found, 0u);
  EXPECT_LT(found, size_t(count));
  for (size_t i = 0; i < found; ++i) ASSERT_EQ(fresh.functionlist()[i]->functionname(), "f" + std::to_string(i));
  // A full parse afterwards finds the rest; what was found keeps its record.
  const int first_id = fresh.functionlist()[0]->identifierid;
  // Nothing is marked or removed between the two parses, so the total also shows that functions
  // found a second time do not get a second record.
  EXPECT_TRUE(fresh.parse_listed_files(view, [] { return true; }));
  ASSERT_EQ(fresh.functionlist().size(), size_t(count) + 1);
  EXPECT_EQ(fresh.functionlist()[0]->identifierid, first_id);
  EXPECT_EQ(fresh.functionlist().back()->functionname(), "later");
}

TEST_F(Records, DeadWoodGoesFunctionsFirstAndUnreadableFilesLoseTheirRecords) {
  std::string a = write("a.php", "<?php\nclass A { function m() {} }\n");
  update({a});
  view.log.clear();
  write("a.php", "<?php\n// emptied\n");
  update({a});
  EXPECT_TRUE(lists.classlist().empty());
  EXPECT_TRUE(lists.functionlist().empty());
  EXPECT_EQ(view.log, (std::vector<std::string>{"-fn m()", "-class A"}));

  write("a.php", "<?php\nfunction back() {}\n");
  update({a});
  EXPECT_EQ(lists.functionlist().size(), 1u);
  // The path is still given as open, but a file that is gone does not stay in the list. Its
  // records are marked, not found again, and removed.
  g_remove(a.c_str());
  update({a});
  EXPECT_TRUE(lists.functionlist().empty());
  EXPECT_TRUE(lists.filelist().empty());
}

TEST_F(Records, FileListTakesPhpFilesOnceCaseInsensitivelyAndSkipsDirectories) {
  std::string a = write("a.php", "<?php\n");
  write("B.inc", "<?php\n");
  write("notes.txt", "class X {}");
  std::string sub = std::string(dir) + "/sub.php";
  // A folder whose name ends in a PHP extension, to show that the extension alone does not get an
  // entry listed.
  ASSERT_EQ(g_mkdir(sub.c_str(), 0700), 0);
  lists.filelist_clear();
  lists.filelist_add("file://" + a, ext);
  lists.filelist_add(std::string(dir) + "/A.PHP", ext);  // same name ignoring case, but not a PHP extension
  lists.filelist_add(std::string(dir) + "//A.php", ext);  // same name ignoring case and doubled slashes
  lists.dirlist_add("file://" + std::string(dir), ext);
  lists.dirlist_add(std::string(dir) + "/missing", ext);
  std::vector<std::string> names;
  for (const auto &f : lists.filelist()) names.push_back(f.filename);
  // A folder is read in no fixed order, so the names are sorted; by byte value "B.inc" comes
  // before "a.php".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{std::string(dir) + "/B.inc", a}));
  // This folder is not in the list of written files, and TearDown needs its own folder empty.
  g_rmdir(sub.c_str());
}

TEST_F(Records, ShortReadIsReported) {
  // A sysfs attribute claims a whole page as its size but reads as a few bytes.
  const std::string attribute = "/sys/devices/system/cpu/online";
  struct stat st;
  if (stat(attribute.c_str(), &st) != 0 || st.st_size != 4096) GTEST_SKIP() << "no sysfs attribute to read short";
  gchar *contents = nullptr;
  gsize length = 0;
  // The real length is read here first, since it depends on the machine and is part of the
  // expected message.
  ASSERT_TRUE(g_file_get_contents(attribute.c_str(), &contents, &length, nullptr));
  g_free(contents);
  testing::internal::CaptureStdout();
  // A short read is still reported as true, unlike a file that cannot be opened.
  EXPECT_TRUE(lists.parse_file(attribute, view));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: classbrowser reading " + attribute + ", read in " +
                                                        std::to_string(length) + " bytes, expecting 4096 bytes\n");
}

TEST_F(Records, NamedPipeWithPhpNameDoesNotStallAndOldFilesAreStillRead) {
  std::string pipe = std::string(dir) + "/pipe.php";
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a scanner
  // that did so would hang the test.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  written.push_back(pipe);
  std::string old = write("old.php", "<?php\nfunction fromTheEpoch() {}\n");
  // A modification time of 0 is a valid one and must not keep the file from being read.
  struct utimbuf epoch = {0, 0};
  ASSERT_EQ(utime(old.c_str(), &epoch), 0);
  update({old});
  ASSERT_EQ(lists.functionlist().size(), 1u);
  EXPECT_EQ(lists.functionlist()[0]->functionname(), "fromTheEpoch");
}

TEST_F(Records, DumpListsEveryPhpFileBelowInPathOrderWithEscapedFields) {
  std::string d(dir);
  write("B.php", "<?php\nclass Up {\n function esc($a,\t$b,\r\n $c = \\X) {}\n}\n");
  write("a.php", "<?php\nfunction top() {}\n");
  ASSERT_EQ(g_mkdir((d + "/sub").c_str(), 0700), 0);
  write("sub/c.php", "<?php\nclass Deep {}\n");
  write("notes.txt", "<?php\nclass NotListed {}\n");
  // The target is relative to the folder of the link, not to the working directory.
  ASSERT_EQ(symlink("B.php", (d + "/alias.php").c_str()), 0);       // a link to a file is read
  ASSERT_EQ(symlink("sub", (d + "/link").c_str()), 0);              // a link to a folder is not followed
  ASSERT_EQ(symlink("nowhere", (d + "/gone.php").c_str()), 0);      // cannot be opened: no records
  for (const char *name : {"alias.php", "link", "gone.php"}) written.push_back(d + "/" + name);
  // With these characters escaped, each record stays on one line and its tabs separate nothing but
  // fields.
  std::string params = "$a,\\t$b,\\r\\n $c = \\\\X";
  // The fields are kind, class, function, parameters, path and line, left empty where they do not
  // apply. All classes come before all functions, and each group is in path order by byte value,
  // so "B.php" precedes "a.php".
  EXPECT_EQ(classbrowser_dump_directory(d),
            "class\tUp\t\t\t" + d + "/B.php\t2\n"
            "class\tUp\t\t\t" + d + "/alias.php\t2\n"
            "class\tDeep\t\t\t" + d + "/sub/c.php\t2\n"
            "method\tUp\tesc\t" + params + "\t" + d + "/B.php\t4\n"
            "function\t\ttop\t\t" + d + "/a.php\t2\n"
            "method\tUp\tesc\t" + params + "\t" + d + "/alias.php\t4\n");
  // Removed here so that the subfolder is empty for the next call; TearDown tries this path again
  // and ignores the failure.
  g_remove((d + "/sub/c.php").c_str());
  g_rmdir((d + "/sub").c_str());
}

TEST_F(Records, FileThatCannotBeOpenedGivesNoRecords) {
  // False means that the file could not be opened, and the lists stay as they were.
  EXPECT_FALSE(lists.parse_file(std::string(dir) + "/absent.php", view));
  EXPECT_TRUE(lists.functionlist().empty());
}

}  // namespace
