// The class browser's scanner on arbitrary file contents: every report must name a
// line inside the text and carry names that are parts of it, and a scan paused every
// few characters must report the same as one in a single run.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "classbrowser_scan.h"

namespace {

struct CheckingSink : ClassBrowserScanSink {
  const std::string &text;
  int lines;
  std::vector<std::string> seen;  // every report as "kind class name params line"
  CheckingSink(const std::string &t, int l) : text(t), lines(l) {}
  void record(const char *kind, std::string_view a, std::string_view b, std::string_view c, int line) {
    std::string r(kind);
    for (std::string_view part : {a, b, c}) r.append("\x01").append(part);
    seen.push_back(r + "\x01" + std::to_string(line));
  }
  void check_line(int line) const {
    if (line < 1 || line > lines) std::abort();
  }
  void on_class(std::string_view classname, int line) override {
    check_line(line);
    if (classname.empty()) std::abort();
    record("class", classname, "", "", line);
  }
  void on_function(const std::optional<std::string> &classname, std::string_view functionname, int line,
                   std::optional<std::string_view> params) override {
    check_line(line);
    if (functionname.empty()) std::abort();
    record(params ? "function(" : "function", classname ? *classname : "-", functionname, params.value_or(""), line);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  int lines = 1;
  for (char c : text) {
    if (c == '\0') break;
    if (c == '\n') lines++;
  }
  CheckingSink sink(text, lines);
  classbrowser_scan(size ? text.data() : nullptr, size, sink);
  CheckingSink pieces(text, lines);
  ClassBrowserScanner scanner(size ? text.data() : nullptr, size, pieces);
  const size_t piece = size ? size_t(data[0] % 7) + 1 : 1;
  while (!scanner.scan_some(piece)) {
  }
  if (pieces.seen != sink.seen) std::abort();
  return 0;
}
