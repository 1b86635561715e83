// Colouring a large document ahead on a worker thread (see the header).
#include "background_lexing.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <gdk/gdk.h>

#include "scintilla_lexer.h"

namespace {

using Scintilla::IDocument;
using Scintilla::ILexer5;
using Scintilla::Sci_Position;
using Scintilla::Sci_PositionU;

constexpr int kFoldLevelBase = 0x400;
constexpr int kModInsertText = 0x1;
constexpr int kModDeleteText = 0x2;
// An operation of the lexer's private call that the wrapper answers with itself.
constexpr int kWrapperQuery = 0x51756c6e;
// The thread lexes the text in pieces of about this size (tests lower it).
Sci_Position piece_bytes = 1 << 20;

// The hand-over slices: one every few milliseconds, about a millisecond long, in
// steps of whole lines.
constexpr guint kSliceIntervalMs = 3;
constexpr gint64 kSliceMicroseconds = 1000;
constexpr Sci_Position kSliceBytes = 64 * 1024;

gsize threshold_bytes = 1 << 20;
guint64 lines_handed_over = 0;
gsize ready_limit_bytes = gsize(16) << 20;
// The size of the blocks the results are cut from (tests lower it), and how many are
// mapped now.
size_t result_block_bytes = size_t(1) << 20;
std::atomic<unsigned> result_blocks_mapped{0};
// The most blocks mapped at once before a mapping counts as refused (tests lower it).
std::atomic<unsigned> result_blocks_limit{std::numeric_limits<unsigned>::max()};

// Styles a line may end in for the lexer to start the next line afresh from the
// line's state, fold level and that style alone: the HTML and PHP default styles, a
// PHP line comment and a PHP operator. Inside a tag or a PHP string the lexer first
// goes back to where that began, so a piece of the thread's work never begins there,
// and the thread's results are only taken up again after such a line.
bool restartable_style(unsigned char style) {
  return style == 0 || style == 118 || style == 125 || style == 127;
}

// The state the lexer leaves at the end of a line.
struct LineEnd {
  int level = kFoldLevelBase;
  int state = 0;
  unsigned char style = 0;
  bool operator==(const LineEnd &o) const { return level == o.level && state == o.state && style == o.style; }
};

// Memory for the thread's results, mapped from the system for them alone: each
// result is cut in turn from the block being filled, and a block is unmapped as soon as
// every result cut from it has been let go (and a later block is being filled).
// Results are made on the thread and let go on the main thread: taken from the C
// library, their memory would go back to the thread's own heap arena, where only the
// thread's later allocations reuse it, and stay there once the thread has ended.
class ResultBlocks {
 public:
  struct Block {
    std::atomic<size_t> users;  // results cut from it, and one while it is being filled
    size_t size;                // of the mapping
    size_t used;                // bytes of the mapping in use, from its start
  };

  ResultBlocks() = default;
  ResultBlocks(const ResultBlocks &) = delete;
  ResultBlocks &operator=(const ResultBlocks &) = delete;
  ~ResultBlocks() { retire(); }

  // `bytes` of zeroed memory aligned to `align`, counted as a user of *block; NULL
  // when the system has no memory left.
  void *take(size_t bytes, size_t align, Block **block) {
    size_t offset = current_ ? align_up(current_->used, align) : 0;
    if (!current_ || offset + bytes > current_->size) {
      retire();
      const size_t page = size_t(sysconf(_SC_PAGESIZE));
      const size_t header = align_up(sizeof(Block), alignof(std::max_align_t));
      const size_t size = align_up(std::max(result_block_bytes, header + bytes), page);
      void *mapping = result_blocks_mapped.load() >= result_blocks_limit.load()
                          ? MAP_FAILED
                          : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (mapping == MAP_FAILED) return nullptr;
      ++result_blocks_mapped;
      current_ = new (mapping) Block{{1}, size, header};
      offset = header;
    }
    current_->users.fetch_add(1, std::memory_order_relaxed);
    current_->used = offset + bytes;
    *block = current_;
    return reinterpret_cast<char *>(current_) + offset;
  }

  // Lets go of one user of `block` (on any thread); the last one unmaps it.
  static void release(Block *block) {
    if (block && block->users.fetch_sub(1, std::memory_order_acq_rel) == 1) {
      munmap(block, block->size);
      --result_blocks_mapped;
    }
  }

 private:
  static size_t align_up(size_t n, size_t align) { return (n + align - 1) / align * align; }
  void retire() {
    release(current_);
    current_ = nullptr;
  }
  Block *current_ = nullptr;
};

// A fixed number of values in memory cut from result blocks, given back when the array
// is reset or destroyed.
template <typename T>
class ResultArray {
  static_assert(std::is_trivially_copyable<T>::value, "values are kept as plain bytes");

 public:
  ResultArray() = default;
  ResultArray(const ResultArray &) = delete;
  ResultArray &operator=(const ResultArray &) = delete;
  ~ResultArray() { reset(); }

  // Room for `n` values, zeroed; false when there is no memory for them.
  bool allocate(ResultBlocks &blocks, size_t n) {
    reset();
    if (n == 0) return true;
    data_ = static_cast<T *>(blocks.take(n * sizeof(T), alignof(T), &block_));
    size_ = data_ ? n : 0;
    return data_ != nullptr;
  }
  void reset() {
    ResultBlocks::release(block_);
    block_ = nullptr;
    data_ = nullptr;
    size_ = 0;
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T *data() { return data_; }
  T &operator[](size_t i) { return data_[i]; }
  const T &operator[](size_t i) const { return data_[i]; }
  const T *begin() const { return data_; }
  const T *end() const { return data_ + size_; }

 private:
  ResultBlocks::Block *block_ = nullptr;
  T *data_ = nullptr;
  size_t size_ = 0;
};

// A run of lines of one line state, from its first line (an index into the piece).
struct StateRun {
  uint32_t first;
  int state;
};

// The thread's results for a run of whole lines: their styles as runs (style, length
// 1..255), and per line the fold level, line state and style of the last character.
// The styles and the per-line values are in blocks of their own: the styles go once
// the component holds them, the per-line values only when the component colours.
struct Piece {
  Sci_Position start = 0;       // position of the first line's start in the loaded text
  Sci_Position end = 0;         // position after the last line
  Sci_Position first_line = 0;  // its first line
  Sci_Position line_count = 0;
  // The fold level the lexer left for the line after the piece: the level the
  // component's own colouring restarts from there when no later piece comes.
  int next_level = kFoldLevelBase;
  ResultArray<unsigned char> runs;  // freed once the component holds the styles
  // Fold levels in 16 bits where they fit (the usual case), else in full.
  ResultArray<uint16_t> short_levels;
  ResultArray<int> levels;
  ResultArray<StateRun> state_runs;
  ResultArray<unsigned char> end_styles;
  // How far the styles have been copied into the component: run index and bytes of
  // it used, as a position of the loaded text.
  size_t run = 0;
  unsigned used = 0;
  Sci_Position copied_to = 0;

