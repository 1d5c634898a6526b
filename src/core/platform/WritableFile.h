#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/IoStatus.h"

namespace buzz {

// An open file that is written at its end. Destroying it closes it without
// reporting; call close() to learn whether the close failed.
class WritableFile {
 public:
  virtual ~WritableFile() = default;

  // Size in bytes.
  virtual IoStatus size(std::uint64_t& out) = 0;
  // Reads up to n bytes at offset into buf; got < n past the end. Only for
  // files opened for appending (FileSystem::openAppendable).
  virtual IoStatus readAt(std::uint64_t offset, char* buf, std::size_t n, std::size_t& got) = 0;
  // Writes all of bytes at the end. On failure some of them may be written.
  virtual IoStatus append(std::string_view bytes) = 0;
  // Cuts the file to size bytes.
  virtual IoStatus truncate(std::uint64_t size) = 0;
  // Returns once everything written is on stable storage.
  virtual IoStatus sync() = 0;
  // Closes now, reporting a failure (a late write error on some file
  // systems). No other call may follow, whatever the result.
  virtual IoStatus close() = 0;
};

}  // namespace buzz
