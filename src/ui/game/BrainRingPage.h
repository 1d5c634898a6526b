#pragma once

#include "game/GamePage.h"

// The game page of "Брейн-Ринг" (template 108): the two teams side by side,
// row 0 left and row 1 right, names in big letters, scores in very big digits
// with a colon between them. Everything else is the game page's; the rows stay
// where the template puts them.
class BrainRingPage : public GamePage {
  Q_OBJECT
 public:
  explicit BrainRingPage(buzz::Console& console, QWidget* parent = nullptr);

  bool OnInitDialog(buzz::TimerHost& timers, GameBoxes& boxes) override;
  void LayOutTeamRows() override {}

 private:
  void buildTemplate108();

  QFont scoreFont_;
  QFont nameFont_;
  DisplayLabel* colon_ = nullptr;
};
