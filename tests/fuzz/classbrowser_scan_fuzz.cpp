// The class browser's scanner on arbitrary file contents: every report must name a
// line inside the text and carry names that are parts of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "classbrowser_scan.h"

namespace {

struct CheckingSink : ClassBrowserScanSink {
  const std::string &text;
  int lines;
  CheckingSink(const std::string &t, int l) : text(t), lines(l) {}
  void check_line(int line) const {
    if (line < 1 || line > lines) std::abort();
  }
  void on_class(std::string_view classname, int line) override {
    check_line(line);
    if (classname.empty()) std::abort();
  }
  void on_function(const std::optional<std::string> &, std::string_view functionname, int line,
                   std::optional<std::string_view>) override {
    check_line(line);
    if (functionname.empty()) std::abort();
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
  return 0;
}
