#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/Error.h"
#include "error/Result.h"
#include "teams/TeamRecord.h"

namespace buzz {

// One line of the score log: the complete state of one row after a change.
struct LogLine {
  std::int32_t index = 0;  // any scanned value; the replay checks the range
  std::string name;        // the file's Windows-1251 bytes, verbatim
  std::int32_t button = 0;
  std::int32_t money = 0;
  std::int32_t score = 0;

  // The line as written, without its line end: "%d|%s|%d|%d|%d", the row's
  // UTF-8 name in Windows-1251 (a character the code page lacks as '?').
  static std::string format(int index, const TeamRecord& row);
  // True when a line can carry this UTF-8 name as it is: every character in
  // Windows-1251, and no field separator or control character (a '|' or a
  // line break would cut the line, and the row would not come back).
  static bool holdsName(std::string_view utf8);

  // Why a line was skipped, in the order the fields are cut.
  enum class Fault {
    None,
    NulByte,
    TooFewFields,
    IndexNotANumber,
    IndexTooBig,
    ButtonNotANumber,
    ButtonTooBig,
    MoneyNotANumber,
    MoneyTooBig,
    ScoreNotANumber,
    ScoreTooBig,
  };

  // Cuts text (one line without its line end) into the five fields, each time
  // at the first '|' of what is left; the name is whatever lies between the
  // first and second '|'. Numbers follow the scan rule: leading white space, an
  // optional sign, at least one digit, anything after the digits ignored. A
  // number that does not fit 32 bits, or a NUL byte anywhere, fails the line:
  // the error is the first Fault met and its describe() text.
  static Result<LogLine, Error<Fault>> parse(std::string_view text);

  // The scan rule on its own; nullopt when no number can be read or it overflows.
  static std::optional<std::int32_t> scanInt(std::string_view field);

  // The fields of a line without copying the name (Windows-1251, as in the
  // file); valid while the text is.
  struct Fields {
    std::int32_t index = 0;
    std::string_view name;
    std::int32_t button = 0;
    std::int32_t money = 0;
    std::int32_t score = 0;
  };
  // The same cut as parse, allocation-free, for reading long logs. Pass
  // mayHoldNul false only when the caller has already found no NUL in text.
  static Fault cut(std::string_view text, Fields& out, bool mayHoldNul = true);
  static const char* describe(Fault fault);
};

}  // namespace buzz
