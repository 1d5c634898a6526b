#pragma once

#include <cstddef>
#include <string_view>

namespace buzz {

// The score log's on-disk format, shared by the writer, the replay and the tools.
// One line per changed row: index|name|button|money|score, then CR LF; the name
// is Windows-1251 bytes, taken verbatim ('|' is not escaped).
inline constexpr std::string_view kScoreLogFileName = "scores.log";
// The game record, in the score log's folder (doc/game-record.md).
inline constexpr std::string_view kGameRecordFileName = "game-record.jsonl";
// Where the game stands in its question pack (pack/PackState.h), beside the log.
inline constexpr std::string_view kPackStateFileName = "game-pack.state";
inline constexpr char kFieldSeparator = '|';
inline constexpr std::string_view kLineEnd = "\r\n";

// A save writes the new text to <log>.saving.<pid>.<n> beside the log before
// renaming it over the log: the process id keeps two consoles apart, n the
// attempts of one. Decimal digits, no leading zeros.
inline constexpr std::string_view kSavingInfix = ".saving.";

// The replay treats a longer line as damage instead of holding it in memory:
// no row name comes anywhere near this, but a garbage file without line ends can.
inline constexpr std::size_t kMaxReplayLineBytes = std::size_t{16} << 20;

}  // namespace buzz
