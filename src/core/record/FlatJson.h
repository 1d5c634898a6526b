#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace buzz {

// A JSON object whose values are strings, integers, booleans or null, as the
// game record writes them; nested values, fractions and exponents do not
// parse. Strings must be valid UTF-8 after unescaping (\uXXXX pairs joined).
class FlatJson {
 public:
  // Empty for anything but one such object (whitespace around it allowed).
  static std::optional<FlatJson> parse(std::string_view text);

  std::optional<std::string> str(const std::string& key) const;
  std::optional<std::int64_t> num(const std::string& key) const;
  std::optional<bool> flag(const std::string& key) const;

  // Appends text as a JSON string, quotes included; '<', '>' and '&' are
  // escaped too, so the text is safe inside an HTML <script> or attribute.
  static void appendString(std::string& out, std::string_view text);

 private:
  struct Value {
    enum class Type { String, Number, Bool, Null } type = Type::Null;
    std::string text;
    std::int64_t number = 0;
    bool flag = false;
  };
  std::map<std::string, Value, std::less<>> fields_;
};

}  // namespace buzz
