// The class browser's records and its PHP scanner, with no display dependency.
//
// The scanner walks a file's bytes once, keeping flags for PHP sections, comments and
// quotes, the global brace depth and the class or function being read, and reports each
// class and function it completes. ClassBrowserLists keeps the records of the whole run:
// it gives records their identity (a class is its name and file; a function its name,
// parameter text, file and class), refreshes the line of a record found again, marks
// everything before an update and drops what was not found again afterwards. Whoever
// shows the records (the tree of the main window, the dump tool) watches the changes
// through ClassBrowserView.
#pragma once

#include <ctime>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Files larger than this (256 MiB, far above any real PHP file) are skipped with a
// "WARNING: classbrowser skips ..." line on standard output instead of being read whole.
inline constexpr long long CLASSBROWSER_MAX_FILE_SIZE = 256LL << 20;

// A long file is scanned in pieces of this many characters (some thousand records),
// with a pause for other work after each.
inline constexpr size_t CLASSBROWSER_SCAN_PIECE = 64 << 10;
// And read in pieces of this many bytes.
inline constexpr size_t CLASSBROWSER_READ_PIECE = 4 << 20;

// The extension list the editor uses when the setting is not changed.
inline constexpr const char *CLASSBROWSER_DEFAULT_PHP_EXTENSIONS = "php,inc,phtml,php3,xml,htm,html";

// A folder can hold hundreds of thousands of functions, so a record is kept small: the
// name and parameter text share one string (the row text the tree shows), and the file
// and class names are shared by every record of that file or class (ClassBrowserLists
// keeps them).
class ClassBrowserFunction {
 public:
  std::string_view functionname() const { return std::string_view(text_).substr(0, name_length_); }
  // None when the body brace followed the name.
  std::optional<std::string_view> paramlist() const {
    if (!has_paramlist_) return std::nullopt;
    return std::string_view(text_).substr(name_length_ + 1, text_.size() - name_length_ - 2);
  }
  // Name "(" parameter text ")".
  const std::string &text() const { return text_; }
  const std::string &filename() const { return *filename_; }
  // None for a top-level function.
  std::optional<std::string_view> classname() const {
    if (!classname_) return std::nullopt;
    return std::string_view(*classname_);
  }

  int line_number = 0;
  int class_id = 0;  // identifierid of the class; 0 for a top-level function
  int identifierid = 0;
  bool remove = false;

 private:
  friend class ClassBrowserLists;
  std::string text_;
  const std::string *filename_ = nullptr;
  const std::string *classname_ = nullptr;
  unsigned name_length_ = 0;
  bool has_paramlist_ = false;
};

class ClassBrowserClass {
 public:
  std::string classname;
  const std::string &filename() const { return *filename_; }
  int line_number = 0;
  bool remove = false;
  int identifierid = 0;

 private:
  friend class ClassBrowserLists;
  const std::string *filename_ = nullptr;
};

struct ClassBrowserFile {
  std::string filename;  // already cleaned (no "file:/" prefix, no doubled "/")
  bool accessible = true;
  time_t modified_time = 0;
};

// Character classes and look-behind tests of the scanner (ASCII only).
bool is_identifier_char(char c);
bool is_whitespace_char(char c);
// True when at least |s| characters precede p and they equal s, ignoring ASCII case.
bool check_previous(const char *text, size_t p, std::string_view s);
// True when at least |s|+1 characters precede p and the character before the |s|
// characters ending at p is neither an identifier character nor "$".
bool non_letter_before(const char *text, size_t p, std::string_view s);
// True when the "class " ending at p names no new class: it follows "::" directly
// (Foo::class) or the word "new" and white space (an anonymous class).
bool class_reference_before(const char *text, size_t p);
// Copy of the path with every run of "/" collapsed into one.
std::string strip_double_slashes(std::string_view path);

// The comma-separated extension list, split once (entries are not trimmed).
class PhpExtensions {
 public:
  explicit PhpExtensions(std::string_view comma_separated = CLASSBROWSER_DEFAULT_PHP_EXTENSIONS);
  // True when the text after the last "." of the name equals one entry, case-sensitively.
  bool matches(std::string_view name) const;

 private:
  std::vector<std::string> entries_;
};

