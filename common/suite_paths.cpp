// Installed and build-tree folders of the running program (see suite_paths.h).
#include "suite_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

namespace {

const char kBuildMarker[] = "SuiteBuildTree";

bool is_regular(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string parent_of(const std::string &dir) {
  const std::string::size_type slash = dir.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : dir.substr(0, slash);
}

// The install prefix: the folder the executable's bin/ folder is in, as a plain path.
std::string install_prefix() {
  static const std::string prefix = [] {
    const std::string exe = suite_executable_dir();
    if (exe.empty()) return std::string();
    char resolved[PATH_MAX];
    const std::string joined = exe + "/" SUITE_BIN_TO_PREFIX;
    return std::string(realpath(joined.c_str(), resolved) ? resolved : joined.c_str());
  }();
  return prefix;
}

std::string prefix_path(const char *relative) {
  const std::string prefix = install_prefix();
  if (prefix.empty()) return "";
  return (prefix == "/" ? "" : prefix) + "/" + relative;
}

// A build-tree marker counts only where no other user could have put it or the tree
// around it: the marker and its folder belong to the running user or the superuser,
// and neither may be written by everyone. A program installed in /tmp/prefix would
// otherwise take a /tmp/SuiteBuildTree of anyone for its build tree, and run plug-ins
// and load modules from folders beside it.
bool owned_safely(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & S_IWOTH) == 0;
}

bool is_build_root(const std::string &dir) {
  const std::string marker = dir + "/" + kBuildMarker;
  return is_regular(marker) && owned_safely(marker) && owned_safely(dir);
}

}  // namespace

std::string suite_executable_dir() {
  static const std::string dir = [] {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return std::string();
    return parent_of(std::string(buffer, static_cast<size_t>(length)));
  }();
  return dir;
}

std::string suite_installed_bindir() { return prefix_path(SUITE_REL_BINDIR); }
std::string suite_installed_datadir() { return prefix_path(SUITE_REL_DATADIR); }
std::string suite_installed_libdir() { return prefix_path(SUITE_REL_LIBDIR); }
std::string suite_installed_localedir() { return prefix_path(SUITE_REL_LOCALEDIR); }

// The programs sit one folder below the top of the build tree (quillon/quillon) and
// the test programs two (tests/quillon/...): the marker is looked for in those two
// folders only, so an installed program never wanders further up.
std::string suite_build_root_for(const std::string &executable_dir) {
  std::string dir = executable_dir;
  for (int level = 0; level < 2 && !dir.empty() && dir != "/"; ++level) {
    dir = parent_of(dir);
    if (!dir.empty() && is_build_root(dir)) return dir;
  }
  return "";
}

std::string suite_build_root() {
  static const std::string root = suite_build_root_for(suite_executable_dir());
  return root;
}

std::string suite_source_root() {
  static const std::string root = [] {
    const std::string build = suite_build_root();
    if (build.empty()) return std::string();
    std::ifstream marker(build + "/" + kBuildMarker);
    std::string line;
    std::getline(marker, line);
    return line;
  }();
  return root;
}

std::string suite_locale_dir() {
  const std::string build = suite_build_root();
  return build.empty() ? suite_installed_localedir() : build + "/locale";
}
