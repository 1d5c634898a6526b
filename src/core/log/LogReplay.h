#pragma once

#include <string>

#include "log/LogLineReader.h"
#include "log/ScoreLogFormat.h"

namespace buzz {

struct LogLine;
class ReplayReporter;
class TeamTable;

// Rebuilds the active rows of table from the score log at path: clears them
// (name, button, money, score; canAnswer and the inactive rows are kept), then
// applies every good line in file order, then calls table.refreshTeamViews().
// Applying a line takes its positive button from every other active row and
// sets the row's four fields; nothing is logged and nothing beeps.
//
// Skipped, and told to reporter if one is given: lines that fail LogLine::parse,
// lines whose index is outside 0..7, lines longer than kMaxReplayLineBytes.
// Blank lines are skipped silently.
//
// ifMissing: Create (the console) makes an empty log when there is none;
// Fail (read-only tools) throws instead. Throws ScoreLogError when the file
// cannot be opened, created or read; the table is then left as it was, since
// the rows are rebuilt aside and stored only once the whole file was read.
void replayLog(TeamTable& table, const std::string& path = std::string(kScoreLogFileName),
               ReplayReporter* reporter = nullptr,
               LogLineReader::IfMissing ifMissing = LogLineReader::IfMissing::Create);

// The same from lines the caller's reader yields, with the reader's own line
// limit in place of kMaxReplayLineBytes. Throws ScoreLogError when reading
// fails, leaving the table as it was.
void replayLog(TeamTable& table, LogLineReader& reader, ReplayReporter* reporter = nullptr);

}  // namespace buzz
