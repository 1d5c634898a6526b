#pragma once

// Where a game stands in its question pack, as the console remembers it
// beside the score log (kPackStateFileName): which pack, which round, the
// cells played, the list's place. Plain data and its text form, no Qt and
// no files: the console writes and reads the text through its FileSystem.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace buzz::pack {

// One cell of a "Своя Игра" grid: round, theme (the grid's row) and question
// (its place in the theme), all 0-based indices into the QuestionPack.
struct CellRef {
  int round = 0;
  int theme = 0;
  int question = 0;
  friend auto operator<=>(const CellRef&, const CellRef&) = default;
};

struct PackState {
  enum class Kind { Grid, List };

  Kind kind = Kind::Grid;
  // The pack's file as the console opened it (UTF-8): what a restart opens again.
  std::string path;
  int round = 0;                  // Grid: the round shown
  std::vector<CellRef> played;    // Grid: sorted, no repeats
  std::optional<CellRef> chosen;  // Grid: the cell picked last
  int listPosition = -1;          // List: 0-based index of the question; -1 before the first
  bool revealed = false;          // List: the hall sees the question's text

  friend bool operator==(const PackState&, const PackState&) = default;
};

// One line per field, LF ended, the first line "buzzpanel-pack 1"; the path's
// '%', CR and LF are written as %25, %0D and %0A.
std::string encodePackState(const PackState& state);
// None for text that is not a whole state of this version (a torn or foreign
// file): the game then starts on no pack rather than on a guess. Fields it does
// not know are passed over.
std::optional<PackState> decodePackState(std::string_view text);

}  // namespace buzz::pack
