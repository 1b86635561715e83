// The class browser's PHP scanner and the bookkeeping of its records.
#include "classbrowser_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_set>

#include <glib.h>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Character classes of the scanner, one table lookup each.
namespace {

enum : unsigned char {
  CH_IDENT = 1,    // ASCII letter, digit, underscore
  CH_SPACE = 2,    // space, tab, line feed, carriage return
  CH_ACTIVE = 4,   // a character that always matters in code: quotes and braces
  CH_OPENER = 8,   // last character of "?>", "//", "/*", "class " or "function "
  CH_OPEN_PAREN = 16,   // "(": matters after a function name
  CH_CLOSE_PAREN = 32,  // ")": matters while parameter text is read
};

struct CharTable {
  unsigned char flags[256] = {};
  constexpr CharTable() {
    for (int c = 'a'; c <= 'z'; ++c) flags[c] |= CH_IDENT;
    for (int c = 'A'; c <= 'Z'; ++c) flags[c] |= CH_IDENT;
    for (int c = '0'; c <= '9'; ++c) flags[c] |= CH_IDENT;
    flags[int('_')] |= CH_IDENT;
    for (char c : {' ', '\t', '\n', '\r'}) flags[int(c)] |= CH_SPACE;
    for (char c : {'\'', '"', '{', '}'}) flags[int(c)] |= CH_ACTIVE;
    flags[int('(')] |= CH_OPEN_PAREN;
    flags[int(')')] |= CH_CLOSE_PAREN;
    for (char c : {'>', '/', '*', ' '}) flags[int(c)] |= CH_OPENER;
  }
};
constexpr CharTable char_table;

inline unsigned char char_flags(char c) { return char_table.flags[static_cast<unsigned char>(c)]; }
inline bool ident_char(char c) { return char_flags(c) & CH_IDENT; }
inline bool space_char(char c) { return char_flags(c) & CH_SPACE; }

}  // namespace

bool is_identifier_char(char c) { return ident_char(c); }

bool is_whitespace_char(char c) { return space_char(c); }

static inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool check_previous(const char *text, size_t p, std::string_view s) {
  if (p < s.size()) return false;
  const char *from = text + p - s.size();
  for (size_t k = 0; k < s.size(); ++k)
    if (ascii_lower(from[k]) != ascii_lower(s[k])) return false;
  return true;
}

bool class_reference_before(const char *text, size_t p) {
  // "class " occupies p-6 .. p-1.
  if (p < 8) return false;
  size_t k = p - 6;  // the "c"
  if (text[k - 1] == ':' && text[k - 2] == ':') return true;
  size_t end = k;  // one past the white space before "class"
  while (end > 0 && space_char(text[end - 1])) --end;
  if (end == k || !check_previous(text, end, "new")) return false;
  return end == 3 || (!ident_char(text[end - 4]) && text[end - 4] != '$');
}

bool non_letter_before(const char *text, size_t p, std::string_view s) {
  if (p < s.size() + 1) return false;
  char before = text[p - s.size() - 1];
  return !ident_char(before) && before != '$';
}

std::string strip_double_slashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

