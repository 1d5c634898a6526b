#pragma once

#include <QCoreApplication>
#include <QString>

// The names of the four formats as the console shows them (the dialog, the
// main window's caption, --help), in the language of the installed translator.
class FormatNames {
  Q_DECLARE_TR_FUNCTIONS(FormatNames)

 public:
  // gameType 1..4; anything else names "Мультибрейн", as the dialog never gives it.
  static QString name(int gameType);
};
