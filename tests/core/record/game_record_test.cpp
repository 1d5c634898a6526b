// Scripted games on the fake clock: what the record beside the log holds, and
// the results and reports made of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>

#include "link/KeyboardSource.h"
#include "net/NetworkSource.h"
#include "record/GameRecord.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/EngineRig.h"
#include "support/FaultyFileSystem.h"

namespace buzz::testing {
namespace {

using V = buzz::Verdict;

constexpr const char* kRecord = "game-record.jsonl";

std::string golden(const std::string& name) {
  return std::string(BUZZ_TESTS_DIR) + "/core/record/golden/" + name;
}

// Compares text with a golden file; BUZZ_UPDATE_GOLDEN=1 rewrites the file.
void expectGolden(const std::string& name, const std::string& text) {
  const std::string path = golden(name);
  if (std::getenv("BUZZ_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::ostringstream want;
  want << in.rdbuf();
  EXPECT_EQ(text, want.str()) << name << " differs; BUZZ_UPDATE_GOLDEN=1 rewrites it";
}

// Three teams of "Мультибрейн", one named as players will: the report must
// show such names as text.
struct Game {
  Game() : rig(GameType::MultiBrain) {
    rig.ctx.teams.setTeamCount(3);
    // Registered as on the registration page: with log lines, which undo reads.
    const std::string names[] = {"Сова", "<script>alert(1)</script>", "=HYPERLINK(\"x\";\"y\")"};
    for (int i = 0; i < 3; ++i) {
      rig.ctx.teams.setTeamName(i, names[i], true);
      rig.ctx.teams.setTeamButton(i, i + 1, true);
    }
    rig.ctx.teams.refreshTeamViews();
    keys = static_cast<FakeSource*>(
        rig.console.addSource(std::make_unique<FakeSource>(KeyboardSource::kDescriptor)));
    phone = static_cast<FakeSource*>(
        rig.console.addSource(std::make_unique<FakeSource>(NetworkSource::kDescriptor)));
  }

  // "Вопрос", "Время!", and the one-second signal until the window opens.
  void toWindow() {
    rig.engine.OnStart();
    rig.engine.OnRestart();
    rig.run(1010);
  }
  void press(FakeSource& source, std::uint16_t mask) {
    source.pending.push_back({MCR_EV_KEY, mask, rig.boxTime()});
    rig.run(10);
  }

  // Q1: the box, right after 25 ms. Q2: a false start, then a tie drawn for
  // the third team, wrong; the first team by keyboard, right. Q3: a phone,
  // right, taken back with "Отменить".
  void play() {
    toWindow();
    rig.run(250);
    rig.page.verdicts = {V::Yes};
    press(rig.link, buttonMask(1));

    rig.engine.OnStart();
    rig.run(200);
    press(rig.link, buttonMask(2));  // before the signal
    rig.engine.OnRestart();
    rig.run(1010);
    rig.run(400);
    rig.random.script = {1};
    rig.page.verdicts = {V::No};
    press(rig.link, buttonMask(1) | buttonMask(3));
    rig.run(500);  // past the lock-out of the owl's button
    rig.page.verdicts = {V::Yes};
    press(*keys, buttonMask(1));

    toWindow();
    rig.run(800);
    rig.page.verdicts = {V::Yes};
    press(*phone, buttonMask(3));
    rig.run(100);
    rig.console.undo();
  }

  std::string record() { return rig.files.files[kRecord]; }
  Results results() {
    return computeResults(readGameRecord(rig.files, kRecord).lines, kRecord, 10, "Клуб-А");
  }

  Rig rig;
  FakeSource* keys = nullptr;
  FakeSource* phone = nullptr;
};

const TeamResult& team(const Results& r, const std::string& name) {
  for (const TeamResult& t : r.standings)
    if (t.name == name) return t;
  static const TeamResult none;
  ADD_FAILURE() << "no team " << name;
  return none;
}

TEST(GameRecord, ScriptedGameGivesTheRecordAndReportsOfTheGoldenFiles) {
  Game g;
  g.play();
  expectGolden("game-record.jsonl", g.record());
  const Results r = g.results();
  expectGolden("game.csv", csvReport(r, ReportLanguage::Russian));
  expectGolden("game.en.csv", csvReport(r, ReportLanguage::English));
  expectGolden("game.html", htmlReport(r, ReportLanguage::Russian));
  expectGolden("game.json", jsonReport(r));
}

TEST(GameRecord, ResultsCountWhatTheQuizMasterDecided) {
  Game g;
  g.play();
  const Results r = g.results();
  ASSERT_EQ(r.standings.size(), 3u);
  EXPECT_EQ(r.games.front().questions, 3u);
  const TeamResult& owl = team(r, "Сова");
  const TeamResult& script = team(r, "<script>alert(1)</script>");
  const TeamResult& cmd = team(r, "=HYPERLINK(\"x\";\"y\")");
  // The scores are the log's: the undone phone answer is off the third team.
  EXPECT_EQ(owl.score, g.rig.row(0).score);
  EXPECT_EQ(script.score, g.rig.row(1).score);
  EXPECT_EQ(cmd.score, g.rig.row(2).score);
  EXPECT_EQ(owl.right, 2);
  EXPECT_EQ(owl.wrong, 0);
  EXPECT_EQ(script.falseStarts, 1);
  EXPECT_EQ(cmd.wrong, 1);
  EXPECT_EQ(cmd.right, 0) << "the undone verdict still counted";
  // Q1 the owl alone; Q2 the draw's winner; Q3 the phone.
  EXPECT_EQ(owl.firstPresses, 1);
  EXPECT_EQ(cmd.firstPresses, 2);
  // Reaction times count from the signal's start, as the verdict box's: the
  // owl's first press of each question (Q1 1260 ms, the tie of Q2 1410 ms),
  // never its keyboard press, the second of Q2.
  EXPECT_EQ(owl.reactions, (std::vector<std::int64_t>{12600, 14100}));
  EXPECT_EQ(owl.bestReaction(), 12600);
  EXPECT_EQ(owl.medianReaction(), 13350);  // the mean of the two
  EXPECT_EQ(cmd.reactions, (std::vector<std::int64_t>{14100, 18100}));
  EXPECT_TRUE(script.reactions.empty());
  EXPECT_EQ(r.standings.front().name, "Сова");
}

// Presses no judgement follows: the team that answered wrong presses again,
// by keyboard and by phone. Both are in the record, though no box opened.
TEST(GameRecord, APressNoBoxFollowsIsInTheRecord) {
  Game g;
  g.toWindow();
  g.rig.run(300);
  g.rig.page.verdicts = {V::No};
  g.press(g.rig.link, buttonMask(1));
  g.rig.run(600);  // past the lock-out of the owl's button
  g.press(*g.keys, buttonMask(1));
  g.rig.run(500);
  g.press(*g.phone, buttonMask(1));
  g.rig.engine.OnStart();  // the next question
  std::vector<rec::Press> presses;
  std::size_t judged = 0;
  for (const RecordLine& line : readGameRecord(g.rig.files, kRecord).lines) {
    if (const auto* p = std::get_if<rec::Press>(&line)) presses.push_back(*p);
    if (std::holds_alternative<rec::Judged>(line)) ++judged;
  }
  EXPECT_EQ(judged, 1u);
  ASSERT_EQ(presses.size(), 3u);
  EXPECT_TRUE(presses[0].eligible);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(presses[i].q, 1u);
    EXPECT_EQ(presses[i].team, "Сова");
    EXPECT_FALSE(presses[i].eligible);
    EXPECT_FALSE(presses[i].falseStart);
    ASSERT_TRUE(presses[i].reaction.has_value());
  }
  EXPECT_EQ(presses[1].source, KeyboardSource::kDescriptor.key);
  EXPECT_EQ(presses[2].source, NetworkSource::kDescriptor.key);
  EXPECT_GT(*presses[2].reaction, *presses[1].reaction);
  // The report lists them among the presses.
  const std::string csv = csvReport(g.results(), ReportLanguage::English);
  EXPECT_NE(csv.find("keyboard"), std::string::npos) << csv;
}

// Whether a press could have been taken, as the engine judged it, in every
// format: a press while a box is open (the team's own or another's), of a
// team barred from the question, or swallowed by the lock-out is no chance to
// answer, and never one of the team's reaction times.
struct PressCase {
  const char* name;
  GameType type;
  std::function<void(Rig&)> play;
  struct Want {
    int row;
    bool eligible;
    bool falseStart;
    bool reaction;  // counts among the team's reaction times
  };
  std::vector<Want> presses;  // every press line, in order
};

void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

void pressNow(Rig& rig, int button) {
  rig.pressButton(button);
  rig.run(10);
}

const PressCase kPressCases[] = {
    {"Brainzion",
     GameType::Brainzion,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.run(200);
       pressNow(rig, 1);  // the first team buys
       rig.run(100);
       pressNow(rig, 2);  // the second, while the box is open
       rig.console.giveVerdict(V::No);
       rig.run(500);
       pressNow(rig, 2);  // the question goes up again: now it buys
     },
     // "Брейнцион" has neither signal nor "Время!": no reaction times.
     {{0, true, false, false}, {1, false, false, false}, {1, true, false, false}}},
    {"BrainRing",
     GameType::BrainRing,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.engine.OnRestart();
       rig.run(1300);     // the delay, the signal, into the window
       pressNow(rig, 1);  // the first team answers
       rig.run(100);
       pressNow(rig, 2);  // the second, while the verdict box is open
       rig.console.giveVerdict(V::No);
       rig.run(500);
       pressNow(rig, 1);  // the first again: it answered wrongly
       pressNow(rig, 2);  // the second, in its 20 seconds
     },
     {{0, true, false, true},
      {1, false, false, false},
      {0, false, false, false},
      {1, true, false, true}}},
    {"BrainRingFalseStart",
     GameType::BrainRing,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.run(200);
       pressNow(rig, 1);  // before "Время!": a false start
       rig.run(100);
       pressNow(rig, 2);  // while the false-start box is open
       rig.console.dismissFalseStart();
       rig.engine.OnRestart();
       rig.run(1300);
       pressNow(rig, 1);  // barred for its false start
       pressNow(rig, 2);
     },
     {{0, true, true, false},
      {1, false, false, false},
      {0, false, false, false},
      {1, true, false, true}}},
    {"OwnGame",
     GameType::OwnGame,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.run(300);
       pressNow(rig, 1);
       rig.run(100);
       pressNow(rig, 2);  // while the verdict box is open
       rig.console.giveVerdict(V::No);
       rig.run(500);
       pressNow(rig, 1);  // answered wrongly already
       pressNow(rig, 2);
     },
     {{0, true, false, true},
      {1, false, false, false},
      {0, false, false, false},
      {1, true, false, true}}},
    {"MultiBrain",
     GameType::MultiBrain,
     [](Rig& rig) {
       rig.engine.OnStart();
       rig.engine.OnRestart();
       rig.run(1100);
       pressNow(rig, 1);
       rig.run(50);
       pressNow(rig, 2);  // while the verdict box is open
       rig.run(100);
       pressNow(rig, 2);  // within its lock-out: never a press of the record
       rig.console.giveVerdict(V::No);
       rig.run(500);
       pressNow(rig, 2);
     },
     {{0, true, false, true}, {1, false, false, false}, {1, true, false, true}}},
};

