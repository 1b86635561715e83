// The batch mode's command-line parser on arbitrary argument lists, and the area
// parser on arbitrary texts: an accepted area has a width and height above 0.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "batch.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // --version prints; keep the fuzzer's output readable.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  ImageArea area;
  const std::string area_text = in.text();
  if (batch_parse_area(area_text.c_str(), &area) && (area.width <= 0 || area.height <= 0)) std::abort();

  std::vector<std::string> args = {"tinto"};
  while (in.remaining() && args.size() < 12) {
    std::string a = in.text();
    // The help options print and end the process by design.
    if (a.rfind("--help", 0) == 0 || (a.size() > 1 && a[0] == '-' && a[1] != '-' &&
                                       a.find_first_of("h?") != std::string::npos))
      continue;
    args.push_back(a);
  }
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char **p = argv.data();
  BatchOptions options;
  const int status = batch_parse_options(&argc, &p, &options, nullptr);
  if (status != -1 && status != 0 && status != 2) std::abort();
  if (status == -1 && options.has_area && (options.area.width <= 0 || options.area.height <= 0)) std::abort();
  return 0;
}
