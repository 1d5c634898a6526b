#pragma once

namespace buzz {

// Fixed at start-up for the life of the process; every engine operation branches on it.
enum class GameType : int {
  Brainzion = 1,   // "Брейнцион": falling-price auction
  BrainRing = 2,   // "Брейн-Ринг": two teams, random delay before the signal
  OwnGame = 3,     // "Своя Игра": single players, costs 10..50
  MultiBrain = 4,  // "Мультибрейн": up to eight teams, no random delay
};

}  // namespace buzz
