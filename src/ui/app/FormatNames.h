#pragma once

#include <QCoreApplication>
#include <QString>

namespace buzz {
struct GameFormat;
}

// The names of the formats as the console shows them (the dialog, the main
// window's caption, --help), in the language of the installed translator: a
// built-in format's translated, any other's as its descriptor gives it.
class FormatNames {
  Q_DECLARE_TR_FUNCTIONS(FormatNames)

 public:
  static QString name(const buzz::GameFormat& format);
  // A built-in format by number; one none has names "Мультибрейн".
  static QString name(int gameType);
};
