#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/LogLine.h"
#include "log/LogSink.h"
#include "log/ScoreLogError.h"
#include "platform/Beeper.h"
#include "teams/TeamTable.h"
#include "teams/TeamViews.h"

using namespace buzz;

namespace {

// Log lines, beeps and refreshes go into one journal, so their order shows.
struct Journal : LogSink, Beeper, TeamViews {
  std::vector<std::string> events;
  int failOnLine = -1;  // throw on this append (0-based), after counting it
  int appends = 0;

  void appendLogLine(int index, const TeamRecord& row) override {
    if (appends++ == failOnLine) throw ScoreLogError("scores.log", "disk full");
    events.push_back("log " + LogLine::format(index, row));
  }
  void beep(BeepKind kind) override {
    events.push_back(kind == BeepKind::Information ? "beep info" : "beep other");
  }
  void refreshTeamViews(const TeamTable&) override { events.push_back("refresh"); }
};

class Table : public ::testing::Test {
 protected:
  Table() : table(journal, journal) { table.setViews(&journal); }

  void name(int i, const char* n, int button = 0) {
    table.mutableRow(i).name = n;
    table.mutableRow(i).button = button;
  }
  std::vector<std::string> take() { return std::exchange(journal.events, {}); }

  Journal journal;
  TeamTable table;
};

using Events = std::vector<std::string>;

TEST_F(Table, NamingGivesCapitalOnlyWhenRowWasUnnamed) {
  table.setStartingCapital(300);
  table.mutableRow(1).score = 4;
  table.setTeamName(1, "A", true);
  EXPECT_EQ(take(), Events{"log 1|A|0|300|4"});

  table.setTeamMoney(1, 120, false);
  take();
  table.setTeamName(1, "A", true);  // same bytes: nothing at all
  table.setTeamName(1, "a", true);  // case matters; money stays
  EXPECT_EQ(take(), Events{"log 1|a|0|120|4"});

  table.setTeamButton(1, 6, false);
  table.setTeamName(1, "", true);  // cleared: fields kept
  EXPECT_EQ(take(), Events{"log 1||6|120|4"});
  table.setTeamName(1, "B", false);  // named anew: capital again, score kept, not logged
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(LogLine::format(1, table.row(1)), "1|B|6|300|4");
}

TEST_F(Table, ButtonTakenFromHolderWhichIsLoggedFirst) {
  name(2, "C");
  name(5, "F", 3);
  table.setTeamButton(2, 3, true);
  EXPECT_EQ(take(), (Events{"beep info", "log 5|F|0|0|0", "log 2|C|3|0|0"}));
  // Not logging still beeps and still moves the button.
  table.setTeamButton(5, 3, false);
  EXPECT_EQ(take(), Events{"beep info"});
  EXPECT_EQ(table.row(2).button, 0);
  EXPECT_EQ(table.row(5).button, 3);
}

TEST_F(Table, ButtonZeroOrUnchangedDoesNothing) {
  name(0, "A", 0);
  name(1, "B", 0);
  name(3, "D", 4);
  table.setTeamButton(0, 0, true);  // nobody's button 0 is taken
  table.setTeamButton(3, 4, true);  // already held
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(table.row(1).button, 0);
}

TEST_F(Table, OnlyActiveRowsGiveUpButtons) {
  table.setTeamCount(2);
  name(0, "A", 1);
  name(1, "B", 2);
  name(4, "E", 0);
  name(6, "G", 2);
  table.setTeamButton(4, 1, true);
  EXPECT_EQ(take(), (Events{"beep info", "log 0|A|0|0|0", "log 4|E|1|0|0"}));
  table.setTeamButton(0, 2, true);  // row 6 is inactive and keeps its 2
  EXPECT_EQ(take(), (Events{"beep info", "log 1|B|0|0|0", "log 0|A|2|0|0"}));
  EXPECT_EQ(table.row(6).button, 2);
  EXPECT_EQ(table.row(4).button, 1);
}

TEST_F(Table, ScoreAndMoneyAlwaysStoreLogThenRefresh) {
  name(0, "A");
  table.setTeamScore(0, 0, true);  // unchanged value still logs
  table.setTeamMoney(0, 180, true);
  table.setTeamScore(0, -2, false);
  EXPECT_EQ(take(), (Events{"log 0|A|0|0|0", "refresh", "log 0|A|0|180|0", "refresh", "refresh"}));
  EXPECT_EQ(table.row(0).score, -2);
}

TEST_F(Table, ResetLogsNamedActiveRowsThenRefreshesOnce) {
  name(1, "B", 2);
  name(4, "E");
  name(7, "H");
  for (int i = 0; i < TeamTable::kRows; ++i) table.mutableRow(i).score = 5;
  table.resetScores(250);
  EXPECT_EQ(take(), (Events{"log 1|B|2|250|0", "log 4|E|0|250|0", "log 7|H|0|250|0", "refresh"}));
  for (int i = 0; i < TeamTable::kRows; ++i) {
    EXPECT_EQ(table.row(i).money, 250);
    EXPECT_EQ(table.row(i).score, 0);
  }
  EXPECT_EQ(table.row(1).button, 2);

  table.setTeamCount(2);
  table.resetScores(10);
  EXPECT_EQ(take(), (Events{"log 1|B|2|10|0", "refresh"}));
  EXPECT_EQ(table.row(4).money, 250);
}

// A failed append ends the operation where it happened: rows already logged
// keep their change, the row whose line failed is put back, so the table never
// shows what the log lacks.
TEST_F(Table, LogFailureStopsTheRestOfTheOperation) {
  name(2, "C");
  name(5, "F", 3);
  journal.failOnLine = 0;
  EXPECT_THROW(table.setTeamButton(2, 3, true), ScoreLogError);
  EXPECT_EQ(take(), Events{"beep info"});
  EXPECT_EQ(table.row(5).button, 3);  // its line failed: still holds the button
  EXPECT_EQ(table.row(2).button, 0);  // never reached

  journal.failOnLine = journal.appends + 1;  // the second of three named rows
  table.mutableRow(5).money = 40;
  table.mutableRow(5).score = 4;
  name(6, "G");
  EXPECT_THROW(table.resetScores(99), ScoreLogError);
  EXPECT_EQ(take(), Events{"log 2|C|0|99|0"});
  EXPECT_EQ(table.row(2).money, 99);  // logged: stays reset
  EXPECT_EQ(table.row(5).money, 40);  // its line failed: as before
  EXPECT_EQ(table.row(5).score, 4);
  EXPECT_EQ(table.row(6).money, 0);  // never reached

  journal.failOnLine = journal.appends;
  EXPECT_THROW(table.setTeamScore(2, 7, true), ScoreLogError);
  EXPECT_TRUE(take().empty());  // no refresh
  EXPECT_EQ(table.row(2).score, 0);

  journal.failOnLine = journal.appends;
  EXPECT_THROW(table.setTeamName(7, "H", true), ScoreLogError);
  EXPECT_EQ(table.row(7).name, "");
  EXPECT_EQ(table.row(7).money, 0);  // the capital came with the failed naming
  journal.failOnLine = -1;
  table.setTeamName(7, "H", true);  // typing it again logs it now
  EXPECT_EQ(take(), Events{"log 7|H|0|200|0"});
}

// A replay's rows replace every row, active or not, and nothing is logged,
// beeped or refreshed.
TEST_F(Table, StoreRowsTakesEveryRowAndSaysNothing) {
  table.setTeamCount(2);
  TeamRows rows;
  for (int i = 0; i < TeamTable::kRows; ++i) {
    rows[static_cast<std::size_t>(i)] = TeamRecord{"R" + std::to_string(i), i, 10 * i, -i};
  }
  table.storeRows(rows);
  EXPECT_TRUE(take().empty());
  for (int i = 0; i < TeamTable::kRows; ++i) {
    EXPECT_EQ(LogLine::format(i, table.row(i)),
              LogLine::format(i, rows[static_cast<std::size_t>(i)]));
  }
}

TEST(TableWithoutViews, RefreshBeforeAnyWindowIsHarmless) {
  Journal journal;
  TeamTable table(journal, journal);
  table.setTeamScore(0, 3, false);
  table.refreshTeamViews();
  EXPECT_TRUE(journal.events.empty());
  EXPECT_EQ(table.row(0).score, 3);
}

}  // namespace
