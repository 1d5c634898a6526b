// A button source the core has never heard of plugs in through its descriptor
// alone: the press order, the game record and the reports show its own word,
// and whether it stamps on a clock mapped onto the console's decides whether
// every source goes on the console's clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/Console.h"
#include "engine/PressOrderText.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"
#include "support/BoxLinkedConsole.h"
#include "support/ConsoleInternals.h"
#include "support/EngineRig.h"
#include "support/FakeBytePort.h"
#include "support/FakePage.h"
#include "support/FakePlatform.h"
#include "support/MemoryFileSystem.h"
#include "support/RemoteBuzzer.h"

namespace buzz::testing {
namespace {

constexpr const char* kRecord = "game-record.jsonl";

// "Мультибрейн": the owl presses the desk's buzzer and is wrong, the hedgehog
// presses the box after it and is right.
TEST(NewSource, ShowsItsOwnWordOnScreenInTheRecordAndInTheReports) {
  Rig rig(GameType::MultiBrain);
  rig.ctx.teams.setTeamCount(2);
  rig.ctx.teams.setTeamName(0, "Сова", true);
  rig.ctx.teams.setTeamButton(0, 1, true);
  rig.ctx.teams.setTeamName(1, "Ёж", true);
  rig.ctx.teams.setTeamButton(1, 2, true);
  rig.ctx.teams.refreshTeamViews();
  auto* buzzer =
      static_cast<RemoteBuzzer*>(rig.console.addSource(std::make_unique<RemoteBuzzer>()));
  rig.engine.OnStart();
  rig.engine.OnRestart();
  rig.run(1300);
  rig.page.verdicts = {Verdict::No, Verdict::Yes};
  buzzer->pending.push_back({MCR_EV_KEY, buttonMask(1), rig.boxTime()});
  rig.run(500);
  rig.pressButton(2);
  rig.run(10);

  const GameSnapshot& hall = rig.hall();
  const std::vector<std::string> lines = describePressOrder(hall.presses, hall.teams);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Сова (выносная кнопка)");
  EXPECT_EQ(lines[1].rfind("Ёж +", 0), 0u) << lines[1];  // the box is shown unmarked

  const std::string record = rig.files.files[kRecord];
  EXPECT_NE(record.find(R"("team":"Сова","button":1,"source":"remote-buzzer")"), std::string::npos)
      << record;
  EXPECT_NE(record.find(R"("team":"Ёж","button":2,"source":"box")"), std::string::npos) << record;

  const RecordContents read = readGameRecord(rig.files, kRecord);
  const Results results = computeResults(read.lines, kRecord);
  ASSERT_EQ(results.events.size(), 4u);  // two presses, two verdicts
  // The reports have no word of their own for it: they show its key.
  const std::string csv = csvReport(results, ReportLanguage::Russian);
  EXPECT_NE(csv.find(";нажатие;Сова;remote-buzzer;"), std::string::npos) << csv;
  EXPECT_NE(csv.find(";нажатие;Ёж;пульт;"), std::string::npos) << csv;
  EXPECT_NE(csvReport(results, ReportLanguage::English).find(";press;Сова;remote-buzzer;"),
            std::string::npos);
  EXPECT_NE(jsonReport(results).find(R"("team":"Сова","kind":"press","source":"remote-buzzer")"),
            std::string::npos);
}

// A real link to a fake box that answers its commands, and the buzzer plugged
// in before the start. The box is asked its time (for the map of its stamps
// onto the console's clock) only once the console's clock is the common one.
class NewSourceClock : public ::testing::TestWithParam<bool>, public BoxLinkedConsole {
 protected:
  NewSourceClock() : BoxLinkedConsole([this] { return clock.nowTicks(); }) {
    console.addSource(std::make_unique<RemoteBuzzer>(GetParam()));
    console.start(timers, page);
    for (int i = 0; i < 300; ++i) {
      clock.now += 10;
      ConsoleInternals::engine(console).OnTimer(QuestionEngine::kRefreshTimer);
      ConsoleInternals::engine(console).OnTimer(QuestionEngine::kPollTimer);
    }
  }
};

TEST_P(NewSourceClock, TheBoxIsAskedItsTimeOnlyOnTheCommonClock) {
  const bool asked = std::count(dev->written.begin(), dev->written.end(), 't') > 0;
  EXPECT_EQ(asked, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Descriptors, NewSourceClock, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "MappedStamps" : "OwnStamps");
});

}  // namespace
}  // namespace buzz::testing
