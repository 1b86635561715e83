// A scoped limit on the size of the files this process writes, to make writes
// fail on purpose: a write past the limit fails with EFBIG (SIGXFSZ is ignored
// meanwhile) for any user, root included, where folder permissions would not
// stop root.
#ifndef QUILLON_TESTS_FILE_SIZE_LIMIT_H
#define QUILLON_TESTS_FILE_SIZE_LIMIT_H

#include <sys/resource.h>

#include <csignal>

namespace editor_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    have_old_limit_ = getrlimit(RLIMIT_FSIZE, &old_limit_) == 0;
    struct rlimit limit = old_limit_;
    limit.rlim_cur = bytes;
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    in_force_ = have_old_limit_ && setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (have_old_limit_) setrlimit(RLIMIT_FSIZE, &old_limit_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit &) = delete;
  FileSizeLimit &operator=(const FileSizeLimit &) = delete;

  // False when the limit could not be set: the test cannot make its write fail.
  bool in_force() const { return in_force_; }

 private:
  struct rlimit old_limit_ {};
  bool have_old_limit_ = false;
  bool in_force_ = false;
  void (*old_handler_)(int) = nullptr;
};

}  // namespace editor_test

#endif
