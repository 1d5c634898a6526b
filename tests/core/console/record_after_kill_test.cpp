// The game record after the console was killed at any point of a verdict, an
// undo or a redo: the score log is written first and the record follows, so a
// kill between them leaves the record behind the log. After the restart the
// record holds every score change the log holds, in the step that made it, and
// the results (what every report and the "Итоги" window show) add up to the
// log's scores.
//
// A kill is simulated by a copy of the files taken before one of the console's
// file-system calls (a killed process loses nothing it wrote, and writes
// nothing more); every call of the verdict is one kill point.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "log/ScoreLogFormat.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

using Files = std::map<std::string, std::string>;
using V = buzz::Verdict;

const std::string kRecord(kGameRecordFileName);
const std::string kNames[] = {"Альфа", "Бета"};

// Each format up to its verdict box for the first team, and what "Да" gives it.
struct VerdictCase {
  const char* name;
  GameType type;
  std::function<void(Rig&)> toBox;
  std::int32_t points;
};

void PrintTo(const VerdictCase& c, std::ostream* os) {
  *os << c.name;
}

const VerdictCase kCases[] = {
    {"Brainzion", GameType::Brainzion,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.run(200);
     },
     1},
    {"BrainRing", GameType::BrainRing,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.engine.OnRestart();
       rig.run(1300);
     },
     1},
    {"OwnGame", GameType::OwnGame,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.run(300);
     },
     10},
    {"MultiBrain", GameType::MultiBrain,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.engine.OnRestart();
       rig.run(1100);
     },
     1},
};

// The console started again on the files a kill left.
struct Restarted {
  Restarted(const Files& left, GameType type) {
    files.files = left;
    console =
        std::make_unique<Console>(Rig::settingsFor(type, "CON"),
                                  ConsolePorts{clock, random, sounds, beeper, nullptr, files, out});
  }
  RecordContents record() { return readGameRecord(files, kRecord); }
  Results results() { return computeResults(record().lines, "game"); }
  const TeamRecord& row(int i) const { return console->teamTable().row(i); }

  MemoryFileSystem files;
  FakeClock clock;
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  std::ostringstream out;
  std::unique_ptr<Console> console;
};

const TeamResult* findTeam(const Results& r, const std::string& name) {
  for (const TeamResult& t : r.standings)
    if (t.name == name) return &t;
  return nullptr;
}

std::vector<const ResultEvent*> verdicts(const Results& r) {
  std::vector<const ResultEvent*> out;
  for (const ResultEvent& e : r.events)
    if (e.kind == ResultEvent::Kind::Verdict) out.push_back(&e);
  return out;
}

// The record read back whole, and results that stand where the log stands:
// every team's score and money, and points by range that add up to the score
// (the game began at 0), as the JSON report says too.
void expectLevelWithTheLog(Restarted& after, const std::string& where) {
  const RecordContents record = after.record();
  EXPECT_EQ(record.skipped, 0u) << where;
  const Results r = computeResults(record.lines, "game");
  const std::string json = jsonReport(r);
  for (int i = 0; i < 2; ++i) {
    const TeamResult* t = findTeam(r, kNames[i]);
    ASSERT_NE(t, nullptr) << where << ": " << kNames[i];
    EXPECT_EQ(t->score, after.row(i).score) << where << ": " << kNames[i];
    EXPECT_EQ(t->money, after.row(i).money) << where << ": " << kNames[i];
    const std::int32_t points =
        std::accumulate(t->pointsByRange.begin(), t->pointsByRange.end(), std::int32_t{0});
    EXPECT_EQ(points, t->score) << where << ": points by range of " << kNames[i]
                                << " miss a change the log holds";
  }
  const std::string ranges = "\"points_by_range\":[" + std::to_string(after.row(0).score) + "]";
  EXPECT_NE(json.find(ranges), std::string::npos) << where << "\n" << json;
}

class RecordAfterKill : public ::testing::TestWithParam<VerdictCase> {
 protected:
  RecordAfterKill() : rig(GetParam().type) {
    rig.page.holdBoxes = true;  // the test gives the verdict itself
    std::array<std::string, TeamTable::kRows> names;
    names[0] = kNames[0];
    names[1] = kNames[1];
    rig.console.renameTeams(names);
    rig.console.assignButton(0, 1);
    rig.console.assignButton(1, 2);
    GetParam().toBox(rig);
    rig.pressButton(1);
    rig.run(10);
  }

  // The files before every file-system call of action, and after the last.
  std::vector<Files> killPoints(const std::function<void()>& action) {
    std::vector<Files> points;
    rig.disk.beforeCall = [&](FaultyFileSystem::Op, const std::string&) {
      if (points.empty() || points.back() != rig.files.files) points.push_back(rig.files.files);
    };
    action();
    rig.disk.beforeCall = nullptr;
    points.push_back(rig.files.files);
    return points;
  }

  Rig rig;
};

