#include "log/LogLine.h"

#include <cstring>
#include <limits>

#include "log/ScoreLogFormat.h"
#include "text/Cp1251.h"

namespace buzz {
namespace {

// The C locale's white space, as a decimal scan skips it.
inline bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

enum class Scan { Ok, NotANumber, OutOfRange };

// Scans a number at p (never past end) and leaves p after its digits. The
// characters a scan accepts are never '|', so it cannot run into the next field.
// Forced inline, as is numberField: GCC left both out of line, and their calls
// were a sixth of the replay's instructions.
[[gnu::always_inline]] inline Scan scanAt(const char*& p, const char* end, std::int32_t& out) {
  bool negative = false;
  // Most fields start with their first digit; only the others pay for the
  // white-space and sign checks.
  if (p == end || !isDigit(*p)) {
    while (p != end && isScanSpace(*p)) ++p;
    if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end || !isDigit(*p)) return Scan::NotANumber;
  }
  // Nine digits always fit; past them, stop as soon as the magnitude cannot
  // fit, however many digits follow. 64 bits make INT32_MIN reachable.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  std::int64_t magnitude = 0;
  const char* fast = end - p > 9 ? p + 9 : end;
  while (p != fast && isDigit(*p)) magnitude = magnitude * 10 + (*p++ - '0');
  for (; p != end && isDigit(*p); ++p) {
    magnitude = magnitude * 10 + (*p - '0');
    if (magnitude > kLimit) return Scan::OutOfRange;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > std::numeric_limits<std::int32_t>::max()) return Scan::OutOfRange;
  out = static_cast<std::int32_t>(value);
  return Scan::Ok;
}

inline const char* findBar(const char* p, const char* end) {
  return static_cast<const char*>(
      std::memchr(p, kFieldSeparator, static_cast<std::size_t>(end - p)));
}

// One numeric field that a '|' must end. A missing separator is reported as
// such whatever the field holds. The scan stops at the separator in the usual
// case, which spares a search.
[[gnu::always_inline]] inline LogLine::Fault numberField(const char*& p, const char* end,
                                                         std::int32_t& out,
                                                         LogLine::Fault notANumber) {
  const char* q = p;
  const Scan s = scanAt(q, end, out);
  const char* bar = (q != end && *q == kFieldSeparator) ? q : findBar(q, end);
  if (bar == nullptr) return LogLine::Fault::TooFewFields;
  if (s != Scan::Ok) {
    return static_cast<LogLine::Fault>(static_cast<int>(notANumber) + (s == Scan::OutOfRange));
  }
  p = bar + 1;
  return LogLine::Fault::None;
}

void appendNumber(std::string& out, std::int64_t v) {
  out += std::to_string(v);
}

}  // namespace

bool LogLine::holdsName(std::string_view utf8) {
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F || c == kFieldSeparator) return false;
  }
  return cp1251Holds(utf8);
}

std::string LogLine::format(int index, const TeamRecord& row) {
  std::string out;
  out.reserve(row.name.size() + 32);
  appendNumber(out, index);
  out += kFieldSeparator;
  out += utf8ToCp1251OrQuestionMarks(row.name);
  out += kFieldSeparator;
  appendNumber(out, row.button);
  out += kFieldSeparator;
  appendNumber(out, row.money);
  out += kFieldSeparator;
  appendNumber(out, row.score);
  return out;
}

std::optional<std::int32_t> LogLine::scanInt(std::string_view field) {
  const char* p = field.data();
  std::int32_t v = 0;
  if (scanAt(p, p + field.size(), v) != Scan::Ok) return std::nullopt;
  return v;
}

LogLine::Fault LogLine::cut(std::string_view text, Fields& out, bool mayHoldNul) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // A zero-filled tail left by a power cut must never pass as a row.
  if (mayHoldNul && std::memchr(p, '\0', text.size()) != nullptr) return Fault::NulByte;
  if (Fault f = numberField(p, end, out.index, Fault::IndexNotANumber); f != Fault::None) return f;
  const char* bar = findBar(p, end);
  if (bar == nullptr) return Fault::TooFewFields;
  out.name = std::string_view(p, static_cast<std::size_t>(bar - p));
  p = bar + 1;
  if (Fault f = numberField(p, end, out.button, Fault::ButtonNotANumber); f != Fault::None)
    return f;
  if (Fault f = numberField(p, end, out.money, Fault::MoneyNotANumber); f != Fault::None) return f;
  // The score is scanned from all that is left: further fields are ignored.
  switch (scanAt(p, end, out.score)) {
    case Scan::Ok:
      return Fault::None;
    case Scan::NotANumber:
      return Fault::ScoreNotANumber;
    case Scan::OutOfRange:
      return Fault::ScoreTooBig;
  }
  return Fault::ScoreNotANumber;
}

const char* LogLine::describe(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "";
    case Fault::NulByte:
      return "contains a NUL byte";
    case Fault::TooFewFields:
      return "fewer than five fields";
    case Fault::IndexNotANumber:
      return "index is not a number";
    case Fault::IndexTooBig:
      return "index does not fit 32 bits";
    case Fault::ButtonNotANumber:
      return "button is not a number";
    case Fault::ButtonTooBig:
      return "button does not fit 32 bits";
    case Fault::MoneyNotANumber:
      return "money is not a number";
    case Fault::MoneyTooBig:
      return "money does not fit 32 bits";
    case Fault::ScoreNotANumber:
      return "score is not a number";
    case Fault::ScoreTooBig:
      return "score does not fit 32 bits";
  }
  return "malformed";
}

Result<LogLine, Error<LogLine::Fault>> LogLine::parse(std::string_view text) {
  Fields f;
  const Fault fault = cut(text, f);
  if (fault != Fault::None) return Result<LogLine, Error<Fault>>::failure({fault, describe(fault)});
  return LogLine{f.index, std::string(f.name), f.button, f.money, f.score};
}

}  // namespace buzz
