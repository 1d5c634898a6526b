#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/Error.h"
#include "error/Result.h"
#include "record/RecordLine.h"

namespace buzz {

// One record line as JSON text (an object on one line, UTF-8, ending in
// '\n'), and back. Strings are escaped so that no byte of a team's name can
// end the line or the object.
std::string encodeRecordLine(const RecordLine& line);
// Why a text is not a line of the record.
enum class RecordLineFault {
  NotAnObject,  // not one JSON object of strings and integers (torn, foreign)
  NoKind,       // no "ev"
  UnknownKind,  // an "ev" this build does not know
  BadField,     // a field the kind needs is missing or out of its range
};
using RecordLineError = Error<RecordLineFault>;

// The line text holds, or why it is not a whole line of a known kind, the
// message naming what is wrong: "unknown kind of line \"x\"", "\"score\"
// missing or not as the record writes it"... Unknown fields are ignored. A
// session line without "version" is of version 1.
Result<RecordLine, RecordLineError> decodeRecordLine(std::string_view text);
// The version a session line declares (1 without one), even where the rest
// of it does not read as this version's; empty for any other line.
std::optional<int> sessionVersionOf(std::string_view text);

}  // namespace buzz
