#pragma once

#include <cstddef>

#include "platform/IoStatus.h"

namespace buzz {

// A file read once from its start to its end. Closed when destroyed.
class SequentialFile {
 public:
  virtual ~SequentialFile() = default;

  // Reads the next bytes into buf: n of them unless the file ends first, so
  // got < n means the end has been reached. On failure got means nothing.
  virtual IoStatus read(char* buf, std::size_t n, std::size_t& got) = 0;
};

}  // namespace buzz
