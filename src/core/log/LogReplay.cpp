#include "log/LogReplay.h"

#include <array>

#include "link/ButtonEvent.h"
#include "log/LogLine.h"
#include "log/ReplayReporter.h"
#include "log/ScoreLogFormat.h"
#include "teams/TeamTable.h"

namespace buzz {
namespace {

// The rows being rebuilt. Positive buttons are unique among the active rows
// (they all start at 0 and every line keeps it so), which lets a small table
// name the holder of each box button instead of searching the rows per line.
class Rebuild {
 public:
  Rebuild(const TeamRows& given, int teamCount) : rows_(given), teamCount_(teamCount) {
    for (int i = 0; i < teamCount_; ++i) {
      TeamRecord& r = rows_[at(i)];
      r.name.clear();
      r.button = 0;
      r.money = 0;
      r.score = 0;
    }
    holder_.fill(-1);
  }

  // The line's button leaves every other active row, then the row takes the
  // line's values, as the live operations left them.
  void apply(const LogLine::Fields& line) {
    const int index = line.index;
    const std::int32_t button = line.button;
    if (isBoxButton(button)) {
      const int h = holder_[at(button)];
      if (h >= 0 && h != index) {
        rows_[at(h)].button = 0;
        holder_[at(button)] = -1;
      }
    } else if (button > 0) {
      // Numbers no box has: rare, searched the long way.
      for (int j = 0; j < teamCount_; ++j) {
        if (j != index && rows_[at(j)].button == button) rows_[at(j)].button = 0;
      }
    }
    TeamRecord& r = rows_[at(index)];
    if (index < teamCount_) {
      if (isBoxButton(r.button) && holder_[at(r.button)] == index) holder_[at(r.button)] = -1;
      if (isBoxButton(button)) holder_[at(button)] = static_cast<std::int8_t>(index);
    }
    r.button = button;
    // A row's lines mostly repeat its name: compare before copying.
    if (r.name != line.name) r.name.assign(line.name);
    r.money = line.money;
    r.score = line.score;
  }

  TeamRows take() { return std::move(rows_); }

 private:
  static std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }
  static bool isBoxButton(std::int32_t b) { return b > 0 && b <= kButtonCount; }

  TeamRows rows_;
  std::array<std::int8_t, kButtonCount + 1> holder_{};
  int teamCount_;
};

}  // namespace

TeamRows replayRows(LogLineReader& reader, const TeamRows& given, int teamCount,
                    ReplayReporter* reporter) {
  // teamCount is trusted only within the table's bounds: it sizes every loop here.
  if (teamCount < 0) teamCount = 0;
  if (teamCount > kTeamRows) teamCount = kTeamRows;

  Rebuild rebuild(given, teamCount);

  std::string_view text;
  LogLine::Fields line;
  for (;;) {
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
    // The index comes from the file: a line outside the table touches nothing.
    if (line.index < 0 || line.index >= kTeamRows) {
      if (reporter != nullptr) reporter->skipped(reader.lineNumber(), "index outside 0-7");
      continue;
    }
    rebuild.apply(line);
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