  Piece(Sci_Position start_, Sci_Position first) : start(start_), first_line(first), copied_to(start_) {}

  // Keeps the fold levels and line states of the piece's lines (one of each per line)
  // in `blocks`, and makes room for their end styles; false when there is no memory
  // for them.
  bool keep_lines(ResultBlocks &blocks, const std::vector<int> &all_levels, const std::vector<int> &states) {
    line_count = Sci_Position(all_levels.size());
    const auto level_fits = [](int l) { return l >= 0 && l <= 0xFFFF; };
    if (std::all_of(all_levels.begin(), all_levels.end(), level_fits)) {
      if (!short_levels.allocate(blocks, all_levels.size())) return false;
      std::copy(all_levels.begin(), all_levels.end(), short_levels.data());
    } else {
      if (!levels.allocate(blocks, all_levels.size())) return false;
      std::copy(all_levels.begin(), all_levels.end(), levels.data());
    }
    size_t count = 0;
    for (size_t i = 0; i < states.size(); ++i) count += i == 0 || states[i] != states[i - 1];
    if (!state_runs.allocate(blocks, count)) return false;
    for (size_t i = 0, k = 0; i < states.size(); ++i)
      if (i == 0 || states[i] != states[i - 1]) state_runs[k++] = StateRun{uint32_t(i), states[i]};
    return end_styles.allocate(blocks, all_levels.size());
  }

  Sci_Position last_line() const { return first_line + line_count; }  // one past
  int level(size_t i) const { return levels.empty() ? short_levels[i] : levels[i]; }
  int state(size_t i) const {
    auto it = std::upper_bound(state_runs.begin(), state_runs.end(), uint32_t(i),
                               [](uint32_t v, const StateRun &r) { return v < r.first; });
    return it == state_runs.begin() ? 0 : std::prev(it)->state;
  }
  LineEnd line_end(Sci_Position line) const {
    const size_t i = size_t(line - first_line);
    return {level(i), state(i), end_styles[i]};
  }
  // Copies the styles of positions from..to (from at or after the copy so far) into
  // `out`, advancing the copy.
  void take_styles(Sci_Position from, Sci_Position to, std::vector<char> &out) {
    skip_to(from);
    out.resize(size_t(to - from));
    for (size_t i = 0; i < out.size();) {
      const unsigned left = runs[2 * run + 1] - used;
      const size_t n = std::min<size_t>(left, out.size() - i);
      memset(&out[i], runs[2 * run], n);
      i += n;
      advance(unsigned(n));
    }
    copied_to = to;
  }
  void skip_to(Sci_Position to) {
    for (Sci_Position gap = to - copied_to; gap > 0;) {
      const unsigned n = unsigned(std::min<Sci_Position>(runs[2 * run + 1] - used, gap));
      advance(n);
      gap -= n;
    }
    copied_to = std::max(copied_to, to);
  }

 private:
  void advance(unsigned n) {
    used += n;
    if (used == runs[2 * run + 1]) {
      ++run;
      used = 0;
    }
  }
};

// What the thread and the main thread share, under the mutex.
struct Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Piece>> ready;
  gsize held = 0;  // bytes of style runs made and not yet handed to the component
  bool finished = false;
  // The loaded text is in the component: the thread's copy may go, page by page.
  bool text_in_place = false;
  std::atomic<bool> stop{false};
};

// The loaded text as the thread's lexer sees it: a document of our own over an
// immutable copy, with its own line index, collecting what the lexer writes into the
// piece being lexed.
class TextDocument final : public IDocument {
 public:
  TextDocument(const char *text, Sci_Position length, int code_page, int tab_width)
      : text_(text), length_(length), code_page_(code_page), tab_width_(tab_width > 0 ? tab_width : 8) {
    starts_.push_back(0);
    const char *const end = text_ + length_;
    const bool has_cr = memchr(text_, '\r', size_t(length_)) != nullptr;
    for (const char *p = text_; p < end; ++p) {
      if (!has_cr) {
        // The usual text without carriage returns: line ends found a word at a time.
        p = static_cast<const char *>(memchr(p, '\n', size_t(end - p)));
        if (!p) break;
        starts_.push_back(uint32_t(p + 1 - text_));
      } else if (*p == '\n' || (*p == '\r' && (p + 1 == end || p[1] != '\n'))) {
        starts_.push_back(uint32_t(p + 1 - text_));
      }
    }
  }

  Sci_Position lines() const { return Sci_Position(starts_.size()); }

  // Begins collecting a piece at a line start; what the lexer writes before it (it
  // should not) is noted as a failure.
  void begin_piece(Sci_Position start, Sci_Position first_line) {
    piece_start_ = start;
    piece_line_ = first_line;
    styles_.assign(0, 0);
    // A level or state the lexer set ahead, on the piece's first lines, is carried.
    std::vector<int> levels(carry_levels_), states(carry_states_);
    levels_.swap(levels);
    states_.swap(states);
    carry_levels_.clear();
    carry_states_.clear();
  }

