// Look-up of dictbridge's run-time files: an environment override, the platform's
// fixed path, this build's install location, then the build tree.
#include "dictbridge_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#ifndef IMHELPERS_PLATFORM_CSCONV
#define IMHELPERS_PLATFORM_CSCONV "/usr/lib/im/csconv/csconv.so"
#endif
#ifndef IMHELPERS_INSTALLED_CSCONV
#define IMHELPERS_INSTALLED_CSCONV ""
#endif
#ifndef IMHELPERS_BUILD_CSCONV
#define IMHELPERS_BUILD_CSCONV ""
#endif
#ifndef IMHELPERS_PLATFORM_WORDENTRY_DIR
#define IMHELPERS_PLATFORM_WORDENTRY_DIR "/usr/lib64/im/locale/ja/renga/xaux/"
#endif
#ifndef IMHELPERS_INSTALLED_WORDENTRY_DIR
#define IMHELPERS_INSTALLED_WORDENTRY_DIR ""
#endif
#ifndef IMHELPERS_BUILD_WORDENTRY_DIR
#define IMHELPERS_BUILD_WORDENTRY_DIR ""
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

}  // namespace

std::string dictbridge_csconv_path() {
  const char *env = std::getenv("DICTBRIDGE_CSCONV");
  if (env && *env)
    return env;
  for (const char *candidate :
       {IMHELPERS_PLATFORM_CSCONV, IMHELPERS_INSTALLED_CSCONV, IMHELPERS_BUILD_CSCONV})
    if (is_file(candidate))
      return candidate;
  return IMHELPERS_PLATFORM_CSCONV;
}

std::string dictbridge_wordentry_dir() {
  const char *env = std::getenv("DICTBRIDGE_WORDENTRY_DIR");
  if (env && *env)
    return env;
  for (const char *candidate : {IMHELPERS_PLATFORM_WORDENTRY_DIR, IMHELPERS_INSTALLED_WORDENTRY_DIR,
                                IMHELPERS_BUILD_WORDENTRY_DIR})
    if (has_wordentry(candidate))
      return candidate;
  return IMHELPERS_PLATFORM_WORDENTRY_DIR;
}
