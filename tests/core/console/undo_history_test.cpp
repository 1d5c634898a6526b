// "Отменить" and "Вернуть": changes taken back and brought again by appending
// ordinary lines, one step at a time, and the history read back from the log
// and its journal after a restart or a crash. After every step the table must
// equal what the log replays to.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "log/LogReplay.h"
#include "platform/MemoryFile.h"
#include "support/ConsoleInternals.h"
#include "support/FakePlatform.h"
#include "support/FaultyFileSystem.h"
#include "support/MemoryFileSystem.h"

namespace buzz::testing {
namespace {

// A console on a log in memory, which can be started again over the same files.
struct UndoRig {
  explicit UndoRig(GameType type = GameType::MultiBrain) : type_(type) { start(); }

  void start() {
    console.reset();
    ConsoleSettings s;
    s.format = &buzz::FormatCatalog::builtIn(type_);
    s.logPath = "scores.log";
    console = std::make_unique<Console>(
        s, ConsolePorts{clock, random, sounds, beeper, nullptr, files, out});
  }
  TeamTable& teams() { return buzz::ConsoleInternals::teams(*console); }
  std::string& log() { return memory.files["scores.log"]; }
  std::size_t lines() {
    std::size_t n = 0;
    for (char c : log()) n += c == '\n' ? 1 : 0;
    return n;
  }

  // The rows the log replays to, as a fresh start would see them.
  TeamRows replayed() {
    const std::string bytes = log();
    LogLineReader reader(std::make_unique<MemoryFile>(bytes), "scores.log");
    return replayRows(reader, TeamRows{}, teams().teamCount());
  }
  // name/button/money/score of the rows, for comparing.
  static std::string dump(const TeamRows& rows) {
    std::string s;
    for (const TeamRecord& r : rows) {
      s += r.name + "/" + std::to_string(r.button) + "/" + std::to_string(r.money) + "/" +
           std::to_string(r.score) + ";";
    }
    return s;
  }
  std::string table() { return dump(teams().rows()); }

  GameType type_;
  FakeClock clock;
  ScriptedRandom random;
  FakeSounds sounds;
  FakeBeeper beeper;
  MemoryFileSystem memory;
  buzz::testing::FaultyFileSystem files{memory};  // fails a step when told to
  std::ostringstream out;
  std::unique_ptr<Console> console;
};

// The table after each of a few changes, to compare undo and redo with.
struct Played {
  std::vector<std::string> states;  // states[k]: after k changes
};

Played playFourChanges(UndoRig& rig) {
  Played p;
  TeamTable& t = rig.teams();
  p.states.push_back(rig.table());
  // Names outside ASCII: the history reads them back from the log's
  // Windows-1251 as the table holds them.
  t.setTeamName(0, "Аист", true);  // 1 line
  p.states.push_back(rig.table());
  t.setTeamButton(0, 3, true);  // 1 line
  p.states.push_back(rig.table());
  t.setTeamName(1, "Ёжики", true);
  t.setTeamButton(1, 3, true);  // takes 3 from A: two lines, one change
  p.states.push_back(rig.table());
  {
    const TeamTable::Change verdict(t);  // money and score: one change
    t.setTeamMoney(1, 150, true);
    t.setTeamScore(1, 2, true);
  }
  p.states.push_back(rig.table());
  return p;
}

TEST(Undo, StepsBackOneChangeAtATimeAndForwardAgain) {
  UndoRig rig;
  const Played p = playFourChanges(rig);
  // Naming B was a change of its own too: five steps in all.
  ASSERT_EQ(rig.console->history().undoSteps(), 5u);
  const std::size_t before = rig.lines();

  rig.console->undo();  // the verdict, whole
  EXPECT_EQ(rig.table(), p.states[3]);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
  EXPECT_EQ(rig.lines(), before + 1);  // only row 1 changed: one line
  rig.console->undo();                 // B takes 3 from A
  rig.console->undo();                 // naming B
  EXPECT_EQ(rig.table(), p.states[2]);
  EXPECT_EQ(rig.teams().row(0).button, 3);  // A has its button back
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());