  // Ends the piece at `end` (a line start or the text's end) and hands it over; NULL
  // when there is no memory left for it.
  std::unique_ptr<Piece> end_piece(Sci_Position end) {
    const Sci_Position last = end >= length_ ? lines() : LineFromPosition(end);
    const size_t n = size_t(last - piece_line_);
    levels_.resize(std::max(levels_.size(), n), kFoldLevelBase);
    states_.resize(std::max(states_.size(), n), 0);
    carry_levels_.assign(levels_.begin() + long(n), levels_.end());
    carry_states_.assign(states_.begin() + long(n), states_.end());
    levels_.resize(n);
    states_.resize(n);
    styles_.resize(size_t(end - piece_start_), 0);
    auto piece = std::make_unique<Piece>(piece_start_, piece_line_);
    piece->end = end;
    if (!carry_levels_.empty()) piece->next_level = carry_levels_.front();
    size_t run_count = 0;
    for (size_t i = 0; i < styles_.size(); i = run_end(i)) ++run_count;
    if (!piece->keep_lines(line_blocks_, levels_, states_) || !piece->runs.allocate(run_blocks_, 2 * run_count))
      return nullptr;
    for (size_t i = 0; i < n; ++i) {
      const Sci_Position line_end = (piece_line_ + Sci_Position(i) + 1 < lines())
                                        ? Sci_Position(starts_[size_t(piece_line_) + i + 1])
                                        : length_;
      piece->end_styles[i] = line_end > piece_start_ ? styles_[size_t(line_end - 1 - piece_start_)] : 0;
    }
    for (size_t i = 0, k = 0; i < styles_.size(); k += 2) {
      const size_t j = run_end(i);
      piece->runs[k] = styles_[i];
      piece->runs[k + 1] = static_cast<unsigned char>(j - i);
      i = j;
    }
    // The piece's last styles, levels and states stay readable for the next piece's
    // first steps.
    last_styles_.swap(styles_);
    last_start_ = piece_start_;
    last_levels_.swap(levels_);
    last_states_.swap(states_);
    return piece;
  }

  bool failed() const { return failed_; }

  int Version() const override { return Scintilla::kDocumentVersionRelease4; }
  void SetErrorStatus(int) override { failed_ = true; }
  Sci_Position Length() const override { return length_; }
  void GetCharRange(char *buffer, Sci_Position position, Sci_Position length) const override {
    if (position < 0 || length <= 0) return;
    const Sci_Position n = std::max<Sci_Position>(0, std::min(length, length_ - position));
    memcpy(buffer, text_ + position, size_t(n));
    if (n < length) memset(buffer + n, 0, size_t(length - n));
  }
  char StyleAt(Sci_Position position) const override {
    if (position >= piece_start_) {
      const size_t i = size_t(position - piece_start_);
      return i < styles_.size() ? char(styles_[i]) : 0;
    }
    if (position >= last_start_ && size_t(position - last_start_) < last_styles_.size())
      return char(last_styles_[size_t(position - last_start_)]);
    return 0;
  }
  Sci_Position LineFromPosition(Sci_Position position) const override {
    if (position <= 0) return 0;
    auto it = std::upper_bound(starts_.begin(), starts_.end(), uint64_t(position),
                               [](uint64_t p, uint32_t s) { return p < s; });
    return Sci_Position(it - starts_.begin()) - 1;
  }
  Sci_Position LineStart(Sci_Position line) const override {
    if (line < 0) return 0;
    if (line >= lines()) return length_;
    return starts_[size_t(line)];
  }
  int GetLevel(Sci_Position line) const override {
    const int *value = find(line, levels_, last_levels_);
    return value ? *value : kFoldLevelBase;
  }
  int SetLevel(Sci_Position line, int level) override { return set(line, level, levels_, kFoldLevelBase); }
  int GetLineState(Sci_Position line) const override {
    const int *value = find(line, states_, last_states_);
    return value ? *value : 0;
  }
  int SetLineState(Sci_Position line, int state) override { return set(line, state, states_, 0); }
  void StartStyling(Sci_Position position) override { styled_ = position; }
  bool SetStyleFor(Sci_Position length, char style) override {
    if (!room(length)) return false;
    memset(&styles_[size_t(styled_ - piece_start_)], style, size_t(length));
    styled_ += length;
    return true;
  }
  bool SetStyles(Sci_Position length, const char *styles) override {
    if (!room(length)) return false;
    memcpy(&styles_[size_t(styled_ - piece_start_)], styles, size_t(length));
    styled_ += length;
    return true;
  }
  void DecorationSetCurrentIndicator(int) override {}
  void DecorationFillRange(Sci_Position, int, Sci_Position) override {}
  void ChangeLexerState(Sci_Position, Sci_Position) override {}
  int CodePage() const override { return code_page_; }
  bool IsDBCSLeadByte(char) const override { return false; }
  const char *BufferPointer() override { return text_; }
  int GetLineIndentation(Sci_Position line) override {
    int indent = 0;
    for (Sci_Position i = LineStart(line), end = LineEnd(line); i < end; ++i) {
      if (text_[i] == ' ')
        ++indent;
      else if (text_[i] == '\t')
        indent = (indent / tab_width_ + 1) * tab_width_;
      else
        break;
    }
    return indent;
  }
  Sci_Position LineEnd(Sci_Position line) const override {
    Sci_Position end = LineStart(line + 1);
    if (line + 1 >= lines()) return length_;
    if (end > 0 && text_[end - 1] == '\n') --end;
    if (end > LineStart(line) && text_[end - 1] == '\r') --end;
    return end;
  }
  Sci_Position GetRelativePosition(Sci_Position start, Sci_Position offset) const override {
    Sci_Position pos = start;
    for (; offset > 0; --offset) {
      if (pos >= length_) return -1;
      Sci_Position width = 1;
      GetCharacterAndWidth(pos, &width);
      pos += width;
    }
    for (; offset < 0; ++offset) {
      if (pos <= 0) return -1;
      --pos;
      for (int back = 0; code_page_ == 65001 && back < 3 && pos > 0 &&
                         (static_cast<unsigned char>(text_[pos]) & 0xC0) == 0x80;
           ++back)
        --pos;
    }
    return pos;
  }
  int GetCharacterAndWidth(Sci_Position position, Sci_Position *width) const override {
    if (position < 0 || position >= length_) {
      if (width) *width = 0;
      return 0;
    }
    const unsigned char lead = static_cast<unsigned char>(text_[position]);
    if (code_page_ != 65001 || lead < 0x80) {
      if (width) *width = 1;
      return lead;
    }
    const int count = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (count == 0 || position + count > length_) {
      if (width) *width = 1;
      return 0xDC80 + lead;
    }
    int value = lead & (0x7F >> count);
    for (int i = 1; i < count; ++i) {
      const unsigned char next = static_cast<unsigned char>(text_[position + i]);
      if ((next & 0xC0) != 0x80) {
        if (width) *width = 1;
        return 0xDC80 + lead;
      }
      value = (value << 6) | (next & 0x3F);
    }
    if (width) *width = count;
    return value;
  }

