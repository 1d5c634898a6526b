#pragma once

#include <sys/resource.h>

namespace buzz::bench {

// Raises this process's soft limit of open files to its hard limit (benches
// that hold thousands of sockets); returns the limit now in force, 0 when it
// cannot be read.
inline long raiseOpenFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) getrlimit(RLIMIT_NOFILE, &limit);
  }
  return static_cast<long>(limit.rlim_cur);
}

}  // namespace buzz::bench