TEST_P(RecordAfterKill, AVerdictKilledAtAnyPointHasItsPointsInTheRecord) {
  ASSERT_TRUE(rig.boxOpen());
  const std::vector<Files> points = killPoints([&] { rig.console.giveVerdict(V::Yes); });
  ASSERT_EQ(rig.row(0).score, GetParam().points);
  int logAhead = 0;  // kill points where the log held the verdict's score, the record not yet
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::string where = "kill point " + std::to_string(k);
    Restarted after(points[k], GetParam().type);
    const std::string left = points[k].count(kRecord) != 0 ? points[k].at(kRecord) : "";
    const bool recorded =
        left.find("\"score\":" + std::to_string(GetParam().points)) != std::string::npos;
    if (after.row(0).score == GetParam().points && !recorded) ++logAhead;
    expectLevelWithTheLog(after, where);
    const Results r = after.results();
    const std::vector<const ResultEvent*> given = verdicts(r);
    const bool scored = after.row(0).score == GetParam().points;
    if (scored) {
      // The log holds the verdict's score: the record holds the verdict and its points.
      ASSERT_EQ(given.size(), 1u) << where;
      EXPECT_EQ(given[0]->points, GetParam().points) << where;
      EXPECT_FALSE(given[0]->undone) << where;
      EXPECT_EQ(findTeam(r, kNames[0])->right, 1) << where;
    } else {
      EXPECT_EQ(after.row(0).score, 0) << where;
      for (const ResultEvent* e : given) EXPECT_EQ(e->points, 0) << where;
    }
    // Started again at once: nothing more to catch up.
    const std::string once = after.files.files[kRecord];
    after.console.reset();
    Restarted again(after.files.files, GetParam().type);
    const std::string twice = again.files.files[kRecord];
    EXPECT_EQ(twice.find("\"recovered\"", once.size()), std::string::npos) << where;
  }
  EXPECT_GT(logAhead, 0) << "no kill point fell between the log's line and the record's";
}

// An undo, then a redo after the restart: a kill between the log's lines of
// the undo and the record's leaves the record without its "undo" line too.
TEST_P(RecordAfterKill, AnUndoKilledAtAnyPointTakesTheVerdictBackInTheRecord) {
  rig.console.giveVerdict(V::Yes);
  rig.engine.OnStart();
  const std::vector<Files> points = killPoints([&] { rig.console.undo(); });
  ASSERT_EQ(rig.row(0).score, 0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::string where = "kill point " + std::to_string(k);
    Restarted after(points[k], GetParam().type);
    expectLevelWithTheLog(after, where);
    const bool undone = after.row(0).score == 0;
    {
      const Results r = after.results();
      const std::vector<const ResultEvent*> given = verdicts(r);
      ASSERT_EQ(given.size(), 1u) << where;
      EXPECT_EQ(given[0]->undone, undone) << where;
      EXPECT_EQ(findTeam(r, kNames[0])->right, undone ? 0 : 1) << where;
    }
    // The record's steps are the log's: what the restarted console takes
    // back or brings again is the verdict.
    if (undone) {
      ASSERT_TRUE(after.console->canRedo()) << where;
      after.console->redo();
    } else {
      after.console->undo();
    }
    expectLevelWithTheLog(after, where + ", then " + (undone ? "redone" : "undone"));
    const Results r = after.results();
    const std::vector<const ResultEvent*> given = verdicts(r);
    ASSERT_EQ(given.size(), 1u) << where;
    EXPECT_EQ(given[0]->undone, !undone) << where;
    EXPECT_EQ(given[0]->points, GetParam().points) << where;
  }
}

// A redo killed at any point brings the verdict back in the record.
TEST_P(RecordAfterKill, ARedoKilledAtAnyPointBringsTheVerdictBackInTheRecord) {
  rig.console.giveVerdict(V::Yes);
  rig.engine.OnStart();
  rig.console.undo();
  const std::vector<Files> points = killPoints([&] { rig.console.redo(); });
  ASSERT_EQ(rig.row(0).score, GetParam().points);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::string where = "kill point " + std::to_string(k);
    Restarted after(points[k], GetParam().type);
    expectLevelWithTheLog(after, where);
    const bool redone = after.row(0).score == GetParam().points;
    const Results r = after.results();
    const std::vector<const ResultEvent*> given = verdicts(r);
    ASSERT_EQ(given.size(), 1u) << where;
    EXPECT_EQ(given[0]->undone, !redone) << where;
    EXPECT_EQ(findTeam(r, kNames[0])->right, redone ? 1 : 0) << where;
  }
}

// "Обнулить счет" after a verdict, killed before it cleared the record: the
// rows it zeroed are a change of their own, never the verdict's.
TEST_P(RecordAfterKill, AResetKilledAtAnyPointLeavesTheVerdictItsPoints) {
  rig.console.giveVerdict(V::Yes);
  const std::vector<Files> points = killPoints([&] { rig.console.resetScores(); });
  ASSERT_EQ(rig.row(0).score, 0);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::string where = "kill point " + std::to_string(k);
    Restarted after(points[k], GetParam().type);
    expectLevelWithTheLog(after, where);
    const Results r = after.results();
    // Once cleared, the record holds no verdict: a new game began.
    for (const ResultEvent* e : verdicts(r)) EXPECT_EQ(e->points, GetParam().points) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, RecordAfterKill, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buzz::testing
