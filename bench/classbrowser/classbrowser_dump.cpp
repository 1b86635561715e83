// classbrowser-dump DIR: runs the class browser's scanner and record bookkeeping over
// every PHP file below DIR and prints the resulting records, one per line:
//   kind <TAB> class <TAB> function <TAB> parameters <TAB> file <TAB> line
// kind is "class", "method" or "function"; backslash, tab, line feed and carriage return
// inside a field are written as \\, \t, \n and \r. Classes come first in list order,
// then functions; files are parsed in byte-wise order of their paths. Symbolic links to
// directories are not followed.
#include <cstdio>
#include <string>

#include "classbrowser_scan.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  std::string out = classbrowser_dump_directory(argv[1]);
  fwrite(out.data(), 1, out.size(), stdout);
  return fflush(stdout) == 0 ? 0 : 1;
}
