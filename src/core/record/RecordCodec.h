#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "record/RecordLine.h"

namespace buzz {

// One record line as JSON text (an object on one line, UTF-8, ending in
// '\n'), and back. Strings are escaped so that no byte of a team's name can
// end the line or the object.
std::string encodeRecordLine(const RecordLine& line);
// Empty when text is not a whole line of a known kind (torn, foreign or
// damaged), with the reason in why (if given): "unknown kind of line \"x\"",
// "\"score\" missing or not as the record writes it"... Unknown fields are
// ignored. A session line without "version" is of version 1.
std::optional<RecordLine> decodeRecordLine(std::string_view text, std::string* why = nullptr);
// The version a session line declares (1 without one), even where the rest
// of it does not read as this version's; empty for any other line.
std::optional<int> sessionVersionOf(std::string_view text);

}  // namespace buzz
