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
// damaged); the reader passes it over. Unknown fields are ignored.
std::optional<RecordLine> decodeRecordLine(std::string_view text);

}  // namespace buzz
