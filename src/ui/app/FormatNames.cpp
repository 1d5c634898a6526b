#include "app/FormatNames.h"

#include <string>

#include "engine/GameFormat.h"

QString FormatNames::name(int gameType) {
  [[maybe_unused]] static constexpr const char* kNames[] = {
      QT_TR_NOOP("Брейнцион"), QT_TR_NOOP("Брейн-Ринг"), QT_TR_NOOP("Своя Игра"),
      QT_TR_NOOP("Мультибрейн")};
  const buzz::GameFormat& f = buzz::FormatCatalog::builtIn(static_cast<buzz::GameType>(gameType));
  return tr(std::string(f.name).c_str());
}
