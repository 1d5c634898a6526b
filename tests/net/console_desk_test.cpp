// The remote's start button and "Время!" follow the console's format: the
// built-in four, and a format the net code has never heard of.

#include <gtest/gtest.h>

#include "ConsoleDesk.h"
#include "support/EngineRig.h"
#include "support/FirstPressFormat.h"

namespace buzznet {
namespace {

using Word = HostDesk::StartWord;

// The toy format with the words of another: only its descriptor says so.
buzz::GameFormat toyWithTime() {
  buzz::GameFormat f = buzz::testing::kFirstPress;
  f.words.start = "Старт";
  f.callsTime = true;
  return f;
}

struct DeskCase {
  const char* name;
  buzz::GameFormat format;
  Word start;
  bool callsTime;
  friend void PrintTo(const DeskCase& c, std::ostream* os) { *os << c.name; }
};

class DeskWords : public ::testing::TestWithParam<DeskCase> {};

TEST_P(DeskWords, TheRemoteHasTheConsolesButtons) {
  const DeskCase& c = GetParam();
  buzz::ConsoleSettings settings = buzz::testing::Rig::settingsFor(c.format.type, "CON");
  settings.format = &c.format;
  buzz::testing::Rig rig(settings);
  ConsoleDesk desk(rig.console);
  EXPECT_EQ(desk.startWord(), c.start);
  EXPECT_EQ(desk.hasCallTime(), c.callsTime);
}

const buzz::GameFormat& builtIn(buzz::GameType t) {
  return buzz::FormatCatalog::builtIn(t);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DeskWords,
    ::testing::Values(
        DeskCase{"Brainzion", builtIn(buzz::GameType::Brainzion), Word::Start, false},
        DeskCase{"BrainRing", builtIn(buzz::GameType::BrainRing), Word::Question, true},
        DeskCase{"OwnGame", builtIn(buzz::GameType::OwnGame), Word::Time, false},
        DeskCase{"MultiBrain", builtIn(buzz::GameType::MultiBrain), Word::Question, true},
        DeskCase{"ToyWithItsOwnWord", buzz::testing::kFirstPress, Word::Question, false},
        DeskCase{"ToyWithTime", toyWithTime(), Word::Start, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buzznet
