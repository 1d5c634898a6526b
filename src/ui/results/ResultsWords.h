#pragma once

#include <QCoreApplication>
#include <QString>
#include <cstdint>

#include "ResultsTable.h"
#include "record/ReportWords.h"

namespace buzz {
struct Results;
struct RecordContents;
}  // namespace buzz

// The results in the console's words (the translators installed; Russian
// without any): the columns "Место", "Команда", "Очки" ("Деньги" in
// "Брейнцион"), "Верно", "Неверно", "Фальстарты", "Первым", "Медиана",
// "Лучшее" (reaction times after the signal), then the points of each range
// of questions ("Вопросы 1–10", the last only as far as the game went:
// "Вопросы 31–36"); one row per team in the order of the standings. A
// reaction time no press gave is "—".
class ResultsWords {
  Q_DECLARE_TR_FUNCTIONS(ResultsWords)

 public:
  static buzznet::ResultsTable table(const buzz::Results& results);
  // A question pack's points: "Команда", then a column per round ("Раунд:
  // <name>") and per theme ("Тема: <round>: <theme>"), a row per team in the
  // order of the standings. No columns without a pack.
  static buzznet::ResultsTable packTable(const buzz::Results& results);
  // What the "Итоги" window says over the table when the record read from
  // file is damaged (lines in the middle that do not read) or of a newer
  // version: which file and line, and that the results are short of them and
  // cannot be saved. Empty for a whole record (a torn last line is whole:
  // the console cuts it at start).
  static QString damage(const buzz::RecordContents& contents, const QString& file);
  // The language the saved reports are written in: the one these words are in.
  static buzz::ReportLanguage reportLanguage();
  // A reaction time of 0.1 ms ticks in milliseconds with the unit and the
  // language's decimal mark: "412,3 мс", "412.3 ms".
  static QString reaction(std::int64_t ticks);
};