 private:
  bool room(Sci_Position length) {
    if (length < 0 || styled_ < piece_start_ || styled_ + length > length_) {
      failed_ = true;
      return false;
    }
    const size_t need = size_t(styled_ + length - piece_start_);
    if (styles_.size() < need) styles_.resize(need, 0);
    return true;
  }
  // The end of the run of equal styles (at most 255) that starts at i in the piece.
  size_t run_end(size_t i) const {
    size_t j = i + 1;
    while (j < styles_.size() && styles_[j] == styles_[i] && j - i < 255) ++j;
    return j;
  }
  const int *find(Sci_Position line, const std::vector<int> &current, const std::vector<int> &last) const {
    if (line >= piece_line_) {
      const size_t i = size_t(line - piece_line_);
      return i < current.size() ? &current[i] : nullptr;
    }
    const Sci_Position back = piece_line_ - line;  // 1 for the line before the piece
    if (back <= Sci_Position(last.size())) return &last[last.size() - size_t(back)];
    return nullptr;
  }
  int set(Sci_Position line, int value, std::vector<int> &values, int fill) {
    if (line < piece_line_) {
      failed_ = true;
      return fill;
    }
    const size_t i = size_t(line - piece_line_);
    if (values.size() <= i) values.resize(i + 1, fill);
    const int previous = values[i];
    values[i] = value;
    return previous;
  }

  const char *text_;
  Sci_Position length_;
  int code_page_;
  int tab_width_;
  std::vector<uint32_t> starts_;
  Sci_Position piece_start_ = 0, piece_line_ = 0, styled_ = 0;
  std::vector<unsigned char> styles_;
  std::vector<int> levels_, states_, carry_levels_, carry_states_;
  Sci_Position last_start_ = 0;
  std::vector<unsigned char> last_styles_;
  std::vector<int> last_levels_, last_states_;
  bool failed_ = false;
  // The results' memory: the styles, and the per-line values, each in blocks of their
  // own, since the styles are let go long before the lines' values.
  ResultBlocks run_blocks_, line_blocks_;
};

// Gives the pages of text before `upto` back to the system: the thread reads no
// text before the piece it lexes, and a large loaded text would otherwise stay
// resident beside the component's own copy until the thread ends.
void release_text_before(const char *text, Sci_Position upto, Sci_Position &released) {
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t from = (uintptr_t(text + released) + page - 1) & ~(page - 1);
  const uintptr_t to = uintptr_t(text + upto) & ~(page - 1);
  if (to > from) madvise(reinterpret_cast<void *>(from), to - from, MADV_DONTNEED);
  released = std::max(released, Sci_Position(to - uintptr_t(text)));
}

// The thread: lexes the text in pieces of whole lines, each handed over when the
// next may start afresh, and waits while the results not yet taken reach the limit.
void colour_ahead(Shared *shared, ILexer5 *lexer, char *text, Sci_Position length, int code_page,
                  int tab_width) {
  TextDocument document(text, length, code_page, tab_width);
  Sci_Position pos = 0, piece_start = 0, released = 0;
  document.begin_piece(0, 0);
  while (pos < length && !shared->stop.load() && !document.failed()) {
    const Sci_Position line = document.LineFromPosition(std::min(length, pos + piece_bytes));
    const Sci_Position to = std::max(std::min(length, document.LineStart(line + 1)), pos + 1);
    const int init = pos > 0 ? static_cast<unsigned char>(document.StyleAt(pos - 1)) : 0;
    lexer->Lex(Sci_PositionU(pos), to - pos, init, &document);
    lexer->Fold(Sci_PositionU(pos), to - pos, init, &document);
    pos = to;
    if (document.failed()) break;
    if (pos < length && !restartable_style(static_cast<unsigned char>(document.StyleAt(pos - 1)))) continue;
    std::unique_ptr<Piece> piece = document.end_piece(pos);
    // Without memory for the results the thread ends here: the component colours
    // the rest itself.
    if (!piece) break;
    std::unique_lock<std::mutex> lock(shared->mutex);
    if (shared->text_in_place) release_text_before(text, piece_start, released);
    piece_start = pos;
    shared->held += piece->runs.size();
    shared->ready.push_back(std::move(piece));
    shared->changed.notify_all();
    shared->changed.wait(lock, [shared] { return shared->stop.load() || shared->held < ready_limit_bytes; });
    if (pos < length) document.begin_piece(pos, document.LineFromPosition(pos));
  }
  std::unique_lock<std::mutex> lock(shared->mutex);
  shared->finished = true;
  shared->changed.notify_all();
  // The main thread may still be inserting the text.
  shared->changed.wait(lock, [shared] { return shared->text_in_place || shared->stop.load(); });
  g_free(text);
}

// The lexer object the component holds: the real lexer, and while a thread's results
// are there, their hand-over.
class AheadLexer final : public ILexer5 {
 public:
  AheadLexer(ILexer5 *real, gint id) : real_(real), id_(id) {}

