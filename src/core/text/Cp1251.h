#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace buzz {

// Windows-1251 <-> UTF-8, from a table of our own so the core needs no library.
// Text is UTF-8 everywhere but in the score log's file, which is Windows-1251:
// only the log's line format, its replay and its save convert.

// Every byte decodes; the one unassigned byte 0x98 becomes U+0098, as Windows
// does, so decoding never loses anything.
std::string cp1251ToUtf8(std::string_view cp1251);
// The same into out, replacing what it held and keeping its storage (the
// replay decodes a name per line).
void cp1251ToUtf8(std::string_view cp1251, std::string& out);

// nullopt when the text is not valid UTF-8 or holds a character that
// Windows-1251 cannot store.
std::optional<std::string> utf8ToCp1251(std::string_view utf8);

// The same, with '?' for every character Windows-1251 cannot store and every
// byte that is not part of valid UTF-8. For text already checked where it
// entered (cp1251Holds), so a '?' never reaches a file in practice.
std::string utf8ToCp1251OrQuestionMarks(std::string_view utf8);

// True when utf8 is valid UTF-8 that Windows-1251 can store whole.
bool cp1251Holds(std::string_view utf8);

// True when Windows-1251 has a byte for this code point.
bool cp1251Represents(char32_t cp);

}  // namespace buzz