// What the scanner reports, in the order it completes them.
class ClassBrowserScanSink {
 public:
  virtual ~ClassBrowserScanSink() = default;
  virtual void on_class(std::string_view classname, int line) = 0;
  virtual void on_function(const std::optional<std::string> &classname, std::string_view functionname,
                           int line, std::optional<std::string_view> paramlist) = 0;
};

// Scans text[0, len) (stopping at the first zero byte) and reports classes and functions.
void classbrowser_scan(const char *text, size_t len, ClassBrowserScanSink &sink);

// The same scan in pieces, so that a long text can be scanned between other work: the
// reports of all pieces together are those of classbrowser_scan, in the same order.
// The text and the sink must outlive the scanner.
class ClassBrowserScanner {
 public:
  ClassBrowserScanner(const char *text, size_t len, ClassBrowserScanSink &sink);
  ~ClassBrowserScanner();
  ClassBrowserScanner(const ClassBrowserScanner &) = delete;
  ClassBrowserScanner &operator=(const ClassBrowserScanner &) = delete;

  // Goes on through at least |bytes| more characters (fewer only at the end of the
  // text), reporting what it completes. True once the whole text is scanned.
  bool scan_some(size_t bytes);
  bool done() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Receives every change of the records so that a view can mirror them. All default to
// doing nothing. A record keeps its address from the call that adds it until the one
// that removes it, so a view may hold on to it meanwhile.
class ClassBrowserView {
 public:
  virtual ~ClassBrowserView() = default;
  virtual void class_added(const ClassBrowserClass &) {}
  virtual void class_line_changed(const ClassBrowserClass &) {}
  // parent is the class the method belongs to, or null for a top-level function.
  virtual void function_added(const ClassBrowserFunction &, const ClassBrowserClass *parent) { (void)parent; }
  virtual void function_line_changed(const ClassBrowserFunction &) {}
  // Called just before the record is freed.
  virtual void function_removed(const ClassBrowserFunction &) {}
  virtual void class_removed(const ClassBrowserClass &) {}
};

// The browser's lists for one process.
class ClassBrowserLists {
 public:
  ClassBrowserLists() = default;
  ClassBrowserLists(const ClassBrowserLists &) = delete;
  ClassBrowserLists &operator=(const ClassBrowserLists &) = delete;

  // Discovery order.
  const std::vector<std::unique_ptr<ClassBrowserFunction>> &functionlist() const { return functionlist_; }
  const std::vector<std::unique_ptr<ClassBrowserClass>> &classlist() const { return classlist_; }
  const std::vector<ClassBrowserFile> &filelist() const { return filelist_; }
  int identifierid() const { return identifierid_; }

  // File list of an update.
  void filelist_clear() {
    filelist_.clear();
    listed_names_.clear();
  }
  // Adds a PHP file (by extension) unless a file of the same name (ASCII case-insensitive)
  // is listed already; a leading "file://" is dropped.
  void filelist_add(std::string_view path, const PhpExtensions &extensions);
  // Adds every PHP file of the directory (not its subdirectories); an unreadable
  // directory adds nothing.
  void dirlist_add(std::string_view directory, const PhpExtensions &extensions);
  // Drops entries whose file no longer exists and records whether the others can be read.
  void filelist_refresh();

  // Marks every record for removal.
  void mark_all_for_removal();
  // Parses every accessible listed file once. between runs before each file and, in a
  // long file, after each piece read (CLASSBROWSER_READ_PIECE bytes) and each piece
  // scanned (CLASSBROWSER_SCAN_PIECE characters); the window handles its events there.
  // When it answers false the parse ends at once and this answers false, with the
  // records found so far kept. True when every file was parsed.
  bool parse_listed_files(ClassBrowserView &view, const std::function<bool()> &between);
  // Reads the whole file and scans it into the lists; a file that cannot be opened
  // gives nothing. Returns false when it could not be opened. A file above
  // CLASSBROWSER_MAX_FILE_SIZE, or one there is no memory for, is skipped with a line
  // on standard output. between, when given, runs as for parse_listed_files; when it
  // answers false the rest of the file is left unscanned and *stopped is set.
  bool parse_file(const std::string &filename, ClassBrowserView &view,
                  const std::function<bool()> &between = nullptr, bool *stopped = nullptr);
  // Frees every record still marked, functions before classes.
  void remove_dead_wood(ClassBrowserView &view);