  // Starts the thread on `text`, taking it over; false when there is no second lexer.
  bool start(GtkScintilla *scintilla, gchar *text, gsize length) {
    stop();
    ILexer5 *second = gtk_scintilla_create_lexer(id_);
    if (!second) return false;
    for (const auto &property : properties_) second->PropertySet(property.first.c_str(), property.second.c_str());
    for (const auto &words : word_lists_) second->WordListSet(words.first, words.second.c_str());
    second_ = second;
    shared_ = std::make_unique<Shared>();
    taken_.clear();
    pos_shift_ = line_shift_ = 0;
    edited_until_ = -1;
    handed_over_last_ = false;
    consumed_line_ = consumed_pos_ = prestyled_ = 0;
    cut_at_ = Sci_Position(length) + 1;
    known_length_ = Sci_Position(length);
    tail_.clear();
    active_ = true;
    widget_ = scintilla;
    g_object_add_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer *>(&widget_));
    // At redraw priority, so that the slices also run in the pauses of a class-browser
    // update, which let only urgent sources through.
    slice_source_ = g_timeout_add_full(GDK_PRIORITY_REDRAW, kSliceIntervalMs, hand_over_tick, this, nullptr);
    thread_ = std::thread(colour_ahead, shared_.get(), second, text, Sci_Position(length),
                          int(gtk_scintilla_get_code_page(scintilla)), int(gtk_scintilla_get_tab_width(scintilla)));
    return true;
  }

  void text_in_place() {
    if (!shared_) return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->text_in_place = true;
    shared_->changed.notify_all();
  }

  // Stops and joins the thread and forgets its results.
  void stop() {
    active_ = false;
    if (slice_source_) g_source_remove(slice_source_);
    slice_source_ = 0;
    if (widget_) g_object_remove_weak_pointer(G_OBJECT(widget_), reinterpret_cast<gpointer *>(&widget_));
    widget_ = nullptr;
    if (thread_.joinable()) {
      {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->stop = true;
        shared_->changed.notify_all();
      }
      thread_.join();
    }
    if (second_) second_->Release();
    second_ = nullptr;
    shared_.reset();
    taken_.clear();
    tail_.clear();
  }

  bool active() const { return active_; }

  // Whether the thread has ended and the component holds all the styles it made.
  bool styles_handed_over() {
    if (!active_) return false;
    take_ready(false);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->finished && shared_->ready.empty() && shared_->held == 0;
  }

  // An insertion or deletion of the component's text at `position` (`length` bytes,
  // `lines_added` lines). Near the results still to be handed over (or before them),
  // the results after it move with it and none is taken up before the edit's end;
  // farther on, where more results would be lost that way, the results from the edit
  // on are given up instead.
  void edited(Sci_Position position, Sci_Position length, Sci_Position lines_added, bool insertion,
              Sci_Position text_length) {
    if (!active_) return;
    known_length_ += insertion ? length : -length;
    const Sci_Position frontier = consumed_pos_ + pos_shift_;
    const Sci_Position cut = cut_at_ + pos_shift_;
    if (position >= cut) return;  // among results already given up
    const Sci_Position delta = insertion ? length : -length;
    if (position >= frontier && position - frontier > text_length - position) {
      cut_at_ = position - pos_shift_;
      return;
    }
    if (edited_until_ > position) edited_until_ = std::max(position, edited_until_ + delta);
    edited_until_ = std::max(edited_until_, insertion ? position + length : position);
    pos_shift_ += delta;
    line_shift_ += lines_added;
    handed_over_last_ = false;
    // A deletion reaching over where the results were given up brings that to its start.
    if (!insertion && cut < position + length) cut_at_ = position - pos_shift_;
  }

  int Version() const override { return real_->Version(); }
  void Release() override {
    stop();
    real_->Release();
    delete this;
  }
  const char *PropertyNames() override { return real_->PropertyNames(); }
  int PropertyType(const char *name) override { return real_->PropertyType(name); }
  const char *DescribeProperty(const char *name) override { return real_->DescribeProperty(name); }
  Sci_Position PropertySet(const char *key, const char *val) override {
    const Sci_Position restart = real_->PropertySet(key, val);
    properties_.emplace_back(key, val);
    if (restart >= 0) stop();
    return restart;
  }
  const char *DescribeWordListSets() override { return real_->DescribeWordListSets(); }
  Sci_Position WordListSet(int n, const char *wl) override {
    const Sci_Position restart = real_->WordListSet(n, wl);
    word_lists_.emplace_back(n, wl ? wl : "");
    if (restart >= 0) stop();
    return restart;
  }
  void Lex(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle, IDocument *doc) override {
    if (!active_) {
      real_->Lex(startPos, lengthDoc, initStyle, doc);
      return;
    }
    doc_ = doc;
    if (!text_as_known(doc)) {
      stop();
      real_->Lex(startPos, lengthDoc, initStyle, doc);
      return;
    }
    lex_handing_over(Sci_Position(startPos), Sci_Position(startPos) + lengthDoc, initStyle, doc);
  }
  void Fold(Sci_PositionU startPos, Sci_Position lengthDoc, int initStyle, IDocument *doc) override {
    // The ranges lexed here were folded here too.
    if (!folded_in_lex_) real_->Fold(startPos, lengthDoc, initStyle, doc);
    folded_in_lex_ = false;
  }
  void *PrivateCall(int operation, void *pointer) override {
    if (operation == kWrapperQuery) return this;
    return real_->PrivateCall(operation, pointer);
  }
  int LineEndTypesSupported() override { return real_->LineEndTypesSupported(); }
  int AllocateSubStyles(int base, int n) override { return real_->AllocateSubStyles(base, n); }
  int SubStylesStart(int base) override { return real_->SubStylesStart(base); }
  int SubStylesLength(int base) override { return real_->SubStylesLength(base); }
  int StyleFromSubStyle(int sub) override { return real_->StyleFromSubStyle(sub); }
  int PrimaryStyleFromStyle(int style) override { return real_->PrimaryStyleFromStyle(style); }
  void FreeSubStyles() override { real_->FreeSubStyles(); }
  void SetIdentifiers(int style, const char *identifiers) override { real_->SetIdentifiers(style, identifiers); }
  int DistanceToSecondaryStyles() override { return real_->DistanceToSecondaryStyles(); }
  const char *GetSubStyleBases() override { return real_->GetSubStyleBases(); }
  int NamedStyles() override { return real_->NamedStyles(); }
  const char *NameOfStyle(int style) override { return real_->NameOfStyle(style); }
  const char *TagsOfStyle(int style) override { return real_->TagsOfStyle(style); }
  const char *DescriptionOfStyle(int style) override { return real_->DescriptionOfStyle(style); }
  const char *GetName() override { return real_->GetName(); }
  int GetIdentifier() override { return real_->GetIdentifier(); }
  const char *PropertyGet(const char *key) override { return real_->PropertyGet(key); }

