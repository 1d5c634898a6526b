// The quiz master's commands as the console takes them from any front end:
// what the hall and the score log see after each, with no page in between.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>

#include "support/EngineRig.h"

namespace buzz::testing {
namespace {

struct ButtonCase {
  const char* name;
  GameType type;
  Phase afterStart;
  bool callsTime;  // the format has a restart button of its own
  friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class GameButtons : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(GameButtons, EachButtonMovesTheHallsPhase) {
  const ButtonCase& c = GetParam();
  Rig rig(c.type);
  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  const auto phase = [&] { return rig.console.facts().snapshot().phase; };
  ASSERT_EQ(phase(), Phase::Idle);

  rig.console.startQuestion();
  rig.run(20);
  EXPECT_EQ(phase(), c.afterStart);
  if (c.callsTime) {
    rig.console.callTime();
    // Past the Brain-Ring signal's random delay.
    rig.run(800);
    EXPECT_EQ(phase(), Phase::TimeCalled);
  }
  rig.console.resetQuestion();
  EXPECT_EQ(phase(), Phase::Idle);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, GameButtons,
    ::testing::Values(ButtonCase{"Brainzion", GameType::Brainzion, Phase::Question, false},
                      ButtonCase{"OwnGame", GameType::OwnGame, Phase::TimeCalled, false},
                      ButtonCase{"MultiBrain", GameType::MultiBrain, Phase::Question, true},
                      ButtonCase{"BrainRing", GameType::BrainRing, Phase::Question, true}),
    [](const auto& info) { return std::string(info.param.name); });

std::string logText(Rig& rig) {
  return rig.files.files["scores.log"];
}

TEST(TeamCommands, NamesAreUtf8OnScreenAndWindows1251InTheLog) {
  Rig rig(GameType::MultiBrain);
  std::array<std::string, TeamTable::kRows> names;
  names[0] = "Сова ёж";
  names[1] = "Snow ☃";  // no Windows-1251 byte for the snowman: the row stays unnamed
  rig.console.renameTeams(names);

  EXPECT_EQ(logText(rig), "0|\xD1\xEE\xE2\xE0 \xB8\xE6|0|200|0\r\n");
  const TeamLines& hall = rig.console.facts().snapshot().teams;
  EXPECT_EQ(hall[0].name, "Сова ёж");
  EXPECT_EQ(hall[1].name, "");

  // Two names given at once are one step back.
  names[1] = "Ёлка";
  names[2] = "Ель";
  rig.console.renameTeams(names);
  rig.console.undo();
  EXPECT_EQ(rig.console.facts().snapshot().teams[1].name, "");
  EXPECT_EQ(rig.console.facts().snapshot().teams[2].name, "");
  EXPECT_EQ(rig.console.facts().snapshot().teams[0].name, "Сова ёж");
}

TEST(TeamCommands, ANameThatWouldCutItsLogLineIsRefused) {
  Rig rig(GameType::MultiBrain);
  std::array<std::string, TeamTable::kRows> names;
  names[0] = "Совы";
  names[1] = "Орлы|7";                // would read back as "Орлы" with button 7
  names[2] = "Ежи\r\n3|Лисы|0|0|99";  // would add a row of its own
  names[3] = "Tab\there";
  rig.console.renameTeams(names);

  EXPECT_EQ(logText(rig), "0|\xD1\xEE\xE2\xFB|0|200|0\r\n");
  const TeamLines& hall = rig.console.facts().snapshot().teams;
  EXPECT_EQ(hall[0].name, "Совы");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(hall[static_cast<std::size_t>(i)].name, "") << i;
}

TEST(TeamCommands, AButtonMovesFromTheRowThatHeldItAndTheGamePageFollowsAtOnce) {
  Rig rig(GameType::MultiBrain);
  std::array<std::string, TeamTable::kRows> names{"A", "B"};
  rig.console.renameTeams(names);
  rig.console.assignButton(0, 3);
  rig.console.assignButton(1, 3);

  const TeamLines& hall = rig.console.facts().snapshot().teams;
  EXPECT_EQ(hall[0].button, 0);
  EXPECT_EQ(hall[1].button, 3);
  EXPECT_NE(logText(rig).find("0|A|0|200|0\r\n1|B|3|200|0\r\n"), std::string::npos);
  // Without a tick of the clock: the rows a team may answer from are greyed
  // by the refresh itself.
  EXPECT_FALSE(rig.page.rowEnabled[0]);
  EXPECT_TRUE(rig.page.rowEnabled[1]);

  rig.console.releaseButtons();
  EXPECT_EQ(rig.console.facts().snapshot().teams[1].button, 0);
  rig.console.undo();
  EXPECT_EQ(rig.console.facts().snapshot().teams[1].button, 3);
}

TEST(TeamCommands, ResetScoresGivesTheStartingCapitalBack) {
  Rig rig(GameType::Brainzion);
  rig.console.setStartingCapital(500);
  std::array<std::string, TeamTable::kRows> names{"A"};
  rig.console.renameTeams(names);
  rig.team(0, "A", 1, 120, 4);
  rig.console.resetScores();
  const TeamLine& a = rig.console.facts().snapshot().teams[0];
  EXPECT_EQ(a.money, 500);
  EXPECT_EQ(a.score, 0);
  EXPECT_EQ(rig.log.lines.back(), "0|A|1|500|0");
}

TEST(ProtocolCommands, ASavedProtocolIsReplayedAndShownAtOnce) {
  Rig rig(GameType::MultiBrain);
  std::array<std::string, TeamTable::kRows> names{"A"};
  rig.console.renameTeams(names);
  ASSERT_TRUE(rig.console.canUndo());

  // The editor's text is UTF-8; the file stays Windows-1251.
  const auto unread = rig.console.saveProtocol("0|Аист|4|200|7\r\n1|B|2|200|1\r\n");
  EXPECT_FALSE(unread.has_value());
  const TeamLines& hall = rig.console.facts().snapshot().teams;
  EXPECT_EQ(hall[0].name, "Аист");
  EXPECT_EQ(hall[0].score, 7);
  EXPECT_EQ(hall[1].name, "B");
  EXPECT_FALSE(rig.console.canUndo());
  EXPECT_EQ(logText(rig), "0|\xC0\xE8\xF1\xF2|4|200|7\r\n1|B|2|200|1\r\n");
  EXPECT_EQ(rig.console.readProtocol(), "0|Аист|4|200|7\r\n1|B|2|200|1\r\n");

  // A character the log cannot hold refuses the whole text, the file untouched.
  EXPECT_THROW(rig.console.saveProtocol("0|Snow ☃|4|200|7\r\n"), ScoreLogError);
  EXPECT_EQ(logText(rig), "0|\xC0\xE8\xF1\xF2|4|200|7\r\n1|B|2|200|1\r\n");
  EXPECT_EQ(rig.console.facts().snapshot().teams[0].name, "Аист");
}

}  // namespace
}  // namespace buzz::testing
