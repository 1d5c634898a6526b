#include "log/LogReplay.h"

#include "log/LogLine.h"
#include "log/PlainLine.h"
#include "log/ReplayReporter.h"
#include "log/RowRebuilder.h"
#include "log/ScoreLogFormat.h"
#include "teams/TeamTable.h"

namespace buzz {
TeamRows replayRows(LogLineReader& reader, const TeamRows& given, int teamCount,
                    ReplayReporter* reporter) {
  // teamCount is trusted only within the table's bounds: it sizes every loop here.
  if (teamCount < 0) teamCount = 0;
  if (teamCount > kTeamRows) teamCount = kTeamRows;

  RowRebuilder rebuild(given, teamCount);

  std::string_view text;
  LogLine::Fields line;
  for (;;) {
    // A line as the console writes it is cut where it was read; any other
    // line, or one that runs past what was read, is read and cut the
    // general way. Both give the same fields.
    if (const std::size_t n = cutPlainLine(reader.buffered(), line); n != 0) {
      reader.passLine(n);
    } else {
      // The names applied so far may point into what next() reads over.
      rebuild.keepBorrowedNames();
      const auto got = reader.next(text);
      if (got == LogLineReader::Result::End) break;
      if (got == LogLineReader::Result::TooLong) {
        if (reporter != nullptr) reporter->skipped(reader.lineNumber(), "line too long");
        continue;
      }
      if (text.empty()) continue;
      if (const auto fault = LogLine::cut(text, line, reader.lineMayHoldNul());
          fault != LogLine::Fault::None) {
        if (reporter != nullptr) reporter->skipped(reader.lineNumber(), LogLine::describe(fault));
        continue;
      }
    }
    // The index comes from the file: a line outside the table touches nothing.
    if (line.index < 0 || line.index >= kTeamRows) {
      if (reporter != nullptr) reporter->skipped(reader.lineNumber(), "index outside 0-7");
      continue;
    }
    rebuild.applyBorrowed(line);
  }
  return rebuild.take();
}

void replayLog(TeamTable& table, FileSystem& fs, const std::string& path, ReplayReporter* reporter,
               LogLineReader::IfMissing ifMissing) {
  LogLineReader reader(fs, path, ifMissing, kMaxReplayLineBytes);
  // Rebuilt aside: a file that fails part-way leaves the table as it was.
  table.storeRows(replayRows(reader, table.rows(), table.teamCount(), reporter));
  table.refreshTeamViews();
}

}  // namespace buzz
