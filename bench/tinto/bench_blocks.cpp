// Times each operation of the registry alone on a generated 4000 x 3000 picture
// (median of several runs, each on a fresh copy), or writes that picture.
//   tinto_bench_blocks --generate FILE      write the test picture as PNG
//   tinto_bench_blocks [--runs N] [NAME...] time the named operations (all by default)
#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_picture.h"
#include "operations.h"

namespace {

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
  int runs = 3;
  std::vector<std::string> names;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "--generate") == 0 && i + 1 < argc) {
      GdkPixbuf *pb = generate();
      GError *err = nullptr;
      bool ok = gdk_pixbuf_save(pb, argv[i + 1], "png", &err, nullptr);
      if (!ok) std::fprintf(stderr, "tinto_bench_blocks: %s\n", err->message);
      g_object_unref(pb);
      return ok ? 0 : 1;
    }
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::max(1, std::atoi(argv[++i]));
      continue;
    }
    names.push_back(argv[i]);
  }
  std::vector<const Operation *> ops;
  if (names.empty()) {
    ops = operation_list();
  } else {
    for (const std::string &n : names) {
      const Operation *op = operation_find(n.c_str());
      if (!op) {
        std::fprintf(stderr, "tinto_bench_blocks: unknown operation: %s\n", n.c_str());
        return 2;
      }
      ops.push_back(op);
    }
  }
  GdkPixbuf *original = generate();
  // Operations that print (character art) write to /dev/null while they are timed.
  int quiet = open("/dev/null", O_WRONLY);
  int table_out = dup(STDOUT_FILENO);
  std::printf("%-28s %12s   (%d x %d, median of %d)\n", "operation", "ms", kWidth, kHeight, runs);
  for (const Operation *op : ops) {
    std::vector<double> times;
    for (int r = 0; r < runs; r++) {
      GdkPixbuf *work = gdk_pixbuf_copy(original);
      OperationContext ctx;
      std::fflush(stdout);
      dup2(quiet, STDOUT_FILENO);
      auto start = std::chrono::steady_clock::now();
      GdkPixbuf *result = op->apply(work, &ctx);
      auto end = std::chrono::steady_clock::now();
      std::fflush(stdout);
      dup2(table_out, STDOUT_FILENO);
      if (result && result != work) g_object_unref(result);
      g_object_unref(work);
      times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::printf("%-28s %12.1f\n", op->name, median(times));
    std::fflush(stdout);
  }
  g_object_unref(original);
  close(quiet);
  close(table_out);
  return 0;
}