PhpExtensions::PhpExtensions(std::string_view list) {
  size_t start = 0;
  while (true) {
    size_t comma = list.find(',', start);
    entries_.emplace_back(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

bool PhpExtensions::matches(std::string_view name) const {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = name.substr(dot + 1);
  return std::find(entries_.begin(), entries_.end(), ext) != entries_.end();
}

// ---------------------------------------------------------------------------------------
// Scanner. One pass over the bytes; every test looks back at most ten characters.
//
// Text outside PHP sections, inside quotes and inside comments is skipped with memchr up
// to the one character that can change the state there; everything in between has no
// effect at all. The line of a character is one more than the line feeds before it; it
// is needed only when a record is reported, so the line feeds are counted then, from
// where the last count stopped.

namespace {

size_t count_line_feeds(const char *from, const char *to) {
  size_t n = 0;
#ifdef __SSE2__
  const __m128i lf = _mm_set1_epi8('\n');
  while (to - from >= 16) {
    // Per-byte counters (each compare adds 1 as 0 - (-1)), summed before they can wrap.
    __m128i counts = _mm_setzero_si128();
    for (int k = 0; k < 255 && to - from >= 16; ++k, from += 16)
      counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)), lf));
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    n += size_t(_mm_cvtsi128_si32(sums)) + size_t(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
  }
#endif
  for (; from < to; ++from) n += (*from == '\n');
  return n;
}

#ifdef __SSE2__
// From i (i >= 3, i + 16 <= len), the number of leading characters of the 16 at i that
// certainly do nothing in code while no name is being read and no keyword waits: the
// character is no quote or brace (nor a parenthesis that is waited for), the two before
// it are none of "?>", "//", "/*", and the three before it are not "ss " or "on " (the
// end of "class " or "function ", in either case).
inline unsigned quiet_prefix(const char *text, size_t i, bool open_paren, bool close_paren) {
  const __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i));
  const __m128i prv = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i - 1));
  const __m128i prv2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i - 2));
  const __m128i prv3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + i - 3));
  auto eq = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  __m128i stop = _mm_or_si128(_mm_or_si128(eq(cur, '\''), eq(cur, '"')), _mm_or_si128(eq(cur, '{'), eq(cur, '}')));
  if (open_paren) stop = _mm_or_si128(stop, eq(cur, '('));
  if (close_paren) stop = _mm_or_si128(stop, eq(cur, ')'));
  stop = _mm_or_si128(stop, _mm_and_si128(eq(prv, '>'), eq(prv2, '?')));
  stop = _mm_or_si128(stop, _mm_and_si128(_mm_or_si128(eq(prv, '/'), eq(prv, '*')), eq(prv2, '/')));
  const __m128i lower2 = _mm_or_si128(prv2, _mm_set1_epi8(0x20));
  const __m128i lower3 = _mm_or_si128(prv3, _mm_set1_epi8(0x20));
  const __m128i keyword_end = _mm_or_si128(_mm_and_si128(eq(lower2, 's'), eq(lower3, 's')),
                                           _mm_and_si128(eq(lower2, 'n'), eq(lower3, 'o')));
  stop = _mm_or_si128(stop, _mm_and_si128(eq(prv, ' '), keyword_end));
  unsigned mask = unsigned(_mm_movemask_epi8(stop));
  return mask ? unsigned(__builtin_ctz(mask)) : 16u;
}
#endif

class Scanner {
 public:
  Scanner(const char *text, size_t len, ClassBrowserScanSink &sink)
      : text_(text), len_(len), sink_(sink) {
    // An empty text may come without a buffer at all; memchr wants a valid pointer.
    if (len == 0) return;
    if (const void *zero = memchr(text, '\0', len)) len_ = size_t(static_cast<const char *>(zero) - text);
  }

  // Scans on from where the last call stopped and stops again at the first point
  // where the scan is at or past |stop| and nothing is half read: a pause changes
  // nothing of what is reported. True once the whole text is scanned.
  bool run_until(size_t stop) {
    size_t i = pos_;
    while (i < len_) {
      if (i >= stop) {
        pos_ = i;
        return false;
      }
      if (!in_php_) {
        // The character after "<?" switches PHP on and is otherwise ignored.
        size_t p = find_pair(i >= 2 ? i - 2 : 0, '<', '?');
        if (p == npos || p + 2 >= len_) break;
        i = p + 3;
        in_php_ = true;
        continue;
      }
      if (in_single_quote_ || in_double_quote_) {
        // The closing quote ends the string and is otherwise ignored.
        const char *q = static_cast<const char *>(memchr(text_ + i, in_single_quote_ ? '\'' : '"', len_ - i));
        if (!q) break;
        i = size_t(q - text_) + 1;
        in_single_quote_ = in_double_quote_ = false;
        continue;
      }
      if (in_line_comment_) {
        // The line feed ends the comment and is then handled as code.
        const char *q = static_cast<const char *>(memchr(text_ + i, '\n', len_ - i));
        if (!q) break;
        i = size_t(q - text_);
        in_line_comment_ = false;
      } else if (in_block_comment_) {
        // The character after "*/" ends the comment and is then handled as code.
        size_t p = find_pair(i - 2, '*', '/');
        if (p == npos || p + 2 >= len_) break;
        i = p + 2;
        in_block_comment_ = false;
      }
      // Most characters of code do nothing: neither they nor the one before them can
      // start or end anything. White space matters only while a name is being read,
      // identifier characters only while a keyword waits for its name, "(" only after a
      // function name and ")" only in parameter text; a space matters as the end of
      // "class " or "function ".
      const bool reading_name = collecting_class_ || collecting_function_;
      const bool keyword_waits = class_keyword_ || function_keyword_;
      const bool open_paren = collecting_function_ || name_complete_;
      const bool close_paren = collecting_params_;
      const unsigned char active = CH_ACTIVE | (reading_name ? CH_SPACE : 0) | (keyword_waits ? CH_IDENT : 0) |
                                   (open_paren ? CH_OPEN_PAREN : 0) | (close_paren ? CH_CLOSE_PAREN : 0);
#ifdef __SSE2__
      if (!reading_name && !keyword_waits) {
        while (i + 16 <= len_) {
          unsigned quiet = quiet_prefix(text_, i, open_paren, close_paren);
          i += quiet;
          if (quiet < 16) break;
        }
      }
#endif
      while (i < len_) {
        char c = text_[i];
        if (char_flags(c) & active) break;
        if ((char_flags(text_[i - 1]) & CH_OPENER) && opener_before(i)) break;
        ++i;
      }
      if (i >= len_) break;
      code(i, text_[i]);
      ++i;
    }
    pos_ = len_;
    return true;
  }