 private:
  ~AheadLexer() = default;

  // Whether the text is as long as the edits heard of make it: a change not reported
  // (made while the component's change reports were off) ends the hand-over.
  bool text_as_known(IDocument *doc) const { return doc->Length() == known_length_; }

  // The real lexer on start..end, folded as well.
  void lex_real(Sci_Position start, Sci_Position end, IDocument *doc) {
    if (end <= start) return;
    handed_over_last_ = false;
    const int init = start > 0 ? static_cast<unsigned char>(doc->StyleAt(start - 1)) : 0;
    real_->Lex(Sci_PositionU(start), end - start, init, doc);
    real_->Fold(Sci_PositionU(start), end - start, init, doc);
  }

  void lex_handing_over(Sci_Position start, Sci_Position end, int initStyle, IDocument *doc) {
    folded_in_lex_ = true;
    Sci_Position line = doc->LineFromPosition(start);
    if (doc->LineStart(line) != start) {
      // Not at a line start (the component always starts there): lex plainly.
      real_->Lex(Sci_PositionU(start), end - start, initStyle, doc);
      real_->Fold(Sci_PositionU(start), end - start, initStyle, doc);
      return;
    }
    Sci_Position pos = start;
    Sci_Position stretch = 32;
    while (pos < end && active_) {
      if (results_fit(line, doc)) {
        const Sci_Position reached = copy_results(line, end, doc);
        if (reached > line) {
          line = reached;
          pos = doc->LineStart(line);
          stretch = 32;
          continue;
        }
      }
      if (!results_ahead(line, doc)) break;
      // The thread's results do not fit here yet (an edit before them): lex whole
      // lines, in ever longer stretches, until the lexer's state meets what the
      // component held there from the results handed over before, or the results
      // still to come.
      const Sci_Position to_line = line + stretch;
      const Sci_Position to = std::min(end, doc->LineStart(to_line));
      const Sci_Position frontier = consumed_line_ + line_shift_;
      const bool may_meet = to == doc->LineStart(to_line) && to_line < frontier &&
                            doc->LineStart(to_line - 2) > edited_until_;
      LineEnd before1, before2;
      if (may_meet) {
        before1 = component_line_end(to_line - 1, doc);
        before2 = component_line_end(to_line - 2, doc);
      }
      lex_real(pos, to, doc);
      pos = to;
      line = to_line;
      stretch *= 2;
      if (may_meet && restartable_style(before1.style) && before1 == component_line_end(to_line - 1, doc) &&
          before2 == component_line_end(to_line - 2, doc)) {
        // From here to the results still to come the component's colouring is still
        // that of the results it was handed.
        line = frontier;
        pos = doc->LineStart(line);
        doc->StartStyling(pos);
        stretch = 32;
        continue;
      }
      if (stretch > (1 << 16)) stop();  // they do not meet: the component colours alone
    }
    lex_real(pos, end, doc);
    // Coloured to the end, the component needs nothing more of the thread.
    if (end >= doc->Length())
      stop();
    else
      stop_when_used_up();
  }

  static LineEnd component_line_end(Sci_Position line, IDocument *doc) {
    const Sci_Position next = doc->LineStart(line + 1);
    return {doc->GetLevel(line), doc->GetLineState(line),
            static_cast<unsigned char>(next > 0 ? doc->StyleAt(next - 1) : 0)};
  }

  // One slice of the hand-over while the editor waits for events: for about a
  // millisecond, without waiting for the thread, the styles it has made go into the
  // component's style buffer ahead of where the component's colouring ends (which
  // stays where it is). The fold levels and line states follow when the component asks
  // for the colouring: changed outside a paint, each would make it redraw.
  // False once the thread has ended and every style it made has gone over.
  bool hand_over_slice() {
    if (!active_ || !widget_) return false;
    if (!doc_) return true;
    if (!text_as_known(doc_)) {
      stop();
      return false;
    }
    const gint64 until = g_get_monotonic_time() + kSliceMicroseconds;
    const Sci_Position end_styled = gtk_scintilla_get_end_styled(widget_);
    const Sci_Position length = doc_->Length();
    take_ready(false);
    if (!skip_what_the_component_coloured(end_styled)) return true;
    std::vector<char> styles;
    bool styled = false;
    while (g_get_monotonic_time() < until) {
      const Sci_Position from = std::max(prestyled_, consumed_pos_);
      Piece *piece = nullptr;
      for (auto &p : taken_)
        if (from >= p->start && from < p->end) piece = p.get();
      if (!piece || piece->runs.empty() || from < piece->copied_to || from >= cut_at_) break;
      const Sci_Position to = std::min({piece->end, from + kSliceBytes, cut_at_, length - pos_shift_});
      if (to <= from) break;
      piece->take_styles(from, to, styles);
      doc_->StartStyling(from + pos_shift_);
      doc_->SetStyles(Sci_Position(styles.size()), styles.data());
      styled = true;
      prestyled_ = to;
      if (to == piece->end) free_runs(*piece);
    }
    if (styled) doc_->StartStyling(end_styled);
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return !(shared_->finished && shared_->ready.empty() && shared_->held == 0);
  }

  // After an edit whose state never met the thread's, the component may have coloured
  // on by itself past the results handed over: no style may go in before where its
  // colouring ends, and the results there are of no more use. From the start of the
  // line its colouring ends in, the slices go on (the component colours that line
  // again from its start); a line inside the text edited since, where the results do
  // not map yet, waits until the component has coloured past it. False while the
  // slice must wait.
  bool skip_what_the_component_coloured(Sci_Position end_styled) {
    if (end_styled <= std::max(prestyled_, consumed_pos_) + pos_shift_) return true;
    const Sci_Position line = doc_->LineFromPosition(end_styled);
    const Sci_Position start = doc_->LineStart(line);
    if (start <= edited_until_) return false;
    if (start - pos_shift_ <= std::max(prestyled_, consumed_pos_)) return true;
    consumed_line_ = line - line_shift_;
    consumed_pos_ = start - pos_shift_;
    prestyled_ = consumed_pos_;
    handed_over_last_ = false;
    let_go_up_to(consumed_line_);
    return true;
  }