  // Record bookkeeping with the identity rules; these are what the scanner's reports become.
  void classlist_add(std::string_view classname, const std::string &filename, int line, ClassBrowserView &view);
  void functionlist_add(const std::optional<std::string> &classname, std::string_view functionname,
                        const std::string &filename, int line, std::optional<std::string_view> paramlist,
                        ClassBrowserView &view);

  // The class of that name and file, or null.
  const ClassBrowserClass *find_class(std::string_view classname, std::string_view filename) const;

 private:
  // Identities as views: an index key views the strings of the record it leads to, a
  // lookup views the strings it was given, so finding a record copies nothing.
  struct ClassIdentity {
    std::string_view classname, filename;
    bool operator==(const ClassIdentity &o) const { return classname == o.classname && filename == o.filename; }
  };
  struct FunctionIdentity {
    std::string_view functionname;
    std::optional<std::string_view> paramlist;  // absent and present differ; two absent are equal
    std::string_view filename;
    std::optional<std::string_view> classname;
    bool operator==(const FunctionIdentity &o) const {
      return functionname == o.functionname && paramlist == o.paramlist && filename == o.filename &&
             classname == o.classname;
    }
  };
  struct IdentityHash {
    size_t operator()(const ClassIdentity &id) const;
    size_t operator()(const FunctionIdentity &id) const;
  };
  static FunctionIdentity identity_of(const ClassBrowserFunction &f);

  // The functions by identity: open addressing over the record pointers (linear probing,
  // at most three quarters full), with the low bits of each identity's hash beside its
  // pointer so that a lookup reads a record only when the hashes agree. A node-based map
  // would spend a hundred bytes on each of a folder's hundreds of thousands of functions.
  class FunctionIndex {
   public:
    ClassBrowserFunction *find(const FunctionIdentity &id, size_t hash) const;
    // The record must not be in the index yet.
    void insert(ClassBrowserFunction *record, size_t hash);
    void erase(const ClassBrowserFunction *record, size_t hash);

   private:
    void grow();
    std::vector<ClassBrowserFunction *> records_;  // null: free
    std::vector<uint32_t> hashes_;
    size_t size_ = 0;
  };

  // The one shared copy of a file or class name (names are kept for the whole run; a
  // folder has few files and classes against its functions).
  const std::string *shared_name(std::string_view name);

  std::vector<std::unique_ptr<ClassBrowserFunction>> functionlist_;
  std::vector<std::unique_ptr<ClassBrowserClass>> classlist_;
  std::vector<ClassBrowserFile> filelist_;
  std::unordered_set<std::string> listed_names_;  // file names of filelist_, ASCII lower case
  int identifierid_ = 0;
  std::unordered_map<ClassIdentity, ClassBrowserClass *, IdentityHash> class_index_;
  FunctionIndex function_index_;
  std::unordered_set<std::string> shared_names_;
  const std::string *last_shared_name_ = nullptr;
  // Left uninitialised: clearing the bytes of a long file before reading them cost a
  // pause of its own.
  std::unique_ptr<char[]> read_buffer_;
  size_t read_buffer_size_ = 0;
};

// The row text of a function: name "(" parameter text ")".
std::string classbrowser_function_text(const ClassBrowserFunction &function);

// Every PHP file (by extension) below the directory, subdirectories included, in
// byte-wise order of the whole paths. Symbolic links to directories are not followed;
// paths are the directory joined with the names found.
std::vector<std::string> classbrowser_php_files_below(const std::string &directory, const PhpExtensions &extensions);

// The records as text, one line each: kind ("class", "method" or "function"), class name,
// function name, parameter text, file, line, separated by tabs; backslash, tab, line feed
// and carriage return inside a field are written as \\, \t, \n and \r. Classes first in
// list order, then functions in list order.
std::string classbrowser_dump_records(const ClassBrowserLists &lists);

// One update's worth of scanning over classbrowser_php_files_below(directory) with the
// default extensions, as text.
std::string classbrowser_dump_directory(const std::string &directory);