  size_t position() const { return pos_; }
  size_t length() const { return len_; }

 private:
  static constexpr size_t npos = size_t(-1);

  // First p >= from with text[p] == a and text[p+1] == b.
  size_t find_pair(size_t from, char a, char b) const {
    while (from + 1 < len_) {
      const char *q = static_cast<const char *>(memchr(text_ + from, a, len_ - from - 1));
      if (!q) return npos;
      size_t p = size_t(q - text_);
      if (text_[p + 1] == b) return p;
      from = p + 1;
    }
    return npos;
  }
  // The line character i stands on; i never goes back between two calls.
  int line_of(size_t i) {
    line_ += int(count_line_feeds(text_ + counted_to_, text_ + i));
    counted_to_ = i;
    return line_;
  }

  bool before(size_t i, char a, char b) const { return text_[i - 2] == a && text_[i - 1] == b; }
  // "?>", "//", "/*", "ss " or "on " (the end of "class " / "function ") just before i
  // (i >= 3).
  bool opener_before(size_t i) const {
    char prev = text_[i - 1], prev2 = text_[i - 2];
    switch (prev) {
      case '>': return prev2 == '?';
      case '/':
      case '*': return prev2 == '/';
      case ' ': {
        char prev3 = ascii_lower(text_[i - 3]);
        prev2 = ascii_lower(prev2);
        return (prev2 == 's' && prev3 == 's') || (prev2 == 'n' && prev3 == 'o');
      }
      default: return false;
    }
  }
  // "class " / "function " just before i, as a word of its own.
  bool keyword_before(size_t i, std::string_view kw) const {
    // The letter before the space tells the two keywords apart cheaply (kw is lower case).
    return text_[i - 1] == ' ' && i >= kw.size() && ascii_lower(text_[i - 2]) == kw[kw.size() - 2] &&
           check_previous(text_, i, kw) && non_letter_before(text_, i, kw);
  }
  std::string_view text_from(size_t start, size_t end) const { return std::string_view(text_ + start, end - start); }

  void add_function(size_t i, std::optional<std::string_view> params) {
    sink_.on_function(current_class_, last_function_, line_of(i), params);
  }