  static gboolean hand_over_tick(gpointer self) {
    AheadLexer *lexer = static_cast<AheadLexer *>(self);
    if (lexer->hand_over_slice()) return G_SOURCE_CONTINUE;
    lexer->slice_source_ = 0;
    return G_SOURCE_REMOVE;
  }

  // Ends the hand-over once the thread has ended and nothing it made is left to use.
  void stop_when_used_up() {
    if (!active_) return;
    take_ready(false);
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      if (!shared_->finished || !shared_->ready.empty()) return;
    }
    if (taken_.empty() || consumed_pos_ >= std::min(cut_at_, taken_.back()->end)) stop();
  }

  // Takes the pieces the thread has made ready; with `wait`, waits until one more is
  // there or the thread has ended. False when nothing more will come.
  bool take_ready(bool wait) {
    std::unique_lock<std::mutex> lock(shared_->mutex);
    if (wait)
      shared_->changed.wait(lock, [this] { return !shared_->ready.empty() || shared_->finished; });
    if (shared_->ready.empty()) return !shared_->finished;
    while (!shared_->ready.empty()) {
      taken_.push_back(std::move(shared_->ready.front()));
      shared_->ready.pop_front();
    }
    shared_->changed.notify_all();
    return true;
  }

  // The piece holding line `orig` of the loaded text, waiting for the thread to get
  // there; NULL when it never will.
  Piece *piece_of(Sci_Position orig) {
    for (;;) {
      if (Piece *piece = taken_piece_of(orig)) return piece;
      if (!taken_.empty() && orig < taken_.front()->first_line) return nullptr;
      // The styles before that line are never needed again; the thread may be waiting
      // for them to go.
      for (auto &piece : taken_)
        if (piece->last_line() <= orig) free_runs(*piece);
      if (!take_ready(true)) return nullptr;
    }
  }

  // The piece already taken from the thread that holds line `orig`; NULL if none.
  Piece *taken_piece_of(Sci_Position orig) const {
    for (const auto &piece : taken_)
      if (orig >= piece->first_line && orig < piece->last_line()) return piece.get();
    return nullptr;
  }

  // The thread's line end of line `orig`, from the pieces or the lines kept of the
  // last piece let go.
  bool thread_line_end(Sci_Position orig, LineEnd *out) {
    for (const auto &kept : tail_)
      if (kept.first == orig) {
        *out = kept.second;
        return true;
      }
    Piece *piece = piece_of(orig);
    if (!piece) return false;
    *out = piece->line_end(orig);
    return true;
  }

  // The first line of the component's text without usable results.
  Sci_Position cut_line(IDocument *doc) const {
    const Sci_Position at = cut_at_ + pos_shift_;
    return at >= doc->Length() + 1 ? doc->LineFromPosition(doc->Length()) + 1 : doc->LineFromPosition(at);
  }

  // Whether there may be results at or after line `line` of the component's text.
  bool results_ahead(Sci_Position line, IDocument *doc) {
    if (line >= cut_line(doc)) return false;
    const Sci_Position orig = line - line_shift_;
    if (!taken_.empty() && orig < taken_.back()->last_line()) return true;
    return take_ready(false) || (!taken_.empty() && orig < taken_.back()->last_line());
  }

  // Whether the thread's results can be taken up from line `line` of the component's
  // text: the two lines before lie after every edit and end in the same lexer state
  // there as in the thread's results.
  bool results_fit(Sci_Position line, IDocument *doc) {
    const Sci_Position orig = line - line_shift_;
    if (orig < consumed_line_ || line >= cut_line(doc)) return false;
    // Right after the results last handed over, with no edit since, they go on as
    // the thread made them.
    if (orig == consumed_line_ && handed_over_last_) return piece_of(orig) != nullptr;
    for (Sci_Position back = 1; back <= 2; ++back) {
      const Sci_Position before = line - back;
      if (before < 0) {
        if (edited_until_ >= 0) return false;
        continue;
      }
      if (doc->LineStart(before) <= edited_until_) return false;
      LineEnd theirs;
      if (!thread_line_end(orig - back, &theirs)) return false;
      const LineEnd ours = component_line_end(before, doc);
      if (!(ours == theirs) || (back == 1 && !restartable_style(ours.style))) return false;
    }
    return piece_of(orig) != nullptr;
  }

  // Copies the thread's results from line `line` of the component's text on, to the
  // line holding `end` inclusive or as far as there are results. Returns the line
  // reached.
  Sci_Position copy_results(Sci_Position line, Sci_Position end, IDocument *doc) {
    const Sci_Position total_lines = doc->LineFromPosition(doc->Length()) + 1;
    const Sci_Position last = std::min({total_lines, cut_line(doc),
                                        doc->LineFromPosition(std::max(end - 1, Sci_Position(0))) + 1});
    std::vector<char> styles;
    int level_reached = -1;  // the level left for the line after a piece copied to its end
    while (line < last) {
      const Sci_Position orig = line - line_shift_;
      Piece *piece = piece_of(orig);
      if (!piece) break;
      const Sci_Position upto = std::min(piece->last_line(), last - line_shift_);
      const Sci_Position from_pos = doc->LineStart(line);
      const Sci_Position to_pos = doc->LineStart(upto + line_shift_);
      // The styles before prestyled_ the component holds already.
      const Sci_Position styles_from = std::max(from_pos - pos_shift_, prestyled_);
      const Sci_Position to_orig = to_pos - pos_shift_;
      if (styles_from < to_orig) {
        if (styles_from < piece->copied_to || piece->runs.empty()) break;
        piece->take_styles(styles_from, to_orig, styles);
        doc->StartStyling(styles_from + pos_shift_);
        doc->SetStyles(Sci_Position(styles.size()), styles.data());
      }
      doc->StartStyling(to_pos);
      for (Sci_Position o = orig; o < upto; ++o) {
        const LineEnd value = piece->line_end(o);
        doc->SetLineState(o + line_shift_, value.state);
        doc->SetLevel(o + line_shift_, value.level);
      }
      lines_handed_over += guint64(upto - orig);
      consumed_line_ = upto;
      consumed_pos_ = to_pos - pos_shift_;
      prestyled_ = std::max(prestyled_, consumed_pos_);
      handed_over_last_ = true;
      line = upto + line_shift_;
      level_reached = -1;
      if (upto == piece->last_line()) {
        level_reached = piece->next_level;
        let_go_up_to(upto);
      }
    }
    // The component's next restart there reads the level of the line reached: the
    // next piece's, or when that is not there (the thread may have ended without it),
    // the one the lexer left after the last piece.
    const Piece *next = line < total_lines && line > 0 ? taken_piece_of(line - line_shift_) : nullptr;
    if (next)
      doc->SetLevel(line, next->line_end(line - line_shift_).level);
    else if (level_reached >= 0 && line < total_lines)
      doc->SetLevel(line, level_reached);
    return line;
  }

  // Frees the pieces wholly before line `orig`, keeping their last two line ends for
  // the check of where results are taken up again.
  void let_go_up_to(Sci_Position orig) {
    while (!taken_.empty() && taken_.front()->last_line() <= orig) {
      Piece &piece = *taken_.front();
      tail_.clear();
      for (Sci_Position o = std::max(piece.first_line, piece.last_line() - 2); o < piece.last_line(); ++o)
        tail_.emplace_back(o, piece.line_end(o));
      free_runs(piece);
      taken_.pop_front();
    }
  }

  // Lets go of a piece's styles once the component holds them.
  void free_runs(Piece &piece) {
    if (piece.runs.empty()) return;
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->held -= piece.runs.size();
    piece.runs.reset();
    shared_->changed.notify_all();
  }

  ILexer5 *real_;
  gint id_;
  std::vector<std::pair<std::string, std::string>> properties_;
  std::vector<std::pair<int, std::string>> word_lists_;
  ILexer5 *second_ = nullptr;
  std::unique_ptr<Shared> shared_;
  std::thread thread_;
  bool active_ = false;
  bool folded_in_lex_ = false;
  // The component's colouring ends where the results were last handed over, and
  // nothing has been edited or coloured otherwise since.
  bool handed_over_last_ = false;
  IDocument *doc_ = nullptr;        // the component's document, as the lexer is handed it
  GtkScintilla *widget_ = nullptr;  // the widget showing it (a weak pointer)
  guint slice_source_ = 0;
  std::deque<std::unique_ptr<Piece>> taken_;
  std::vector<std::pair<Sci_Position, LineEnd>> tail_;
  Sci_Position consumed_line_ = 0;  // the results before this line are used up
  Sci_Position consumed_pos_ = 0;   // and that line's start, both of the loaded text
  // The results from this position of the loaded text on are given up (an edit there).
  Sci_Position cut_at_ = 0;
  // The component's style buffer holds the thread's styles up to here (a position of
  // the loaded text), ahead of its colouring.
  Sci_Position prestyled_ = 0;
  Sci_Position known_length_ = 0;  // of the text, after the edits heard of
  Sci_Position pos_shift_ = 0, line_shift_ = 0;
  Sci_Position edited_until_ = -1;
};

