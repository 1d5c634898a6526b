// The remote's start button and "Время!" follow the console's format: the
// built-in four, and a format the net code has never heard of.

#include <gtest/gtest.h>

#include <string_view>

#include "ConsoleDesk.h"
#include "support/EngineRig.h"
#include "support/FirstPressFormat.h"

namespace buzznet {
namespace {

// The toy format with the words of another: only its descriptor says so.
// The toy format with another start word; none: the page's own "Вопрос".
buzz::GameFormat toyWithWord(std::string_view word) {
  buzz::GameFormat f = buzz::testing::kFirstPress;
  f.words.start = word;
  return f;
}

buzz::GameFormat toyWithTime() {
  buzz::GameFormat f = buzz::testing::kFirstPress;
  f.words.start = "Старт";
  f.callsTime = true;
  return f;
}

struct DeskCase {
  const char* name;
  buzz::GameFormat format;
  std::string_view start;  // the descriptor's word the remote is sent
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
    ::testing::Values(DeskCase{"Brainzion", builtIn(buzz::GameType::Brainzion), "Старт", false},
                      DeskCase{"BrainRing", builtIn(buzz::GameType::BrainRing), "Вопрос", true},
                      DeskCase{"OwnGame", builtIn(buzz::GameType::OwnGame), "Время!", false},
                      DeskCase{"MultiBrain", builtIn(buzz::GameType::MultiBrain), "Вопрос", true},
                      DeskCase{"ToyWithItsOwnWord", buzz::testing::kFirstPress, "Жми", false},
                      DeskCase{"ToyWithTime", toyWithTime(), "Старт", true},
                      DeskCase{"ToyWithoutAWord", toyWithWord(""), "Вопрос", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace buzznet