  // A character of PHP code outside quotes and comments (i >= 3: "<?" and the character
  // that switched PHP on precede it).
  void code(size_t i, char c) {
    if (before(i, '?', '>')) {
      in_php_ = false;
      return;
    }
    bool after_backslash = text_[i - 1] == '\\';
    if (c == '\'' && !after_backslash) {
      in_single_quote_ = true;
      return;
    }
    if (c == '"' && !after_backslash) {
      in_double_quote_ = true;
      return;
    }
    // A comment starts on the character after its opener; an empty one ("//" at the
    // end of its line) ends at that same line feed, which is then code.
    if (before(i, '/', '/') && c != '\n') {
      in_line_comment_ = true;
      return;
    }
    if (before(i, '/', '*')) {
      in_block_comment_ = true;
      return;
    }

    // Classes.
    bool ident = ident_char(c);
    if (keyword_before(i, "class ") && !class_reference_before(text_, i)) {
      class_keyword_ = true;
      if (ident) {
        class_start_ = i;
        collecting_class_ = true;
        class_keyword_ = false;
      }
    } else if (ident && class_keyword_ && !collecting_class_) {
      class_start_ = i;
      collecting_class_ = true;
      class_keyword_ = false;
    } else if ((space_char(c) || c == '{') && collecting_class_) {
      if (current_class_)
        current_class_->assign(text_ + class_start_, i - class_start_);
      else
        current_class_.emplace(text_from(class_start_, i));
      sink_.on_class(*current_class_, line_of(i));
      collecting_class_ = false;
    } else if (keyword_before(i, "function ")) {
      function_keyword_ = true;
    }

    // Functions.
    if (ident && function_keyword_ && !collecting_function_) {
      function_start_ = i;
      collecting_function_ = true;
      function_keyword_ = false;
    }
    if ((space_char(c) || c == '{' || c == '(') && collecting_function_) {
      last_function_.assign(text_ + function_start_, i - function_start_);
      collecting_function_ = false;
      name_complete_ = true;
    }
    if (name_complete_) {
      if (c == '{') {
        add_function(i, std::nullopt);
        name_complete_ = false;
        ++depth_;
        return;
      }
      if (c == '(') {
        params_start_ = i + 1;
        collecting_params_ = true;
        name_complete_ = false;
        return;  // "(" is no brace: nothing more to do with it
      }
    }
    if (c == ')' && collecting_params_) {
      last_params_.assign(text_ + params_start_, i - params_start_);
      add_function(i, std::string_view(last_params_));
      collecting_params_ = false;
    }

    // Braces.
    if (c == '{') {
      ++depth_;
    } else if (c == '}') {
      --depth_;
      if (depth_ == 0 && current_class_) current_class_.reset();
    }
  }

  const char *text_;
  size_t len_;
  ClassBrowserScanSink &sink_;

  size_t pos_ = 0;          // where the next run_until goes on
  int line_ = 1;            // line of the character at counted_to_
  size_t counted_to_ = 0;
  bool in_php_ = false;
  bool in_line_comment_ = false;
  bool in_block_comment_ = false;
  bool in_single_quote_ = false;
  bool in_double_quote_ = false;
  int depth_ = 0;
  std::optional<std::string> current_class_;
  bool class_keyword_ = false;
  bool collecting_class_ = false;
  size_t class_start_ = 0;
  bool function_keyword_ = false;
  bool collecting_function_ = false;
  size_t function_start_ = 0;
  bool name_complete_ = false;
  bool collecting_params_ = false;
  size_t params_start_ = 0;
  std::string last_function_;
  std::string last_params_;
};

}  // namespace

void classbrowser_scan(const char *text, size_t len, ClassBrowserScanSink &sink) {
  Scanner(text, len, sink).run_until(size_t(-1));
}

struct ClassBrowserScanner::State : Scanner {
  using Scanner::Scanner;
};

ClassBrowserScanner::ClassBrowserScanner(const char *text, size_t len, ClassBrowserScanSink &sink)
    : state_(std::make_unique<State>(text, len, sink)) {}

ClassBrowserScanner::~ClassBrowserScanner() = default;

bool ClassBrowserScanner::scan_some(size_t bytes) {
  size_t from = state_->position();
  size_t stop = bytes > size_t(-1) - from ? size_t(-1) : from + bytes;
  return state_->run_until(stop);
}

bool ClassBrowserScanner::done() const { return state_->position() >= state_->length(); }

// ---------------------------------------------------------------------------------------
// Records.

std::string classbrowser_function_text(const ClassBrowserFunction &function) { return function.text(); }

namespace {

size_t mix(size_t h, size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }
size_t hash_text(std::string_view s) { return std::hash<std::string_view>()(s); }
size_t hash_text(std::optional<std::string_view> s) { return s ? hash_text(*s) : 0x5bd1e995u; }

std::optional<std::string_view> view_of(const std::optional<std::string> &s) {
  if (!s) return std::nullopt;
  return std::string_view(*s);
}

// The slot a hash starts its search at, in a table of mask + 1 slots.
size_t home_slot(uint32_t hash, size_t mask) { return size_t(hash) & mask; }

}  // namespace

