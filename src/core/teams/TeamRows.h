#pragma once

#include <array>

#include "teams/TeamRecord.h"

namespace buzz {

// The eight rows of a team table, by index; a replay rebuilds them apart from
// any table.
inline constexpr int kTeamRows = 8;
using TeamRows = std::array<TeamRecord, kTeamRows>;

}  // namespace buzz