// The widget's wrapping lexer, or NULL when it has another lexer (the lexer library's
// lexers answer an operation they do not know with NULL).
AheadLexer *ahead_lexer_of(GtkScintilla *scintilla) {
  return static_cast<AheadLexer *>(gtk_scintilla_private_lexer_call(scintilla, kWrapperQuery, nullptr));
}

void text_modified(GtkScintilla *scintilla, gint position, gint type, const gchar *, gint length,
                   gint lines_added, gint, gint, gint, gpointer) {
  if (!(type & (kModInsertText | kModDeleteText))) return;
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  if (lexer)
    lexer->edited(position, length, lines_added, (type & kModInsertText) != 0, gtk_scintilla_get_length(scintilla));
}

}  // namespace

void background_lexing_set_lexer(GtkScintilla *scintilla, gint lexer) {
  ILexer5 *real = gtk_scintilla_create_lexer(lexer);
  gtk_scintilla_set_lexer_object(scintilla, real ? new AheadLexer(real, lexer) : nullptr);
  if (!g_object_get_data(G_OBJECT(scintilla), "quillon-background-lexing")) {
    g_object_set_data(G_OBJECT(scintilla), "quillon-background-lexing", GINT_TO_POINTER(1));
    g_signal_connect(scintilla, "modified", G_CALLBACK(text_modified), nullptr);
  }
}

gboolean background_lexing_start(GtkScintilla *scintilla, gchar *text, gsize length) {
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  if (!lexer || length < threshold_bytes || length > gsize(G_MAXINT)) return FALSE;
  return lexer->start(scintilla, text, length);
}

void background_lexing_text_in_place(GtkScintilla *scintilla) {
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  if (lexer) lexer->text_in_place();
}

void background_lexing_stop(GtkScintilla *scintilla) {
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  if (lexer) lexer->stop();
}

gboolean background_lexing_active(GtkScintilla *scintilla) {
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  return lexer && lexer->active();
}

gboolean background_lexing_styles_handed_over(GtkScintilla *scintilla) {
  AheadLexer *lexer = ahead_lexer_of(scintilla);
  return lexer && lexer->styles_handed_over();
}

void background_lexing_set_threshold(gsize bytes) { threshold_bytes = bytes; }
void background_lexing_set_ready_limit(gsize bytes) { ready_limit_bytes = bytes; }
guint64 background_lexing_lines_handed_over(void) { return lines_handed_over; }
void background_lexing_set_block_size(gsize bytes) { result_block_bytes = std::max<gsize>(bytes, 1); }
guint background_lexing_blocks_mapped(void) { return result_blocks_mapped.load(); }
void background_lexing_set_block_limit(guint blocks) { result_blocks_limit = blocks; }
void background_lexing_set_piece_size(gsize bytes) { piece_bytes = Sci_Position(std::max<gsize>(bytes, 1)); }