size_t ClassBrowserLists::IdentityHash::operator()(const ClassIdentity &id) const {
  return mix(hash_text(id.classname), hash_text(id.filename));
}

size_t ClassBrowserLists::IdentityHash::operator()(const FunctionIdentity &id) const {
  size_t h = mix(hash_text(id.functionname), hash_text(id.paramlist));
  return mix(mix(h, hash_text(id.filename)), hash_text(id.classname));
}

ClassBrowserLists::FunctionIdentity ClassBrowserLists::identity_of(const ClassBrowserFunction &f) {
  return FunctionIdentity{f.functionname(), f.paramlist(), f.filename(), f.classname()};
}

ClassBrowserFunction *ClassBrowserLists::FunctionIndex::find(const FunctionIdentity &id, size_t hash) const {
  if (records_.empty()) return nullptr;
  const size_t mask = records_.size() - 1;
  const uint32_t tag = uint32_t(hash);
  for (size_t k = home_slot(tag, mask); records_[k]; k = (k + 1) & mask)
    if (hashes_[k] == tag && identity_of(*records_[k]) == id) return records_[k];
  return nullptr;
}

void ClassBrowserLists::FunctionIndex::insert(ClassBrowserFunction *record, size_t hash) {
  if ((size_ + 1) * 4 > records_.size() * 3) grow();
  const size_t mask = records_.size() - 1;
  size_t k = home_slot(uint32_t(hash), mask);
  while (records_[k]) k = (k + 1) & mask;
  records_[k] = record;
  hashes_[k] = uint32_t(hash);
  ++size_;
}

void ClassBrowserLists::FunctionIndex::erase(const ClassBrowserFunction *record, size_t hash) {
  if (records_.empty()) return;
  const size_t mask = records_.size() - 1;
  size_t hole = home_slot(uint32_t(hash), mask);
  while (records_[hole] && records_[hole] != record) hole = (hole + 1) & mask;
  if (!records_[hole]) return;
  records_[hole] = nullptr;
  --size_;
  // Later entries of the same run move back into the hole when their search would
  // otherwise start past it, so that no search stops early at a free slot.
  for (size_t k = (hole + 1) & mask; records_[k]; k = (k + 1) & mask) {
    const size_t home = home_slot(hashes_[k], mask);
    const bool reaches_hole = hole <= k ? (home <= hole || home > k) : (home <= hole && home > k);
    if (!reaches_hole) continue;
    records_[hole] = records_[k];
    hashes_[hole] = hashes_[k];
    records_[k] = nullptr;
    hole = k;
  }
}

void ClassBrowserLists::FunctionIndex::grow() {
  std::vector<ClassBrowserFunction *> old_records(records_.empty() ? 64 : 2 * records_.size(), nullptr);
  std::vector<uint32_t> old_hashes(old_records.size(), 0);
  old_records.swap(records_);
  old_hashes.swap(hashes_);
  const size_t mask = records_.size() - 1;
  for (size_t k = 0; k < old_records.size(); ++k) {
    if (!old_records[k]) continue;
    size_t slot = home_slot(old_hashes[k], mask);
    while (records_[slot]) slot = (slot + 1) & mask;
    records_[slot] = old_records[k];
    hashes_[slot] = old_hashes[k];
  }
}

const std::string *ClassBrowserLists::shared_name(std::string_view name) {
  // The records of one file come one after the other: the last name usually answers.
  if (last_shared_name_ && *last_shared_name_ == name) return last_shared_name_;
  last_shared_name_ = &*shared_names_.emplace(name).first;
  return last_shared_name_;
}

const ClassBrowserClass *ClassBrowserLists::find_class(std::string_view classname, std::string_view filename) const {
  auto it = class_index_.find(ClassIdentity{classname, filename});
  return it == class_index_.end() ? nullptr : it->second;
}

