// Look-up of dictbridge's run-time files: an environment override, the platform's
// fixed path, the prefix dictbridge is installed in, then the build tree when it
// runs from there.
#include "dictbridge_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "suite_paths.h"

#ifndef IMHELPERS_PLATFORM_CSCONV
#define IMHELPERS_PLATFORM_CSCONV "/usr/lib/im/csconv/csconv.so"
#endif
#ifndef IMHELPERS_PLATFORM_WORDENTRY_DIR
#define IMHELPERS_PLATFORM_WORDENTRY_DIR "/usr/lib64/im/locale/ja/renga/xaux/"
#endif

namespace {

bool is_file(const std::string &path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool has_wordentry(const std::string &dir) {
  const std::string program = dir + "/wordentry";
  return !dir.empty() && is_file(program) && access(program.c_str(), X_OK) == 0;
}

// The build tree's folder of the helpers ("" when not running from the build tree).
std::string build_folder() {
  const std::string build = suite_build_root();
  return build.empty() ? build : build + "/imhelpers";
}

}  // namespace

std::string dictbridge_csconv_path() {
  const char *env = std::getenv("DICTBRIDGE_CSCONV");
  if (env && *env)
    return env;
  const std::string build = build_folder();
  const std::vector<std::string> candidates = {
      IMHELPERS_PLATFORM_CSCONV, suite_installed_libdir() + "/" IMHELPERS_CSCONV_SUBDIR "/csconv.so",
      build.empty() ? build : build + "/csconv.so"};
  for (const std::string &candidate : candidates)
    if (is_file(candidate))
      return candidate;
  return IMHELPERS_PLATFORM_CSCONV;
}

std::string dictbridge_wordentry_dir() {
  const char *env = std::getenv("DICTBRIDGE_WORDENTRY_DIR");
  if (env && *env)
    return env;
  for (const std::string &candidate :
       {std::string(IMHELPERS_PLATFORM_WORDENTRY_DIR), suite_installed_bindir(), build_folder()})
    if (has_wordentry(candidate))
      return candidate;
  return IMHELPERS_PLATFORM_WORDENTRY_DIR;
}
