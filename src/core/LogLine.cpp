#include "LogLine.h"

#include <limits>

#include "ScoreLogFormat.h"

namespace buzz {
namespace {

// The C locale's white space, as a decimal scan skips it.
bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void appendNumber(std::string& out, std::int64_t v) {
  out += std::to_string(v);
}

// Splits off the text before the first separator; false when there is none.
bool cutField(std::string_view& rest, std::string_view& field) {
  const auto bar = rest.find(kFieldSeparator);
  if (bar == std::string_view::npos) return false;
  field = rest.substr(0, bar);
  rest.remove_prefix(bar + 1);
  return true;
}

enum class Scan { Ok, NotANumber, OutOfRange };

Scan scanField(std::string_view field, std::int32_t& out) {
  std::size_t i = 0;
  while (i < field.size() && isScanSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  if (i == field.size() || !isDigit(field[i])) return Scan::NotANumber;
  // Accumulate as a negative magnitude so INT32_MIN is reachable; stop as soon
  // as it cannot fit, however many digits follow.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  for (; i < field.size() && isDigit(field[i]); ++i) {
    magnitude = magnitude * 10 + (field[i] - '0');
    if (magnitude > kLimit) return Scan::OutOfRange;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return Scan::OutOfRange;
  out = static_cast<std::int32_t>(value);
  return Scan::Ok;
}

bool fail(std::string* whyNot, std::string reason) {
  if (whyNot != nullptr) *whyNot = std::move(reason);
  return false;
}

bool scanNamed(std::string_view field, const char* what, std::int32_t& out, std::string* whyNot) {
  switch (scanField(field, out)) {
    case Scan::Ok:
      return true;
    case Scan::NotANumber:
      return fail(whyNot, std::string(what) + " is not a number");
    case Scan::OutOfRange:
      return fail(whyNot, std::string(what) + " does not fit 32 bits");
  }
  return false;
}

}  // namespace

std::string LogLine::format(int index, const TeamRecord& row) {
  std::string out;
  out.reserve(row.name.size() + 32);
  appendNumber(out, index);
  out += kFieldSeparator;
  out += row.name;
  out += kFieldSeparator;
  appendNumber(out, row.button);
  out += kFieldSeparator;
  appendNumber(out, row.money);
  out += kFieldSeparator;
  appendNumber(out, row.score);
  return out;
}

std::optional<std::int32_t> LogLine::scanInt(std::string_view field) {
  std::int32_t v = 0;
  if (scanField(field, v) != Scan::Ok) return std::nullopt;
  return v;
}

std::optional<LogLine> LogLine::parse(std::string_view text, std::string* whyNot) {
  // A zero-filled tail left by a power cut must never pass as a row.
  if (text.find('\0') != std::string_view::npos) {
    fail(whyNot, "contains a NUL byte");
    return std::nullopt;
  }
  LogLine line;
  std::string_view rest = text;
  std::string_view field;
  const char* const kShort = "fewer than five fields";
  if (!cutField(rest, field)) return fail(whyNot, kShort), std::nullopt;
  if (!scanNamed(field, "index", line.index, whyNot)) return std::nullopt;
  if (!cutField(rest, field)) return fail(whyNot, kShort), std::nullopt;
  line.name.assign(field);
  if (!cutField(rest, field)) return fail(whyNot, kShort), std::nullopt;
  if (!scanNamed(field, "button", line.button, whyNot)) return std::nullopt;
  if (!cutField(rest, field)) return fail(whyNot, kShort), std::nullopt;
  if (!scanNamed(field, "money", line.money, whyNot)) return std::nullopt;
  // The score is scanned from all that is left: further fields are ignored.
  if (!scanNamed(rest, "score", line.score, whyNot)) return std::nullopt;
  return line;
}

}  // namespace buzz