void ClassBrowserLists::classlist_add(std::string_view classname, const std::string &filename, int line,
                                      ClassBrowserView &view) {
  auto it = class_index_.find(ClassIdentity{classname, filename});
  if (it != class_index_.end()) {
    ClassBrowserClass &found = *it->second;
    found.line_number = line;
    found.remove = false;
    view.class_line_changed(found);
    return;
  }
  auto record = std::make_unique<ClassBrowserClass>();
  record->classname = std::string(classname);
  record->filename_ = shared_name(filename);
  record->line_number = line;
  record->identifierid = ++identifierid_;
  ClassBrowserClass *raw = record.get();
  classlist_.push_back(std::move(record));
  class_index_.emplace(ClassIdentity{raw->classname, raw->filename()}, raw);
  view.class_added(*raw);
}

void ClassBrowserLists::functionlist_add(const std::optional<std::string> &classname, std::string_view functionname,
                                         const std::string &filename, int line,
                                         std::optional<std::string_view> paramlist, ClassBrowserView &view) {
  const FunctionIdentity wanted{functionname, paramlist, filename, view_of(classname)};
  if (ClassBrowserFunction *found = function_index_.find(wanted, IdentityHash()(wanted))) {
    found->line_number = line;
    found->remove = false;
    view.function_line_changed(*found);
    return;
  }
  auto record = std::make_unique<ClassBrowserFunction>();
  record->text_.reserve(functionname.size() + (paramlist ? paramlist->size() : 0) + 2);
  record->text_.append(functionname).append("(").append(paramlist.value_or("")).append(")");
  record->name_length_ = unsigned(functionname.size());
  record->has_paramlist_ = paramlist.has_value();
  record->filename_ = shared_name(filename);
  record->line_number = line;
  record->identifierid = ++identifierid_;
  const ClassBrowserClass *parent = classname ? find_class(*classname, filename) : nullptr;
  if (parent) {
    record->class_id = parent->identifierid;
    record->classname_ = shared_name(parent->classname);
  }
  ClassBrowserFunction *raw = record.get();
  functionlist_.push_back(std::move(record));
  // Filed under the record's own class (none when the class was not found), as the
  // identity compares records.
  const FunctionIdentity own = identity_of(*raw);
  function_index_.insert(raw, IdentityHash()(own));
  view.function_added(*raw, parent);
}

void ClassBrowserLists::mark_all_for_removal() {
  for (auto &f : functionlist_) f->remove = true;
  for (auto &c : classlist_) c->remove = true;
}

void ClassBrowserLists::remove_dead_wood(ClassBrowserView &view) {
  auto dead_function = [&](std::unique_ptr<ClassBrowserFunction> &f) {
    if (!f->remove) return false;
    view.function_removed(*f);
    function_index_.erase(f.get(), IdentityHash()(identity_of(*f)));
    return true;
  };
  functionlist_.erase(std::remove_if(functionlist_.begin(), functionlist_.end(), dead_function), functionlist_.end());

  auto dead_class = [&](std::unique_ptr<ClassBrowserClass> &c) {
    if (!c->remove) return false;
    view.class_removed(*c);
    class_index_.erase(ClassIdentity{c->classname, c->filename()});
    return true;
  };
  classlist_.erase(std::remove_if(classlist_.begin(), classlist_.end(), dead_class), classlist_.end());
}

// ---------------------------------------------------------------------------------------
// Files.

static std::string_view drop_file_scheme(std::string_view path) {
  // Keeps the third slash of "file:///x"; the doubled slash goes with strip_double_slashes.
  if (path.substr(0, 7) == "file://") path.remove_prefix(6);
  return path;
}

static std::string ascii_lower_copy(std::string_view s) {
  std::string out(s);
  for (char &c : out) c = ascii_lower(c);
  return out;
}

void ClassBrowserLists::filelist_add(std::string_view path, const PhpExtensions &extensions) {
  path = drop_file_scheme(path);
  if (!extensions.matches(path)) return;
  std::string cleaned = strip_double_slashes(path);
  if (!listed_names_.insert(ascii_lower_copy(cleaned)).second) return;
  ClassBrowserFile entry;
  entry.filename = std::move(cleaned);
  filelist_.push_back(std::move(entry));
}