  rig.console->redo();
  rig.console->redo();
  EXPECT_EQ(rig.table(), p.states[3]);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
  EXPECT_TRUE(rig.console->canRedo());
  // A new change drops what could still be brought again.
  rig.teams().setTeamScore(0, 7, true);
  EXPECT_FALSE(rig.console->canRedo());
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
}

TEST(Undo, UndoAndRedoGoOnWhereTheyWereAfterARestart) {
  UndoRig rig;
  const Played p = playFourChanges(rig);
  rig.console->undo();
  rig.console->undo();
  const std::string afterTwo = rig.table();
  rig.start();  // the console starts again on the same files
  EXPECT_EQ(rig.table(), afterTwo);
  EXPECT_EQ(rig.console->history().undoSteps(), 3u);
  EXPECT_EQ(rig.console->history().redoSteps(), 2u);
  rig.console->redo();
  rig.console->redo();
  EXPECT_EQ(rig.table(), p.states[4]);
  for (int k = 0; k < 5; ++k) rig.console->undo();
  EXPECT_EQ(rig.table(), p.states[0]);
  EXPECT_FALSE(rig.console->canUndo());
  rig.start();
  EXPECT_EQ(rig.table(), p.states[0]);
  EXPECT_EQ(rig.console->history().redoSteps(), 5u);
}

TEST(Undo, AVerdictCutShortByACrashIsOneStepAfterTheRestart) {
  UndoRig rig;
  rig.teams().setTeamName(0, "A", true);
  const std::string named = rig.table();
  std::map<std::string, std::string> atKill;
  {
    const TeamTable::Change verdict(rig.teams());
    rig.teams().setTeamMoney(0, 150, true);
    rig.teams().setTeamScore(0, 1, true);
    // Killed here: the journal saw the change begin, never end.
    atKill = rig.memory.files;
  }
  rig.memory.files = atKill;
  EXPECT_EQ(rig.memory.files["scores.log.undo"].find("E "), std::string::npos);
  rig.start();
  ASSERT_EQ(rig.console->history().undoSteps(), 2u);
  rig.console->undo();
  EXPECT_EQ(rig.table(), named);
  // The start closed the open change: later lines are steps of their own.
  rig.teams().setTeamScore(0, 5, true);
  rig.start();
  EXPECT_EQ(rig.console->history().undoSteps(), 2u);
}

// The journal hears of a change before its second line: a second line that
// never lands leaves a change of one line, closed, and later lines are steps
// of their own after a restart.
TEST(Undo, AChangeWhoseSecondLineFailedIsItsFirstLineAlone) {
  UndoRig rig;
  rig.teams().setTeamName(0, "A", true);
  // The append after the journal's record of the change is the second line's.
  bool armed = false;
  rig.files.beforeCall = [&](FaultyFileSystem::Op op, const std::string& path) {
    if (armed || op != FaultyFileSystem::Op::Append || path != "scores.log.undo") return;
    armed = true;
    rig.files.failNth(FaultyFileSystem::Op::Append, 2, "No space left on device");
  };
  EXPECT_THROW(
      {
        const TeamTable::Change verdict(rig.teams());
        rig.teams().setTeamMoney(0, 150, true);
        rig.teams().setTeamScore(0, 1, true);
      },
      ScoreLogError);
  rig.files.beforeCall = nullptr;
  ASSERT_TRUE(armed);
  EXPECT_NE(rig.memory.files["scores.log.undo"].find("G "), std::string::npos);
  EXPECT_NE(rig.memory.files["scores.log.undo"].find("E "), std::string::npos);
  const std::string paid = rig.table();
  rig.teams().setTeamScore(0, 5, true);
  rig.start();
  EXPECT_EQ(rig.console->history().undoSteps(), 3u);
  rig.console->undo();
  EXPECT_EQ(rig.table(), paid);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
}

TEST(Undo, AnUndoWhoseLinesNeverReachedTheLogDidNotHappen) {
  UndoRig rig;
  const Played p = playFourChanges(rig);
  // The journal is told (the first write), then the log cannot be written.
  const std::string logBefore = rig.log();
  rig.files.failNth(buzz::testing::FaultyFileSystem::Op::Append, 2, "No space left on device");
  EXPECT_THROW(rig.console->undo(), ScoreLogError);
  EXPECT_EQ(rig.log(), logBefore);
  EXPECT_NE(rig.memory.files["scores.log.undo"].find("U "), std::string::npos);
  EXPECT_EQ(rig.table(), p.states[4]);
  EXPECT_TRUE(rig.console->canUndo());
  // Other lines now lie where the undo meant to write.
  rig.teams().setTeamScore(0, 9, true);
  rig.start();
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
  EXPECT_EQ(rig.console->history().undoSteps(), 6u);
  EXPECT_EQ(rig.console->history().redoSteps(), 0u);
  rig.console->undo();
  EXPECT_EQ(rig.table(), p.states[4]);
}

TEST(Undo, TheProtocolPageStartsANewHistory) {
  UndoRig rig;
  playFourChanges(rig);
  rig.console->undo();
  rig.console->saveProtocol("0|A|0|0|0\r\n1|B|3|150|2\r\n");
  EXPECT_FALSE(rig.console->canUndo());
  EXPECT_FALSE(rig.console->canRedo());
  rig.teams().setTeamScore(1, 4, true);
  rig.start();
  EXPECT_EQ(rig.console->history().undoSteps(), 1u);
  rig.console->undo();
  EXPECT_EQ(rig.teams().row(1).score, 2);
  EXPECT_FALSE(rig.console->canUndo());
}

TEST(Undo, NothingChangedIsNoStepAndAForeignJournalIsPassedOver) {
  UndoRig rig;
  rig.teams().setTeamName(0, "A", true);
  rig.console->writeCurrentScores();  // the protocol page's snapshot changes nothing
  EXPECT_EQ(rig.console->history().undoSteps(), 1u);
  // A log written elsewhere beside this journal: every line is a step.
  rig.log() = "0|X|1|200|0\r\n1|Y|2|200|0\r\n0|X|1|200|4\r\n";
  rig.start();
  EXPECT_EQ(rig.console->history().undoSteps(), 3u);
  rig.console->undo();
  EXPECT_EQ(rig.teams().row(0).score, 0);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
}

TEST(Undo, TheHallHearsWhatCanBeDone) {
  UndoRig rig;
  EXPECT_FALSE(rig.console->facts().snapshot().canUndo);
  rig.teams().setTeamName(0, "A", true);
  EXPECT_TRUE(rig.console->facts().snapshot().canUndo);
  rig.console->undo();
  EXPECT_FALSE(rig.console->facts().snapshot().canUndo);
  EXPECT_TRUE(rig.console->facts().snapshot().canRedo);
  EXPECT_EQ(rig.console->facts().snapshot().teams[0].name, "");
}

// One file step fails while the console writes: the score log's line, or a
// record of the journal beside it. Whatever the quiz master was then told, the
// team rows, the log's replay and what undo does must agree, before a restart
// and after it, also once the game has gone on.
enum class Action { FirstLine, Verdict, Undo };

struct FailedStep {
  const char* name;
  Action action;
  const char* file;  // the path whose call fails; a folder sync fails whatever folder
  buzz::testing::FaultyFileSystem::Op op;
  int nth;  // the nth such call during the action
};

void PrintTo(const FailedStep& c, std::ostream* os) {
  *os << c.name;
}

constexpr const char* kLog = "scores.log";
constexpr const char* kJournal = "scores.log.undo";

class UndoAfterFailedStep : public ::testing::TestWithParam<FailedStep> {};

std::vector<std::string> undoToTheStart(UndoRig& rig) {
  std::vector<std::string> tables;
  while (rig.console->canUndo()) {
    rig.console->undo();
    tables.push_back(rig.table());
  }
  return tables;
}

TEST_P(UndoAfterFailedStep, LogScreenAndUndoAgreeBeforeAndAfterARestart) {
  using Op = buzz::testing::FaultyFileSystem::Op;
  const FailedStep& c = GetParam();
  UndoRig rig;
  TeamTable& t = rig.teams();
  if (c.action == Action::FirstLine) {
    // The start made an empty log; gone again, the first line makes it anew.
    rig.memory.files.erase(kLog);
  } else {
    t.setTeamName(0, "A", true);
    t.setTeamScore(0, 5, true);
  }

  int seen = 0;
  bool failed = false;
  rig.files.beforeCall = [&](Op op, const std::string& path) {
    if (op != c.op || (path != c.file && op != Op::SyncFolder) || ++seen != c.nth) return;
    rig.files.failNext(op, "Input/output error");
    failed = true;
  };
  try {
    switch (c.action) {
      case Action::FirstLine:
        t.setTeamName(0, "A", true);
        break;
      case Action::Verdict: {
        const TeamTable::Change verdict(t);
        t.setTeamMoney(0, 150, true);
        t.setTeamScore(0, 6, true);
        break;
      }
      case Action::Undo:
        rig.console->undo();
        break;
    }
  } catch (const ScoreLogError&) {
    // The quiz master is told; what counts is what stays.
  }
  rig.files.beforeCall = nullptr;
  ASSERT_TRUE(failed);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());

