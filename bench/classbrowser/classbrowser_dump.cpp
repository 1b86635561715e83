// classbrowser-dump DIR: runs the class browser's scanner and record bookkeeping over
// every PHP file below DIR and prints the resulting records, one per line:
//   kind <TAB> class <TAB> function <TAB> parameters <TAB> file <TAB> line
// kind is "class", "method" or "function"; backslash, tab, line feed and carriage return
// inside a field are written as \\, \t, \n and \r. Classes come first in list order,
// then functions; files are parsed in byte-wise order of their paths. Symbolic links to
// directories are not followed.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "classbrowser_scan.h"

namespace {

void collect(const std::string &dir, const PhpExtensions &extensions, std::vector<std::string> &out) {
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
  for (const auto &sub : subdirs) collect(sub, extensions, out);
}

void put_field(std::string &line, const std::string &field) {
  size_t start = 0;
  for (size_t k = 0; k < field.size(); ++k) {
    const char *escaped = nullptr;
    switch (field[k]) {
      case '\\': escaped = "\\\\"; break;
      case '\t': escaped = "\\t"; break;
      case '\n': escaped = "\\n"; break;
      case '\r': escaped = "\\r"; break;
      default: continue;
    }
    line.append(field, start, k - start).append(escaped);
    start = k + 1;
  }
  line.append(field, start, std::string::npos);
}

void put_record(std::string &out, const char *kind, const std::string &classname, const std::string &function,
                const std::string &params, const std::string &file, int line) {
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

}  // namespace

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  PhpExtensions extensions;
  std::vector<std::string> files;
  collect(argv[1], extensions, files);
  std::sort(files.begin(), files.end());

  // One update's worth of bookkeeping: identity and line refresh through the lists.
  ClassBrowserLists lists;
  ClassBrowserView no_view;
  lists.mark_all_for_removal();
  for (const auto &file : files) lists.parse_file(file, no_view);
  lists.remove_dead_wood(no_view);

  std::string out;
  out.reserve(1 << 20);
  for (const auto &c : lists.classlist())
    put_record(out, "class", c->classname, "", "", c->filename, c->line_number);
  for (const auto &f : lists.functionlist())
    put_record(out, f->classname ? "method" : "function", f->classname.value_or(""), f->functionname,
               f->paramlist.value_or(""), f->filename, f->line_number);
  fwrite(out.data(), 1, out.size(), stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}