void ClassBrowserLists::dirlist_add(std::string_view directory, const PhpExtensions &extensions) {
  std::string dir(drop_file_scheme(directory));
  DIR *handle = opendir(dir.c_str());
  if (!handle) return;
  std::string path;
  while (struct dirent *entry = readdir(handle)) {
    const char *name = entry->d_name;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) continue;
    if (!extensions.matches(name)) continue;  // cheap test first; the path adds no extension
    if (entry->d_type == DT_DIR) continue;
    path.assign(dir).append("/").append(name);
    // Only a link or an entry of unknown kind needs a look at what it is.
    struct stat st;
    if (entry->d_type != DT_REG && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    filelist_add(path, extensions);
  }
  closedir(handle);
}

void ClassBrowserLists::filelist_refresh() {
  auto gone = [this](ClassBrowserFile &entry) {
    struct stat st;
    if (stat(entry.filename.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
      listed_names_.erase(ascii_lower_copy(entry.filename));
      return true;
    }
    entry.accessible = access(entry.filename.c_str(), R_OK) == 0;
    return false;
  };
  filelist_.erase(std::remove_if(filelist_.begin(), filelist_.end(), gone), filelist_.end());
}

bool ClassBrowserLists::parse_file(const std::string &filename, ClassBrowserView &view,
                                   const std::function<bool()> &between, bool *stopped) {
  // Non-blocking, so that a named pipe with a PHP name cannot stall the editor; only
  // regular files are read.
  int fd = open(filename.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  if (st.st_size > CLASSBROWSER_MAX_FILE_SIZE) {
    close(fd);
    g_print("WARNING: classbrowser skips %s: %lld bytes, more than %lld\n", filename.c_str(),
            static_cast<long long>(st.st_size), static_cast<long long>(CLASSBROWSER_MAX_FILE_SIZE));
    return true;
  }
  size_t expected = size_t(st.st_size);
  // The buffer only grows while an update reads its files. Running out of memory
  // skips this file; it must never end the editor.
  try {
    if (read_buffer_size_ < expected + 1) {
      read_buffer_.reset();
      read_buffer_size_ = 0;
      read_buffer_.reset(new char[expected + 1]);
      read_buffer_size_ = expected + 1;
    }
  } catch (const std::bad_alloc &) {
    close(fd);
    g_print("ERROR: classbrowser skips %s: no memory for %lld bytes\n", filename.c_str(),
            static_cast<long long>(st.st_size));
    return true;
  }
  // A long file is read in pieces too, with the same pauses as its scan.
  size_t got = 0;
  while (got < expected) {
    ssize_t n = read(fd, read_buffer_.get() + got, std::min(expected - got, CLASSBROWSER_READ_PIECE));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
    if (got < expected && between && !between()) {
      close(fd);
      if (stopped) *stopped = true;
      return true;
    }
  }
  close(fd);
  if (got < expected)
    g_print("ERROR: classbrowser reading %s, read in %d bytes, expecting %d bytes\n", filename.c_str(), int(got),
            int(expected));

  struct Sink : ClassBrowserScanSink {
    ClassBrowserLists &lists;
    const std::string &file;
    ClassBrowserView &view;
    Sink(ClassBrowserLists &l, const std::string &f, ClassBrowserView &v) : lists(l), file(f), view(v) {}
    void on_class(std::string_view classname, int line) override { lists.classlist_add(classname, file, line, view); }
    void on_function(const std::optional<std::string> &classname, std::string_view functionname, int line,
                     std::optional<std::string_view> paramlist) override {
      lists.functionlist_add(classname, functionname, file, line, paramlist, view);
    }
  } sink(*this, filename, view);
  try {
    ClassBrowserScanner scanner(read_buffer_.get(), got, sink);
    while (!scanner.scan_some(CLASSBROWSER_SCAN_PIECE)) {
      if (between && !between()) {
        if (stopped) *stopped = true;
        break;
      }
    }
  } catch (const std::bad_alloc &) {
    g_print("ERROR: classbrowser ran out of memory in %s\n", filename.c_str());
  }
  return true;
}

bool ClassBrowserLists::parse_listed_files(ClassBrowserView &view, const std::function<bool()> &between) {
  // One pass in list order: every listed file is parsed once per update. The list cannot
  // change meanwhile (an update requested from between is not run inside this one).
  bool stopped = false;
  for (size_t k = 0; k < filelist_.size() && !stopped; ++k) {
    if (!filelist_[k].accessible) continue;
    struct stat st;
    if (stat(filelist_[k].filename.c_str(), &st) != 0) continue;
    if (between && !between()) {
      stopped = true;
      break;
    }
    filelist_[k].modified_time = st.st_mtime;
    std::string name = filelist_[k].filename;  // parsing must not depend on the entry staying put
    parse_file(name, view, between, &stopped);
  }
  // The read buffer is as large as the largest file; it is not kept past the update,
  // while the records and their view take their share of memory.
  read_buffer_.reset();
  read_buffer_size_ = 0;
  return !stopped;
}

// ---------------------------------------------------------------------------------------
// The records as text, for checking the scanner against real code.

namespace {

void collect_php_files(const std::string &dir, const PhpExtensions &extensions, std::vector<std::string> &out) {
  DIR *handle = opendir(dir.c_str());
  if (!handle) return;
  std::string prefix = dir;
  if (prefix.empty() || prefix.back() != '/') prefix += '/';
  std::vector<std::string> subdirs;
  while (struct dirent *entry = readdir(handle)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;
    std::string path = prefix + entry->d_name;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (lstat(path.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type == DT_DIR) {
      subdirs.push_back(std::move(path));
      continue;
    }
    if (!extensions.matches(entry->d_name)) continue;
    struct stat st;
    if (type == DT_LNK && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    out.push_back(std::move(path));
  }
  closedir(handle);
  for (const auto &sub : subdirs) collect_php_files(sub, extensions, out);
}

// The escape of a character that a field cannot hold as it is, or null.
const char *field_escape(char c) {
  switch (c) {
    case '\\': return "\\\\";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return nullptr;
  }
}

void put_field(std::string &line, std::string_view field) {
  // Runs without anything to escape (nearly every field is one) go in one piece.
  const char *run = field.data();
  const char *end = run + field.size();
  for (const char *p = run; p < end; ++p) {
    if (static_cast<unsigned char>(*p) > '\\') continue;
    if (const char *escaped = field_escape(*p)) {
      line.append(run, size_t(p - run)).append(escaped);
      run = p + 1;
    }
  }
  line.append(run, size_t(end - run));
}

void put_record(std::string &out, const char *kind, std::string_view classname, std::string_view function,
                std::string_view params, std::string_view file, int line) {
  out += kind;
  out += '\t';
  put_field(out, classname);
  out += '\t';
  put_field(out, function);
  out += '\t';
  put_field(out, params);
  out += '\t';
  put_field(out, file);
  out += '\t';
  out += std::to_string(line);
  out += '\n';
}

// The text, or an empty one when absent.
std::string_view or_empty(std::optional<std::string_view> text) { return text.value_or(std::string_view()); }

}  // namespace

std::vector<std::string> classbrowser_php_files_below(const std::string &directory, const PhpExtensions &extensions) {
  std::vector<std::string> files;
  collect_php_files(directory, extensions, files);
  std::sort(files.begin(), files.end());
  return files;
}

std::string classbrowser_dump_records(const ClassBrowserLists &lists) {
  // Room for every record unescaped, so that the text is not copied again as it grows.
  size_t room = 0;
  for (const auto &c : lists.classlist()) room += c->classname.size() + c->filename().size() + 24;
  for (const auto &f : lists.functionlist())
    room += f->text().size() + f->filename().size() + or_empty(f->classname()).size() + 24;
  std::string out;
  out.reserve(room);
  for (const auto &c : lists.classlist()) put_record(out, "class", c->classname, "", "", c->filename(), c->line_number);
  for (const auto &f : lists.functionlist())
    put_record(out, f->classname() ? "method" : "function", or_empty(f->classname()), f->functionname(),
               or_empty(f->paramlist()), f->filename(), f->line_number);
  return out;
}

std::string classbrowser_dump_directory(const std::string &directory) {
  ClassBrowserLists lists;
  ClassBrowserView no_view;
  lists.mark_all_for_removal();
  for (const auto &file : classbrowser_php_files_below(directory, PhpExtensions())) lists.parse_file(file, no_view);
  lists.remove_dead_wood(no_view);
  return classbrowser_dump_records(lists);
}
