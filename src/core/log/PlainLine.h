#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "log/LogLine.h"
#include "log/ScoreLogFormat.h"

namespace buzz {

// The replay's cut of a line as the console writes it, straight from the
// bytes read: LogLine::cut gives the same fields for every line this takes,
// and takes the rest. Inline, so that a long log's fields stay in registers.
namespace plain_line {

// The names and numbers are read eight bytes at a time: their ends vary
// from line to line, and a loop per byte mispredicts its exit on nearly
// every field.
constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = 0x8080808080808080;

// Eight bytes at p, the first in the lowest byte.
inline std::uint64_t wordAt(const char* p) {
  std::uint64_t w = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&w, p, sizeof w);
  } else {
    for (int i = 0; i < 8; ++i) w |= std::uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
  }
  return w;
}

// Bytes of w before its first byte c, 8 when there is none. The zero-byte
// test is exact up to the first zero byte (a borrow marks bytes after it
// only), and the first is all this needs.
inline int bytesBefore(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kEachByte * static_cast<unsigned char>(c));
  const std::uint64_t hits = (x - kEachByte) & ~x & kHighBits;
  return std::countr_zero(hits) / 8;  // 64 / 8 when there is none
}

// A number as the console writes it, which every scan rule reads alike: at
// most a '-', then one to seven digits, then a byte that is no digit. Reads
// the eight bytes after the '-', or from p without one. Leaves p after the
// digits; false on anything else.
inline bool number(const char*& p, std::int32_t& out) {
  const bool negative = *p == '-';
  const char* const q = p + negative;
  // Digits become 0..9; any other byte gets its high bit set, with no carry
  // into the next byte.
  const std::uint64_t values = wordAt(q) ^ (kEachByte * '0');
  const std::uint64_t notDigit = (((values & ~kHighBits) + kEachByte * 0x76) | values) & kHighBits;
  const int digits = std::countr_zero(notDigit) / 8;         // 8 when all are digits
  if (static_cast<unsigned>(digits - 1) >= 7) return false;  // none, or eight and more
  // The digits moved to the top with zeros before them, added up in pairs,
  // then the four pairs at once.
  std::uint64_t v = values << (8 * (8 - digits));
  v = v * 10 + (v >> 8);
  v = ((v & 0x000000FF000000FF) * (100 + (1000000ULL << 32)) +
       ((v >> 16) & 0x000000FF000000FF) * (1 + (10000ULL << 32))) >>
      32;
  const auto magnitude = static_cast<std::int32_t>(v);
  out = negative ? -magnitude : magnitude;
  p = q + digits;
  return true;
}

// number, then the '|' that ends its field.
inline bool field(const char*& p, std::int32_t& out) {
  if (!number(p, out) || *p != kFieldSeparator) return false;
  ++p;
  return true;
}

}  // namespace plain_line

// The line at the front of bytes, when the console could have written it:
// an index of one digit, a name without LF, then button, money and score
// each of one to seven digits with at most a '-' before them, each field
// ended by '|' and the score by the line end (CR LF or LF). Sets out as
// LogLine::cut sets it for the line's text and returns the line's length
// with its line end; on any other line returns 0, and the caller reads and
// cuts it the general way. Reads nothing past bytes, and may read past the
// line's end within them. Does not look for NUL: the caller has.
[[gnu::always_inline]] inline std::size_t cutPlainLine(std::string_view bytes,
                                                       LogLine::Fields& out) {
  using namespace plain_line;
  if (bytes.empty()) return 0;  // memchr takes no null pointer, even for no bytes
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  // The line's end first: the next line's start then waits for no field.
  const auto* lf = static_cast<const char*>(std::memchr(p, '\n', bytes.size()));
  // Every field starts at or before the LF, and eight bytes from there are
  // read at most; the last line of what was read goes the general way.
  if (lf == nullptr || end - lf < 8) return 0;
  if (p[0] < '0' || p[0] > '9' || p[1] != kFieldSeparator) return 0;
  out.index = p[0] - '0';
  p += 2;
  const char* const name = p;
  for (;;) {
    if (p > lf) return 0;  // no '|' before the line's end
    const int toBar = bytesBefore(wordAt(p), kFieldSeparator);
    p += toBar;
    if (toBar < 8) break;
  }
  if (p > lf) return 0;
  out.name = std::string_view(name, static_cast<std::size_t>(p - name));
  ++p;
  if (!field(p, out.button) || !field(p, out.money) || !number(p, out.score)) return 0;
  if (p != lf && !(*p == '\r' && p + 1 == lf)) return 0;
  return static_cast<std::size_t>(lf + 1 - bytes.data());
}

}  // namespace buzz
