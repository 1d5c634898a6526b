#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/GameType.h"

namespace buzz {

class QuestionEngine;
struct EngineDeps;

// Everything about one game format besides its rules, read by the console,
// its pages, the hall's board and the phones instead of branching on the
// format: how many rows play, what the question-value box offers, which
// columns and buttons the game page has and in which words. Words are keys:
// the console's Russian, which the front end translates where it knows them
// and shows as they are where it does not.
struct GameFormat {
  // How the game page lays the teams out.
  enum class Layout {
    Rows,      // up to eight rows, one under the other
    TwoTeams,  // two large names and scores side by side ("Брейн-Ринг")
  };

  GameType type;          // its number: the selection dialog's, --help's, the remembered game's
  std::string_view key;   // ASCII, for settings keys and scripts ("brainzion")
  std::string_view name;  // "Брейнцион"
  std::string_view englishName;  // "Brainzion"
  int teamCount = 8;             // active rows of the team table
  int buttonCount = 8;           // button numbers the registration page offers
  // The question-value box's items at the start; empty: the box is hidden.
  std::vector<std::string> valueItems;
  bool checkbox = false;      // the box has its checkbox
  bool money = false;         // the capital column ("Тугрики") and the starting capital
  bool participants = false;  // players, not teams: "Имя участника"
  Layout layout = Layout::Rows;
  bool callsTime = false;  // the quiz master has a restart button ("Время!") of its own
  std::string_view pressSound = "click";  // stem of the cue a judged press plays
  // The question pack it plays: a "Своя Игра" package's grid of themes and
  // prices, or a plain list stepped through question by question.
  enum class Pack { List, Grid };
  Pack pack = Pack::List;

  // The game page's words; empty: the control keeps its template text.
  struct Words {
    std::string_view start{};         // the start button
    std::string_view callTime{};      // the restart button, where callsTime
    std::string_view valueCaption{};  // beside the question-value box
    std::string_view checkbox{};      // the checkbox's text
  } words{};

  // The engine with this format's rules. Never null.
  std::function<std::unique_ptr<QuestionEngine>(const EngineDeps&)> makeEngine;

  std::string_view nameHeader() const {
    return participants ? "Имя участника" : "Название команды";
  }
};

// The formats a console can run, in the order the selection dialog lists
// them. The built-in four come from builtIn(); a new format is one more add().
// Formats are not owned: each must outlive the catalog.
class FormatCatalog {
 public:
  // "Брейнцион", "Брейн-Ринг", "Своя Игра", "Мультибрейн".
  static const FormatCatalog& builtIn();
  // The built-in format of type. Throws std::out_of_range for a number none
  // has: an unknown format is a caller's mistake, never one of the four.
  static const GameFormat& builtIn(GameType type);

  void add(const GameFormat& format) { formats_.push_back(&format); }
  // Null when none has the number or the key.
  const GameFormat* find(GameType type) const;
  const GameFormat* find(std::string_view key) const;
  const std::vector<const GameFormat*>& all() const { return formats_; }

 private:
  std::vector<const GameFormat*> formats_;
};

}  // namespace buzz
