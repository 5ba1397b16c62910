#pragma once
// A disk that is full after a number of bytes, for root as for anyone: the
// one real write failure a test can make anywhere. The window's set-up (and
// FailWritesPastTheFileSizeLimit in a core test) makes writes past the limit
// fail with "ファイルが大きすぎます"; without it the signal would end the test
// as it would end the program.

#ifndef _WIN32
#include <sys/resource.h>

namespace tonarik::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    const rlimit limit{bytes, m_old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit m_old{};
};

}  // namespace tonarik::testing
#endif
