// A format the console does not ship (support/FirstPressFormat.h): the
// console, its hall and its log run it with nothing else changed.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/EngineRig.h"
#include "support/FirstPressFormat.h"

namespace buzz::testing {
namespace {

struct ToyRig {
  static ConsoleSettings settings(const FormatCatalog& catalog) {
    ConsoleSettings s = Rig::settingsFor(GameType::MultiBrain, "CON");
    s.format = catalog.find("firstpress");
    return s;
  }
  FormatCatalog catalog = catalogWithFirstPress();
  Rig rig{settings(catalog)};
};

TEST(ToyFormat, TheConsoleRunsAFormatFromItsDescriptor) {
  ToyRig toy;
  Rig& rig = toy.rig;
  const GameSnapshot& hall = rig.console.facts().snapshot();
  EXPECT_EQ(&rig.console.format(), &kFirstPress);
  EXPECT_EQ(hall.game().name, "Первый");
  EXPECT_EQ(hall.teamCount, 3);
  EXPECT_EQ(rig.page.items, std::vector<std::string>{"1"});

  rig.team(0, "A", 1);
  rig.team(1, "B", 2);
  rig.console.startQuestion();
  EXPECT_EQ(rig.page.status(), "Жми!");
  EXPECT_EQ(hall.phase, Phase::Question);

  rig.pressButton(2);
  rig.run(20);
  EXPECT_EQ(hall.phase, Phase::Idle);
  EXPECT_EQ(rig.page.team(), "B");
  EXPECT_EQ(hall.teams[1].score, 1);
  ASSERT_FALSE(rig.log.lines.empty());
  EXPECT_EQ(rig.log.lines.back(), "1|B|2|200|1");
  ASSERT_FALSE(rig.sounds().empty());
  EXPECT_EQ(rig.sounds().back(), "gong1.wav");
  // A press after the point goes nowhere: the question is closed.
  rig.pressButton(1);
  rig.run(20);
  EXPECT_EQ(hall.teams[0].score, 0);
}

// The game record and its reports name the format by its descriptor's key,
// never as one of the built-in four.
TEST(ToyFormat, TheRecordAndItsReportsNameTheFormatByItsKey) {
  ToyRig toy;
  Rig& rig = toy.rig;
  rig.team(0, "A", 1);
  rig.console.startQuestion();
  rig.pressButton(1);
  rig.run(20);
  const RecordContents back = readGameRecord(rig.files, "game-record.jsonl");
  EXPECT_EQ(back.skipped, 0u);
  ASSERT_FALSE(back.lines.empty());
  const auto* session = std::get_if<rec::Session>(&back.lines.front());
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->format, "firstpress");
  EXPECT_NE(rig.files.files["game-record.jsonl"].find(R"("format":"firstpress")"),
            std::string::npos);
  const std::string json = jsonReport(computeResults(back.lines, "toy"));
  EXPECT_NE(json.find(R"("format":"firstpress")"), std::string::npos) << json;
}

TEST(ToyFormat, TheCatalogFindsEveryFormatByNumberAndKey) {
  const FormatCatalog catalog = catalogWithFirstPress();
  ASSERT_EQ(catalog.all().size(), 5u);
  EXPECT_EQ(catalog.find(static_cast<GameType>(7)), &kFirstPress);
  EXPECT_EQ(catalog.find("firstpress"), &kFirstPress);
  EXPECT_EQ(catalog.find(GameType::OwnGame)->name, "Своя Игра");
  EXPECT_EQ(catalog.find("nosuch"), nullptr);
  // The built-in catalog itself is untouched.
  EXPECT_EQ(FormatCatalog::builtIn().find("firstpress"), nullptr);
}

// An unknown format is an error, never one of the built-in four in its place.
TEST(ToyFormat, AnUnknownFormatIsAnError) {
  EXPECT_EQ(&FormatCatalog::builtIn(GameType::OwnGame), FormatCatalog::builtIn().find("owngame"));
  EXPECT_THROW(FormatCatalog::builtIn(static_cast<GameType>(7)), std::out_of_range);
  EXPECT_THROW(FormatCatalog::builtIn(static_cast<GameType>(0)), std::out_of_range);
  ConsoleSettings none = Rig::settingsFor(GameType::MultiBrain, "CON");
  none.format = nullptr;
  EXPECT_THROW(Rig{none}, std::invalid_argument);
}

}  // namespace
}  // namespace buzz::testing
