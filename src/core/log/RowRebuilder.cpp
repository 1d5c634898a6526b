/*
 * Names settle in two steps: borrowed views are copied as file bytes, which sets the bits
 * convertNames then looks for, so copying must come first.
 */
#include "log/RowRebuilder.h"

namespace buzz {

RowRebuilder::RowRebuilder(const TeamRows& given, int teamCount) : rows_(given) {
  teamCount_ = teamCount < 0 ? 0 : (teamCount > kTeamRows ? kTeamRows : teamCount);
  for (int i = 0; i < teamCount_; ++i) {
    TeamRecord& r = rows_[at(i)];
    r.name.clear();
    r.button = 0;
    r.money = 0;
    r.score = 0;
  }
  // -1 means no holder; 0 would name row 0. Buttons kept by rows from teamCount_ up are not
  // entered.
  holder_.fill(-1);
}

void RowRebuilder::copyBorrowedNames() const {
  for (int i = 0; i < kTeamRows; ++i) {
    if ((borrowedBits_ & (1u << i)) != 0) takeFileName(i, borrowed_[at(i)]);
  }
  borrowedBits_ = 0;
}

void RowRebuilder::convertNames() const {
  for (int i = 0; inFileBytes_ != 0 && i < kTeamRows; ++i) {
    // A clear bit means the name is already UTF-8; converting it again would garble it.
    if ((inFileBytes_ & (1u << i)) == 0) continue;
    std::string& name = rows_[at(i)].name;
    name = cp1251ToUtf8(name);
    inFileBytes_ = static_cast<std::uint8_t>(inFileBytes_ & ~(1u << i));
  }
}

// holder_ has no slot for such numbers, so the active rows are searched.
void RowRebuilder::takeOddButton(int index, std::int32_t button) {
  for (int j = 0; j < teamCount_; ++j) {
    if (j != index && rows_[at(j)].button == button) rows_[at(j)].button = 0;
  }
}

}  // namespace buzz
