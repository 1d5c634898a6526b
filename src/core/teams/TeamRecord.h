#pragma once

#include <cstdint>
#include <string>

namespace buzz {

// One row of the team table. The name is UTF-8 and holds only characters the
// score log's Windows-1251 can store: names are checked where they enter.
struct TeamRecord {
  std::string name;         // empty: the row holds no team
  std::int32_t button = 0;  // box button 1..12, 0 for none
  std::int32_t money = 0;   // capital, read only in "Брейнцион"
  std::int32_t score = 0;

  bool named() const { return !name.empty(); }
};

}  // namespace buzz