class PressEligibility : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressEligibility, TheRecordSaysWhatTheEngineJudgedAndOnlyThatCounts) {
  const PressCase& c = GetParam();
  Rig rig(c.type);
  rig.page.holdBoxes = true;  // the test answers the boxes itself
  std::array<std::string, TeamTable::kRows> names;
  names[0] = "Альфа";
  names[1] = "Бета";
  rig.console.renameTeams(names);
  rig.console.assignButton(0, 1);
  rig.console.assignButton(1, 2);
  c.play(rig);
  rig.engine.OnStart();  // the next question: the last one's lines are whole

  const std::vector<RecordLine> lines = readGameRecord(rig.files, kRecord).lines;
  std::vector<rec::Press> presses;
  for (const RecordLine& line : lines)
    if (const auto* p = std::get_if<rec::Press>(&line)) presses.push_back(*p);
  ASSERT_EQ(presses.size(), c.presses.size()) << rig.files.files[kRecord];
  std::array<std::vector<std::int64_t>, 2> reactions;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const auto& want = c.presses[i];
    EXPECT_EQ(presses[i].row, want.row) << "press " << i;
    EXPECT_EQ(presses[i].eligible, want.eligible) << "press " << i;
    EXPECT_EQ(presses[i].falseStart, want.falseStart) << "press " << i;
    if (want.reaction) {
      ASSERT_TRUE(presses[i].reaction.has_value()) << "press " << i;
      reactions[static_cast<std::size_t>(want.row)].push_back(*presses[i].reaction);
    }
  }
  const Results r = computeResults(lines, "game");
  for (std::size_t row = 0; row < 2; ++row) {
    const TeamResult& t = team(r, names[row]);
    std::sort(reactions[row].begin(), reactions[row].end());
    EXPECT_EQ(t.reactions, reactions[row]) << names[row];
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PressEligibility, ::testing::ValuesIn(kPressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A verdict's points are its own change's, whatever the quiz master does
// right before or after it without a line of the record between: a rename, a
// button, the protocol page's save, and "Отменить" of what came after.
struct NeighbourCase {
  const char* name;
  std::function<void(Rig&)> before;
  std::function<void(Rig&)> after;
};

void PrintTo(const NeighbourCase& c, std::ostream* os) {
  *os << c.name;
}

void renameSecond(Rig& rig, const std::string& name) {
  std::array<std::string, TeamTable::kRows> names;
  names[0] = rig.row(0).name;
  names[1] = name;
  rig.console.renameTeams(names);
}

const NeighbourCase kNeighbourCases[] = {
    {"RenameAfter", nullptr, [](Rig& rig) { renameSecond(rig, "Гамма"); }},
    {"ButtonAfter", nullptr, [](Rig& rig) { rig.console.assignButton(1, 5); }},
    {"RenameAfterTakenBack", nullptr,
     [](Rig& rig) {
       renameSecond(rig, "Гамма");
       rig.console.undo();
     }},
    {"ProtocolSavedBefore",
     [](Rig& rig) {
       // The second team's score typed in on the protocol page.
       rig.console.saveProtocol(rig.console.readProtocol() + "1|Бета|2|200|5\r\n");
     },
     nullptr},
};

class VerdictNeighbours : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(VerdictNeighbours, TheVerdictKeepsItsPoints) {
  const NeighbourCase& c = GetParam();
  Rig rig(GameType::BrainRing);
  std::array<std::string, TeamTable::kRows> names;
  names[0] = "Альфа";
  names[1] = "Бета";
  rig.console.renameTeams(names);
  rig.console.assignButton(0, 1);
  rig.console.assignButton(1, 2);
  if (c.before) c.before(rig);
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(1300);
  rig.page.verdicts = {V::Yes};
  pressNow(rig, 1);
  ASSERT_EQ(rig.row(0).score, 1);
  if (c.after) c.after(rig);

  const Results r = computeResults(readGameRecord(rig.files, kRecord).lines, "game");
  std::vector<ResultEvent> given;
  for (const ResultEvent& e : r.events)
    if (e.kind == ResultEvent::Kind::Verdict) given.push_back(e);
  ASSERT_EQ(given.size(), 1u);
  EXPECT_EQ(given[0].points, 1);
  EXPECT_FALSE(given[0].undone);
  EXPECT_EQ(team(r, "Альфа").right, 1);
  // Points by range add up to every team's score.
  for (const TeamResult& t : r.standings) {
    std::int32_t sum = 0;
    for (const std::int32_t p : t.pointsByRange) sum += p;
    EXPECT_EQ(sum, t.score) << t.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, VerdictNeighbours, ::testing::ValuesIn(kNeighbourCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GameRecord, ATornLastLineIsCutAtStartAndTheRecordGoesOnAfterIt) {
  MemoryFileSystem files;
  {
    Game g;
    g.play();
    files.files = g.rig.files.files;
  }
  std::string& bytes = files.files[kRecord];
  const std::size_t whole = bytes.size();
  bytes += R"({"ev":"verdict","q":3,"row":2,"te)";  // killed mid-write
  EXPECT_TRUE(readGameRecord(files, kRecord).tornTail);

  std::ostringstream out;
  FakeClock clock;
  GameRecord record(kRecord, files, clock, out, "multibrain");
  TeamLines rows;
  rows[0] = {"Сова", 1, 0, 2};
  record.open(rows, 3);
  const RecordContents back = readGameRecord(files, kRecord);
  EXPECT_FALSE(back.tornTail);
  EXPECT_EQ(back.skipped, 0u);
  EXPECT_EQ(bytes.compare(0, whole, bytes, 0, whole), 0);
  ASSERT_TRUE(std::holds_alternative<rec::Team>(back.lines.back()));
  ASSERT_TRUE(std::holds_alternative<rec::Session>(back.lines[back.lines.size() - 2]));
  EXPECT_TRUE(out.str().empty());
  // The game goes on: its next question is the fourth, not a second first.
  record.onFact(fact::QuestionStarted{}, GameSnapshot{});
  const RecordContents more = readGameRecord(files, kRecord);
  EXPECT_EQ(std::get<rec::Question>(more.lines.back()).q, 4u);
}

TEST(GameRecord, AFailedWriteDropsItsLineWholeAndIsToldOnce) {
  MemoryFileSystem memory;
  buzz::testing::FaultyFileSystem files(memory);
  std::ostringstream out;
  FakeClock clock;
  GameRecord record(kRecord, files, clock, out, "brainring");
  TeamLines rows;
  rows[0] = {"Сова", 1, 0, 2};
  record.open(rows, 2);
  const GameSnapshot now;
  const auto verdict = [&](V v) { record.onFact(fact::VerdictGiven{0, v}, now); };
  verdict(V::Yes);
  // The disk fills mid-line, then the sync fails: both lines are lost, not torn.
  files.failNth(buzz::testing::FaultyFileSystem::Op::Append, 1, "No space left on device",
                IoStatus::Kind::Other, 12);
  verdict(V::No);
  files.failNext(buzz::testing::FaultyFileSystem::Op::Append, "No space left on device");
  verdict(V::No);
  verdict(V::Cancel);
  const RecordContents back = readGameRecord(memory, kRecord);
  EXPECT_EQ(back.skipped, 0u);
  ASSERT_EQ(back.lines.size(), 4u);
  EXPECT_EQ(std::get<rec::VerdictLine>(back.lines[2]).verdict, V::Yes);
  EXPECT_EQ(std::get<rec::VerdictLine>(back.lines[3]).verdict, V::Cancel);
  EXPECT_EQ(record.failures(), 2u);
  const std::string note = "Game record not written: game-record.jsonl: No space left on device\n";
  EXPECT_EQ(out.str(), note) << "one run of failures, one note";
}

TEST(GameRecord, ResettingTheScoresStartsTheRecordAfresh) {
  Game g;
  g.play();
  g.rig.ctx.teams.resetScores(200);
  const RecordContents after = readGameRecord(g.rig.files, kRecord);
  ASSERT_EQ(after.lines.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<rec::Session>(after.lines[0]));
  for (std::size_t i = 1; i < 4; ++i) {
    const auto* row = std::get_if<rec::Team>(&after.lines[i]);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->score, 0);
  }
  const Results r = computeResults(after.lines, "next");
  EXPECT_EQ(r.games.front().questions, 0u);
  EXPECT_TRUE(r.events.empty());
}

TEST(GameRecord, TwoHundredQuestionsStayWellUnderAMegabyte) {
  Game g;
  for (int q = 0; q < 200; ++q) {
    g.toWindow();
    g.rig.run(200);
    g.rig.page.verdicts = {V::No};
    g.press(g.rig.link, buttonMask(1 + q % 3));
    g.rig.run(500);
    g.rig.page.verdicts = {V::Yes};
    g.press(*g.phone, buttonMask(1 + (q + 1) % 3));
  }
  const std::string bytes = g.record();
  EXPECT_LT(bytes.size(), 400u * 1024u) << bytes.size();
  const Results r = g.results();
  EXPECT_EQ(r.games.front().questions, 200u);
  int right = 0;
  for (const TeamResult& t : r.standings) right += t.right;
  EXPECT_EQ(right, 200);
}

}  // namespace
}  // namespace buzz::testing