  // The game goes on.
  t.setTeamScore(0, 9, true);
  EXPECT_EQ(UndoRig::dump(rig.replayed()), rig.table());
  const std::string table = rig.table();
  const std::size_t redoSteps = rig.console->history().redoSteps();
  const auto files = rig.memory.files;
  const std::vector<std::string> undone = undoToTheStart(rig);

  rig.memory.files = files;
  rig.start();
  EXPECT_EQ(rig.table(), table);
  EXPECT_EQ(rig.console->history().redoSteps(), redoSteps);
  EXPECT_EQ(undoToTheStart(rig), undone);
}

using Op = buzz::testing::FaultyFileSystem::Op;

INSTANTIATE_TEST_SUITE_P(
    EachStep, UndoAfterFailedStep,
    ::testing::Values(
        // The first line of a new log.
        FailedStep{"LogOpen", Action::FirstLine, kLog, Op::OpenAppendable, 1},
        FailedStep{"LogWrite", Action::FirstLine, kLog, Op::Append, 1},
        FailedStep{"LogSync", Action::FirstLine, kLog, Op::Sync, 1},
        FailedStep{"LogClose", Action::FirstLine, kLog, Op::Close, 1},
        FailedStep{"LogFolderSync", Action::FirstLine, kLog, Op::SyncFolder, 1},
        // A verdict's second line.
        FailedStep{"VerdictLogSync", Action::Verdict, kLog, Op::Sync, 2},
        FailedStep{"VerdictLogClose", Action::Verdict, kLog, Op::Close, 2},
        // The record that opens a change of two lines (it makes the journal).
        FailedStep{"GroupOpen", Action::Verdict, kJournal, Op::OpenAppendable, 1},
        FailedStep{"GroupWrite", Action::Verdict, kJournal, Op::Append, 1},
        FailedStep{"GroupSync", Action::Verdict, kJournal, Op::Sync, 1},
        FailedStep{"GroupClose", Action::Verdict, kJournal, Op::Close, 1},
        FailedStep{"GroupFolderSync", Action::Verdict, kJournal, Op::SyncFolder, 1},
        // The record that closes it.
        FailedStep{"EndOpen", Action::Verdict, kJournal, Op::OpenAppendable, 2},
        FailedStep{"EndWrite", Action::Verdict, kJournal, Op::Append, 2},
        FailedStep{"EndSync", Action::Verdict, kJournal, Op::Sync, 2},
        FailedStep{"EndClose", Action::Verdict, kJournal, Op::Close, 2},
        // An undo: its record (which makes the journal), then its line.
        FailedStep{"UndoRecordOpen", Action::Undo, kJournal, Op::OpenAppendable, 1},
        FailedStep{"UndoRecordWrite", Action::Undo, kJournal, Op::Append, 1},
        FailedStep{"UndoRecordSync", Action::Undo, kJournal, Op::Sync, 1},
        FailedStep{"UndoRecordClose", Action::Undo, kJournal, Op::Close, 1},
        FailedStep{"UndoRecordFolderSync", Action::Undo, kJournal, Op::SyncFolder, 1},
        FailedStep{"UndoLineOpen", Action::Undo, kLog, Op::OpenAppendable, 1},
        FailedStep{"UndoLineWrite", Action::Undo, kLog, Op::Append, 1},
        FailedStep{"UndoLineSync", Action::Undo, kLog, Op::Sync, 1},
        FailedStep{"UndoLineClose", Action::Undo, kLog, Op::Close, 1}),
    [](const ::testing::TestParamInfo<FailedStep>& info) { return info.param.name; });

}  // namespace
}  // namespace buzz::testing
