#pragma once

namespace buzz {

class TeamTable;

// The on-screen views of the team table. One refresh writes the game page rows,
// then the registration page rows, then runs the row enable rule and the row
// layout, skipping views that do not exist yet.
class TeamViews {
 public:
  virtual ~TeamViews() = default;
  virtual void refreshTeamViews(const TeamTable& table) = 0;
};

}  // namespace buzz
