#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>

#include "ResultsTable.h"
#include "record/ReportWords.h"

namespace buzz {
struct Results;
}

// The results in the console's words (the translators installed; Russian
// without any): the columns "Место", "Команда", "Очки" ("Деньги" in
// "Брейнцион"), "Верно", "Неверно", "Фальстарты", "Первым", "Медиана",
// "Лучшее" (reaction times after the signal), then the points of each range
// of questions ("Вопросы 1–10"); one row per team in the order of the
// standings. A reaction time no press gave is "—".
class ResultsWords {
  Q_DECLARE_TR_FUNCTIONS(ResultsWords)

 public:
  static buzznet::ResultsTable table(const buzz::Results& results);
  // The language the saved reports are written in: the one these words are in.
  static buzz::ReportLanguage reportLanguage();
  // A reaction time of 0.1 ms ticks in milliseconds with the unit: "412.3 мс".
  static QString reaction(std::int64_t ticks);
};
