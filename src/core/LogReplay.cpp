/*
 * Rebuilds the team table by running a score log from start to end, each accepted line overwriting
 * one whole row, so later lines replace earlier ones. Lines that are too long, malformed or
 * outside the table are reported and skipped, and reading goes on. Rows are built in a local array
 * and reach the table, followed by one refresh, only after the log ends.
 */
#include "LogReplay.h"

#include <array>

#include "LogLine.h"
#include "ReplayReporter.h"
#include "TeamTable.h"

namespace buzz {
namespace {

using Rows = std::array<TeamRecord, TeamTable::kRows>;

// A positive button stays with one active row: if active row 2 holds button 3 and a line gives 3
// to row 5, row 2 drops to 0. Button 0 may repeat.
void applyLine(Rows& rows, int teamCount, LogLine& line) {
  const int index = line.index;
  for (int j = 0; j < teamCount; ++j) {
    if (j != index && line.button > 0 && rows[static_cast<std::size_t>(j)].button == line.button) {
      rows[static_cast<std::size_t>(j)].button = 0;
    }
  }
  TeamRecord& r = rows[static_cast<std::size_t>(index)];
  r.button = line.button;
  r.name = std::move(line.name);
  r.money = line.money;
  r.score = line.score;
}

}  // namespace

void replayLog(TeamTable& table, const std::string& path, ReplayReporter* reporter,
               LogLineReader::IfMissing ifMissing) {
  LogLineReader reader(path, ifMissing, kMaxReplayLineBytes);

  // teamCount is trusted only within the table's bounds: it sizes every loop here.
  int teamCount = table.teamCount();
  if (teamCount < 0) teamCount = 0;
  if (teamCount > TeamTable::kRows) teamCount = TeamTable::kRows;

  // Work on a copy, so an exception while reading leaves the table untouched.
  Rows rows;
  for (int i = 0; i < TeamTable::kRows; ++i) rows[static_cast<std::size_t>(i)] = table.row(i);
  // Rows from teamCount up keep their old contents unless a line names them.
  for (int i = 0; i < teamCount; ++i) {
    TeamRecord& r = rows[static_cast<std::size_t>(i)];
    r.name.clear();
    r.button = 0;
    r.money = 0;
    r.score = 0;
  }

  std::string_view text;
  std::string why;
  for (;;) {
    const auto got = reader.next(text);
    if (got == LogLineReader::Result::End) break;
    if (got == LogLineReader::Result::TooLong) {
      if (reporter != nullptr) reporter->skipped(reader.lineNumber(), "line too long");
      continue;
    }
    if (text.empty()) continue;
    auto line = LogLine::parse(text, reporter != nullptr ? &why : nullptr);
    if (!line) {
      if (reporter != nullptr) reporter->skipped(reader.lineNumber(), why);
      continue;
    }
    // The index comes from the file: a line outside the table touches nothing.
    if (line->index < 0 || line->index >= TeamTable::kRows) {
      if (reporter != nullptr) reporter->skipped(reader.lineNumber(), "index outside 0-7");
      continue;
    }
    applyLine(rows, teamCount, *line);
  }

  for (int i = 0; i < TeamTable::kRows; ++i) {
    table.mutableRow(i) = std::move(rows[static_cast<std::size_t>(i)]);
  }
  table.refreshTeamViews();
}

}  // namespace buzz
