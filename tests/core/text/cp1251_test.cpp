/*
 * Checks the conversion between CP1251 bytes and UTF-8 from both ends. One test sends each of the
 * 256 byte values out and back, fixed pairs pin down the actual characters, and a list of
 * unconvertible strings must give nullopt. The last test asks about single code points, with no
 * string involved.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/Cp1251.h"

using namespace buzz;

namespace {

TEST(Cp1251Test, EveryByteRoundTripsThroughUtf8) {
  for (int b = 0; b < 256; ++b) {
    // The count-and-char constructor gives a string of length one even for b = 0, which a C string
    // literal would cut to nothing.
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = cp1251ToUtf8(one);
    EXPECT_EQ(utf8ToCp1251(utf8), std::optional<std::string>(one)) << "byte " << b;
  }
}

struct Pair {
  const char* cp1251;
  const char* utf8;
};
class Known : public ::testing::TestWithParam<Pair> {};

TEST_P(Known, MapsBothWays) {
  EXPECT_EQ(cp1251ToUtf8(GetParam().cp1251), GetParam().utf8);
  EXPECT_EQ(utf8ToCp1251(GetParam().utf8), std::optional<std::string>(GetParam().cp1251));
}

INSTANTIATE_TEST_SUITE_P(Samples, Known,
                         ::testing::Values(Pair{"\xD1\xEE\xE2\xE0", "Сова"}, Pair{"\xA8\xB8", "Ёё"},
                                           Pair{"\xB9", "№"}, Pair{"\x88", "€"},
                                           Pair{"\xC0\xFF", "Ая"}, Pair{"A|b 7", "A|b 7"},
                                           Pair{"", ""}));

class Rejected : public ::testing::TestWithParam<std::string> {};

// One bad character rejects the whole string: the "A" before the emoji would convert alone, yet
// the result is nullopt and not a partial text.
TEST_P(Rejected, IsNotConverted) {
  EXPECT_EQ(utf8ToCp1251(GetParam()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Unrepresentable, Rejected,
                         ::testing::Values(std::string("日本"),
                                           std::string("A\xF0\x9F\x98\x80"),  // CJK, emoji
                                           std::string("\xC3\xA9"),           // é
                                           std::string("\xC0\xAF"),           // overlong '/'
                                           std::string("\xED\xA0\x80"),       // surrogate
                                           std::string("\xD0"),               // cut short
                                           std::string("\xD0\x41"),           // bad continuation
                                           std::string("\x80"),
                                           std::string("\xF8\x88\x80\x80\x80")));

TEST(Cp1251Test, RepresentsOnlyItsOwnCharacters) {
  EXPECT_TRUE(cp1251Represents(U'Ж'));
  EXPECT_TRUE(cp1251Represents(U'\u2116'));
  EXPECT_TRUE(cp1251Represents(U'\u0098'));
  EXPECT_FALSE(cp1251Represents(U'\u00E9'));
  // Byte 0x80 stands for another letter in CP1251, so this control code has no byte of its own,
  // unlike U+0098 above.
  EXPECT_FALSE(cp1251Represents(U'\u0080'));
}

}  // namespace
