#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record/ReportWords.h"
#include "record/Results.h"

namespace buzz {

// The reports of results, as whole files (UTF-8). Every text that comes from
// a record (team names, titles) is escaped for its format, so a name like
// "<script>" or "=cmd|..." stays inert text.

// The CSV files are UTF-8 with a byte-order mark, ';'-separated, CRLF-ended,
// times in milliseconds with the language's decimal mark and no unit.
//
// One row per press and one per verdict; the first column names the game
// (Results::Game::name).
std::string csvReport(const Results& results, ReportLanguage language);
// The standings, one row per team by place: place, team, points, right,
// wrong, false starts, first presses, median and best reaction (empty
// without one); over several games, then each game's points, a column per
// game headed with its name; with a question pack, then the points in each
// round and each theme (Results::rounds, ::themes), a column each headed
// "Очки по раундам: <round>", "Очки по темам: <round>: <theme>".
std::string standingsCsvReport(const Results& results, ReportLanguage language);
// One self-contained page (no outside files, scripts or links), well-formed
// XML, printable on A4.
std::string htmlReport(const Results& results, ReportLanguage language);
// The results for other programs (doc/game-record.md, "Reports").
std::string jsonReport(const Results& results);

// A time in 0.1 ms ticks as milliseconds with one decimal ("312,5" or "312.5").
std::string formatMs(std::int64_t ticks, char decimal);
// The word of the source with key (SourceDescriptor::key) in the reports: the
// key itself for a source the words do not name.
std::string sourceWord(std::string_view key, const ReportWords& words);

}  // namespace buzz
