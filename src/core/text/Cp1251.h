#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace buzz {

// Windows-1251 <-> UTF-8, from a table of our own so the core needs no library.
// Names live in the core as Windows-1251 bytes (the score log's encoding); the
// front end converts at its edge.

// Every byte decodes; the one unassigned byte 0x98 becomes U+0098, as Windows
// does, so decoding never loses anything.
std::string cp1251ToUtf8(std::string_view cp1251);

// nullopt when the text is not valid UTF-8 or holds a character that
// Windows-1251 cannot store.
std::optional<std::string> utf8ToCp1251(std::string_view utf8);

// True when Windows-1251 has a byte for this code point.
bool cp1251Represents(char32_t cp);

}  // namespace buzz
