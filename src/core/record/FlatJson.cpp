/*
 * Reads one flat JSON object into a map of typed values and writes strings in escaped form.
 * Parsing moves a single cursor forward over the text: parse drives the object's punctuation,
 * while parseString and hex4 take strings and escapes from the same position. The first error ends
 * the parse with an empty result, so no helper puts the cursor back after failing. The getters
 * then look a key up and answer only when the stored type is the one asked for.
 */
#include "record/FlatJson.h"

#include <charconv>

namespace buzz {

namespace {

// A view of the text, which must outlive the cursor, and the position of the next byte. The
// position stays at or below s.size(), which keeps the substr calls in parse from throwing.
struct Cursor {
  std::string_view s;
  std::size_t i = 0;
  void skipSpace() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n')) ++i;
  }
  bool eat(char c) {
    skipSpace();
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  }
};

// Encodes one code point in one to four bytes: 0x20AC becomes E2 82 AC. It does not check for
// surrogates; parseString joins or refuses them before calling.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes each sequence, because the right bit patterns alone would still let overlong forms,
// surrogates and values above 0x10FFFF through.
bool validUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    for (std::size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The smallest value that needs this many bytes. C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    const std::uint32_t least = n == 1 ? 0x80 : n == 2 ? 0x800 : 0x10000;
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::optional<std::uint32_t> hex4(Cursor& c) {
  if (c.i + 4 > c.s.size()) return std::nullopt;
  std::uint32_t v = 0;
  for (int k = 0; k < 4; ++k) {
    const char h = c.s[c.i++];
    v <<= 4;
    if (h >= '0' && h <= '9') {
      v |= static_cast<std::uint32_t>(h - '0');
    } else if (h >= 'a' && h <= 'f') {
      v |= static_cast<std::uint32_t>(h - 'a' + 10);
    } else if (h >= 'A' && h <= 'F') {
      v |= static_cast<std::uint32_t>(h - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return v;
}

std::optional<std::string> parseString(Cursor& c) {
  if (!c.eat('"')) return std::nullopt;
  std::string out;
  while (c.i < c.s.size()) {
    const char ch = c.s[c.i++];
    if (ch == '"') {
      // Raw bytes were copied one at a time, so a multi-byte sequence can be judged only now that
      // the string is complete.
      if (!validUtf8(out)) return std::nullopt;
      return out;
    }
    // JSON wants control characters escaped. The cast matters where char is signed: bytes from
    // 0x80 up would be negative there and count as control characters.
    if (static_cast<unsigned char>(ch) < 0x20) return std::nullopt;
    if (ch != '\\') {
      out += ch;
      continue;
    }
    if (c.i >= c.s.size()) return std::nullopt;
    const char e = c.s[c.i++];
    switch (e) {
      case '"':
        out += '"';
        break;
      case '\\':
        out += '\\';
        break;
      case '/':
        out += '/';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        auto cp = hex4(c);
        if (!cp) return std::nullopt;
        if (*cp >= 0xD800 && *cp <= 0xDBFF) {
          if (c.i + 2 > c.s.size() || c.s[c.i] != '\\' || c.s[c.i + 1] != 'u') return std::nullopt;
          c.i += 2;
          const auto low = hex4(c);
          if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
          *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
        } else if (*cp >= 0xDC00 && *cp <= 0xDFFF) {
          return std::nullopt;
        }
        appendUtf8(out, *cp);
        break;
      }
      default:
        return std::nullopt;
    }
  }
  // The text ended before the closing quote.
  return std::nullopt;
}

}  // namespace

// Strings are copied into the result, so it does not depend on text once this returns.
std::optional<FlatJson> FlatJson::parse(std::string_view text) {
  Cursor c{text};
  FlatJson out;
  if (!c.eat('{')) return std::nullopt;
  if (!c.eat('}')) {
    // A comma leads back to a key, so a trailing comma as in {"a":1,} fails in parseString.
    do {
      c.skipSpace();
      auto key = parseString(c);
      if (!key || !c.eat(':')) return std::nullopt;
      c.skipSpace();
      Value v;
      if (c.i >= c.s.size()) return std::nullopt;
      const char ch = c.s[c.i];
      if (ch == '"') {
        auto s = parseString(c);
        if (!s) return std::nullopt;
        v.type = Value::Type::String;
        v.text = std::move(*s);
      } else if (c.s.substr(c.i, 4) == "true") {
        v.type = Value::Type::Bool;
        v.flag = true;
        // What follows the word is not looked at here: in "truex" the x is neither a comma nor a
        // closing brace, and the parse fails after the loop.
        c.i += 4;
      } else if (c.s.substr(c.i, 5) == "false") {
        v.type = Value::Type::Bool;
        c.i += 5;
      } else if (c.s.substr(c.i, 4) == "null") {
        // The value keeps its default type Null, so all three getters answer as they do for a
        // missing key.
        c.i += 4;
      } else {
        const char* first = c.s.data() + c.i;
        const char* last = c.s.data() + c.s.size();
        // Anything else must be an integer. A nested object or array has no digits to read and a
        // number beyond 64 bits is out of range; both come back as an error.
        const auto [end, ec] = std::from_chars(first, last, v.number);
        if (ec != std::errc() || end == first) return std::nullopt;
        // from_chars stops at the first byte that is no digit, so 1.5 would arrive here as 1.
        if (end < last && (*end == '.' || *end == 'e' || *end == 'E')) return std::nullopt;
        c.i += static_cast<std::size_t>(end - first);
        v.type = Value::Type::Number;
      }
      // A repeated key keeps its last value.
      out.fields_[std::move(*key)] = std::move(v);
    } while (c.eat(','));
    if (!c.eat('}')) return std::nullopt;
  }
  c.skipSpace();
  if (c.i != c.s.size()) return std::nullopt;
  return out;
}

// No conversion between types: a number stored under the key gives an empty result here.
std::optional<std::string> FlatJson::str(const std::string& key) const {
  const auto it = fields_.find(key);
  if (it == fields_.end() || it->second.type != Value::Type::String) return std::nullopt;
  return it->second.text;
}

std::optional<std::int64_t> FlatJson::num(const std::string& key) const {
  const auto it = fields_.find(key);
  if (it == fields_.end() || it->second.type != Value::Type::Number) return std::nullopt;
  return it->second.number;
}

std::optional<bool> FlatJson::flag(const std::string& key) const {
  const auto it = fields_.find(key);
  if (it == fields_.end() || it->second.type != Value::Type::Bool) return std::nullopt;
  return it->second.flag;
}

// Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. parse turns the escapes
// written here back into the same characters.
void FlatJson::appendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : text) {
    const auto u = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20 || ch == '<' || ch == '>' || ch == '&' || u == 0x7F) {
          out += "\\u00";
          out += kHex[u >> 4];
          out += kHex[u & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

}  // namespace buzz
