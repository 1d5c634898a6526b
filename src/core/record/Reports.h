#pragma once

#include <cstdint>
#include <string>

#include "link/ButtonSource.h"
#include "record/ReportWords.h"
#include "record/Results.h"

namespace buzz {

// The reports of results, as whole files (UTF-8). Every text that comes from
// a record (team names, titles) is escaped for its format, so a name like
// "<script>" or "=cmd|..." stays inert text.

// One row per press and one per verdict, ';'-separated with a byte-order mark.
std::string csvReport(const Results& results, ReportLanguage language);
// One self-contained page (no outside files, scripts or links), well-formed
// XML, printable on A4.
std::string htmlReport(const Results& results, ReportLanguage language);
// The results for other programs (doc/game-record.md, "Reports").
std::string jsonReport(const Results& results);

// A time in 0.1 ms ticks as milliseconds with one decimal ("312,5" or "312.5").
std::string formatMs(std::int64_t ticks, char decimal);
// The source's word in the reports.
const char* sourceWord(SourceKind kind, const ReportWords& words);

}  // namespace buzz
