#pragma once

#include <cstddef>
#include <cstdint>

namespace buzz {

// A serial line as the link sees it: bytes out, bytes in, and whether the device
// is still there. Implementations block only inside read(), and only up to the
// time they are given.
class BytePort {
 public:
  virtual ~BytePort() = default;

  // Writes n bytes in one go; true when all of them were accepted.
  virtual bool write(const std::uint8_t* data, std::size_t n) = 0;

  // Reads up to n bytes into buf. Returns once n bytes came or waitMs
  // milliseconds passed, with the number of bytes stored (0..n). A port that
  // is lost returns 0 at once.
  virtual std::size_t read(std::uint8_t* buf, std::size_t n, std::uint32_t waitMs) = 0;

  // Bytes waiting to be read now, without blocking. Also clears a line-error
  // state, so reads work again afterwards. 0 on a lost port.
  virtual std::size_t pending() = 0;

  // True once the device is gone (unplugged, node removed, I/O errors). A lost
  // port never comes back; the owner closes it and opens the name afresh.
  virtual bool lost() const = 0;
};

}  // namespace buzz
