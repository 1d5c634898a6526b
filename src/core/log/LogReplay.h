#pragma once

#include <string>

#include "log/LogLineReader.h"
#include "teams/TeamRows.h"

namespace buzz {

class FileSystem;
class ReplayReporter;
class TeamTable;

// The rows the score log that reader yields rebuilds from given: the active
// rows (0..teamCount-1) are cleared, then every good line is applied in file order. Rows at or
// above teamCount keep what given holds until a line for them comes. Applying a line takes its
// positive button from every other active row and sets the row's four fields. teamCount is clamped
// to 0..8.
//
// Skipped, and told to reporter if one is given: lines that fail
// LogLine::parse, lines whose index is outside 0..7, lines longer than the
// reader's limit. Blank lines are skipped silently. Throws ScoreLogError when
// reading fails.
TeamRows replayRows(LogLineReader& reader, const TeamRows& given, int teamCount,
                    ReplayReporter* reporter = nullptr);

// Rebuilds the active rows of table from the score log at path, as replayRows
// does with the table's rows and team count and kMaxReplayLineBytes as the
// line limit, stores them (TeamTable::storeRows) and then calls
// table.refreshTeamViews(). Nothing is logged and nothing beeps.
//
// ifMissing: Create (the console) makes an empty log when there is none;
// Fail (read-only tools) throws instead. Throws ScoreLogError when the file
// cannot be opened, created or read; the table is then left as it was.
void replayLog(TeamTable& table, FileSystem& fs, const std::string& path,
               ReplayReporter* reporter = nullptr,
               LogLineReader::IfMissing ifMissing = LogLineReader::IfMissing::Create);

}  // namespace buzz
