#include "app/FormatNames.h"

#include <string>

#include "engine/GameFormat.h"

QString FormatNames::name(const buzz::GameFormat& format) {
  [[maybe_unused]] static constexpr const char* kNames[] = {
      QT_TR_NOOP("Брейнцион"), QT_TR_NOOP("Брейн-Ринг"), QT_TR_NOOP("Своя Игра"),
      QT_TR_NOOP("Мультибрейн")};
  return tr(std::string(format.name).c_str());
}

QString FormatNames::name(int gameType) {
  return name(buzz::FormatCatalog::builtIn(static_cast<buzz::GameType>(gameType)));
}
