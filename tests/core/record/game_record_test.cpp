// Scripted games on the fake clock: what the record beside the log holds, and
// the results and reports made of it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/EngineRig.h"
#include "text/Cp1251.h"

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
    const std::string names[] = {*utf8ToCp1251("Сова"), "<script>alert(1)</script>",
                                 "=HYPERLINK(\"x\";\"y\")"};
    for (int i = 0; i < 3; ++i) {
      rig.ctx.teams.setTeamName(i, names[i], true);
      rig.ctx.teams.setTeamButton(i, i + 1, true);
    }
    rig.ctx.teams.refreshTeamViews();
    keys = static_cast<FakeSource*>(
        rig.console.addSource(std::make_unique<FakeSource>(SourceKind::Keyboard)));
    phone = static_cast<FakeSource*>(
        rig.console.addSource(std::make_unique<FakeSource>(SourceKind::Network)));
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
  Results results() { return computeResults(readGameRecord(rig.files, kRecord).lines, "game-1"); }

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
  EXPECT_EQ(owl.medianReaction(), 12600);
  EXPECT_EQ(cmd.reactions, (std::vector<std::int64_t>{14100, 18100}));
  EXPECT_TRUE(script.reactions.empty());
  EXPECT_EQ(r.standings.front().name, "Сова");
}

}  // namespace
}  // namespace buzz::testing
