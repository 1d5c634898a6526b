#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "link/ButtonEvent.h"
#include "log/LogLine.h"
#include "teams/TeamRows.h"
#include "text/Cp1251.h"

namespace buzz {

// The rows as the score log's lines build them, one line at a time: the rule
// of the replay, shared by everything that must agree with it (the replay
// itself, and the undo history that writes lines the replay will read).
//
// Starts from given with the active rows (0..teamCount-1) cleared (name,
// button, money, score). Applying a line takes its positive
// button from every other active row, then sets the row's four fields, as
// the live operations leave them. teamCount is clamped to 0..8; a line whose
// index is outside 0..7 must not be applied (the caller checks). A line's
// name is the file's Windows-1251; the rows hold it as UTF-8.
class RowRebuilder {
 public:
  RowRebuilder(const TeamRows& given, int teamCount);

  // Inline: the replay of a long log runs it once per line.
  void apply(const LogLine::Fields& line) {
    apply(line.index, line.button, line.money, line.score, &line.name);
  }
  // As apply, but keeps only a view of line.name, whose bytes must stay as
  // they are until keepBorrowedNames(), rows() or take() copies them: of a
  // row's lines until then only the last one's name counts, so a long log
  // is spared a copy per line.
  void applyBorrowed(const LogLine::Fields& line) {
    apply(line.index, line.button, line.money, line.score, nullptr);
    borrowed_[at(line.index)] = line.name;
    borrowedBits_ = static_cast<std::uint8_t>(borrowedBits_ | (1u << line.index));
  }
  // The same from a row's record (the line the live table writes for it).
  void apply(int index, const TeamRecord& row) {
    apply(index, row.button, row.money, row.score, nullptr);
    rows_[at(index)].name = row.name;
    const auto others = static_cast<std::uint8_t>(~(1u << index));
    inFileBytes_ &= others;
    borrowedBits_ &= others;
  }
  // Copies the names applyBorrowed left as views.
  void keepBorrowedNames() const {
    if (borrowedBits_ != 0) copyBorrowedNames();
  }

  const TeamRows& rows() const {
    keepBorrowedNames();
    convertNames();
    return rows_;
  }
  TeamRows take() {
    keepBorrowedNames();
    convertNames();
    return std::move(rows_);
  }

 private:
  // fileName: the line's name as the file has it; null, the caller sets it.
  void apply(int index, std::int32_t button, std::int32_t money, std::int32_t score,
             const std::string_view* fileName) {
    if (isBoxButton(button)) {
      const int h = holder_[at(button)];
      if (h >= 0 && h != index) {
        rows_[at(h)].button = 0;
        holder_[at(button)] = -1;
      }
    } else if (button > 0) {
      takeOddButton(index, button);
    }
    TeamRecord& r = rows_[at(index)];
    if (index < teamCount_) {
      if (isBoxButton(r.button) && holder_[at(r.button)] == index) holder_[at(r.button)] = -1;
      if (isBoxButton(button)) holder_[at(button)] = static_cast<std::int8_t>(index);
    }
    r.button = button;
    if (fileName != nullptr) {
      takeFileName(index, *fileName);
      borrowedBits_ = static_cast<std::uint8_t>(borrowedBits_ & ~(1u << index));
    }
    r.money = money;
    r.score = score;
  }
  // Sets row index's name to the file's bytes. While a row's bit is set in
  // inFileBytes_ its name holds them already, and a row's lines mostly repeat
  // it: compare before copying. The names are converted only when the rows
  // are asked for.
  void takeFileName(int index, std::string_view fileName) const {
    std::string& name = rows_[at(index)].name;
    const auto bit = static_cast<std::uint8_t>(1u << index);
    if ((inFileBytes_ & bit) == 0 || name != fileName) {
      name.assign(fileName);
      inFileBytes_ = static_cast<std::uint8_t>(inFileBytes_ | bit);
    }
  }
  void copyBorrowedNames() const;
  // The names still in the file's bytes, in UTF-8.
  void convertNames() const;
  // A button number no box has: rare, searched the long way.
  void takeOddButton(int index, std::int32_t button);
  static std::size_t at(std::int32_t i) { return static_cast<std::size_t>(i); }
  static bool isBoxButton(std::int32_t b) { return b > 0 && b <= kButtonCount; }

  // The rows; the name of a row whose bit is set in inFileBytes_ is still the
  // file's Windows-1251.
  mutable TeamRows rows_;
  // Positive buttons are unique among the active rows (they all start at 0
  // and every line keeps it so), so a small table names the holder of each
  // box button instead of a search of the rows per line.
  std::array<std::int8_t, kButtonCount + 1> holder_{};
  int teamCount_;
  // Bit i: row i's name is still the file's bytes. Last, where the replay's
  // hot fields keep their places.
  mutable std::uint8_t inFileBytes_ = 0;
  // Bit i: row i's name is borrowed_[i], not yet copied.
  mutable std::uint8_t borrowedBits_ = 0;
  std::array<std::string_view, kTeamRows> borrowed_{};
};

}  // namespace buzz
