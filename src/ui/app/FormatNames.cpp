/*
 * Maps a game type number to its name, translated anew at each call.
 */
#include "app/FormatNames.h"

QString FormatNames::name(int gameType) {
  switch (gameType) {
    case 1:
      return tr("Брейнцион");
    case 2:
      return tr("Брейн-Ринг");
    case 3:
      return tr("Своя Игра");
    default:
      return tr("Мультибрейн");
  }
}
