#pragma once

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/SequentialFile.h"

namespace buzz {

// Bytes held in memory, read as a file (a log replayed from a buffer). The
// bytes are not copied and must outlive the file. Reading never fails.
class MemoryFile : public SequentialFile {
 public:
  explicit MemoryFile(std::string_view bytes) : rest_(bytes) {}

  IoStatus read(char* buf, std::size_t n, std::size_t& got) override {
    got = std::min(n, rest_.size());
    if (got > 0) std::memcpy(buf, rest_.data(), got);
    rest_.remove_prefix(got);
    return {};
  }

 private:
  std::string_view rest_;
};

}  // namespace buzz
