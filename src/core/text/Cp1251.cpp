/*
 * Converts text between Windows-1251 and UTF-8 one code point at a time. Decoding turns each byte
 * into a code point and appends that as UTF-8. Encoding goes through one strict UTF-8 reader,
 * which either gives up at the first character it cannot store or puts a substitute in its place;
 * the public functions differ only in which they ask for and what they keep of the result. Both
 * directions use the same table, so a decoded byte encodes back to itself.
 */
#include "text/Cp1251.h"

#include <array>
#include <cstdint>

namespace buzz {
namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t decodeByte(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

// Reverse of decodeByte: ASCII and the 0x0410..0x044F run are computed, the rest is searched for
// in the table. U+0451 is found at index 56, giving 0x80 + 56 = 0xB8.
std::optional<unsigned char> encodeCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(cp);
  if (cp >= 0x0410 && cp <= 0x044F) return static_cast<unsigned char>(0xC0 + (cp - 0x0410));
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == cp) return static_cast<unsigned char>(0x80 + i);
  }
  return std::nullopt;
}

// Three bytes are enough here because decodeByte yields nothing above U+2122. Byte 0x88 is U+20AC
// and comes out as E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string cp1251ToUtf8(std::string_view in) {
  std::string out;
  cp1251ToUtf8(in, out);
  return out;
}

// in must not view out's own storage, which is cleared before in is read.
void cp1251ToUtf8(std::string_view in, std::string& out) {
  out.clear();
  out.reserve(in.size() * 2);
  for (char c : in) appendUtf8(out, decodeByte(static_cast<unsigned char>(c)));
}

bool cp1251Represents(char32_t cp) {
  return encodeCodePoint(cp).has_value();
}

namespace {

// Encodes in; a sequence that is not valid UTF-8, or a character the code
// page lacks, fails the whole text, or becomes substitute when one is given.
std::optional<std::string> encode(std::string_view in, std::optional<char> substitute) {
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    char32_t cp = 0;
    std::size_t len = 0;
    if (b0 < 0x80) {
      cp = b0;
      len = 1;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      len = 2;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      len = 3;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      len = 4;
    }
    // A stray continuation byte leaves len at 0, and a sequence cut off by the end of the text
    // fails the size test, so in[i + k] stays in range.
    bool valid = len > 0 && i + len <= in.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      const auto b = static_cast<unsigned char>(in[i + k]);
      valid = (b & 0xC0) == 0x80;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are not valid UTF-8.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lower bound depends on the length: C0 AF would give 0x2F, below the 0x80 a two-byte form
    // must reach.
    valid = valid && cp >= kMin[len] && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF;
    const auto byte = valid ? encodeCodePoint(cp) : std::nullopt;
    if (!byte) {
      // A valid character the table lacks costs one substitute whatever its length, while a
      // cut-off E2 82 costs two, one per byte.
      if (!substitute) return std::nullopt;
      out += *substitute;
      // A broken sequence is passed over one byte at a time.
      i += valid ? len : 1;
      continue;
    }
    out += static_cast<char>(*byte);
    i += len;
  }
  return out;
}

}  // namespace

std::optional<std::string> utf8ToCp1251(std::string_view in) {
  return encode(in, std::nullopt);
}

std::string utf8ToCp1251OrQuestionMarks(std::string_view in) {
  // With a substitute given, encode has no path that returns nullopt, so the dereference needs no
  // check.
  return *encode(in, '?');
}

bool cp1251Holds(std::string_view utf8) {
  return encode(utf8, std::nullopt).has_value();
}

}  // namespace buzz
