/*
 * Turns a game's computed results into translated text: the headers and cells of two tables, the
 * warning about a record that did not read whole, and reaction times. Rows follow the order of the
 * standings, and a row's cells are appended in the same order and under the same conditions as the
 * headers, so the two must be changed together. Nothing is kept between calls.
 */
#include "results/ResultsWords.h"

#include <algorithm>

#include "engine/GameFormat.h"
#include "record/RecordReader.h"
#include "record/Reports.h"
#include "record/Results.h"

buzznet::ResultsTable ResultsWords::table(const buzz::Results& results) {
  buzznet::ResultsTable t;
  // The capital column where the game's format has one; a format the built-in
  // catalog does not know shows none.
  const buzz::GameFormat* format =
      results.games.empty() ? nullptr
                            : buzz::FormatCatalog::builtIn().find(results.games.front().format);
  // The first game's format alone decides on the capital column. With no games the pointer is null
  // and the column is left out; the same flag guards the cell in each row.
  const bool money = format != nullptr && format->money;
  t.columns = QStringList{tr("Место"), tr("Команда"), tr("Очки")};
  if (money) t.columns << tr("Деньги");
  t.columns << tr("Верно") << tr("Неверно") << tr("Фальстарты") << tr("Первым") << tr("Медиана")
            << tr("Лучшее");
  t.nameColumn = 1;
  // Teams' point lists may differ in length, so the longest sets the number of range columns:
  // lists of 2, 4 and 3 entries give 4 columns, and the shorter ones are filled up with 0.
  std::size_t ranges = 0;
  for (const buzz::TeamResult& team : results.standings)
    ranges = std::max(ranges, team.pointsByRange.size());
  for (std::size_t r = 0; r < ranges; ++r) {
    const buzz::QuestionRange range = buzz::questionRange(results, r);
    t.columns << (range.first == range.last ? tr("Вопрос %1").arg(range.first)
                                            : tr("Вопросы %1–%2").arg(range.first).arg(range.last));
  }
  for (const buzz::TeamResult& team : results.standings) {
    QStringList row{QString::number(team.place), QString::fromStdString(team.name),
                    QString::number(team.score)};
    if (money) row << QString::number(team.money);
    const auto median = team.medianReaction();
    const auto best = team.bestReaction();
    row << QString::number(team.right) << QString::number(team.wrong)
        << QString::number(team.falseStarts) << QString::number(team.firstPresses)
        << (median ? reaction(*median) : QStringLiteral("—"))
        << (best ? reaction(*best) : QStringLiteral("—"));
    for (std::size_t r = 0; r < ranges; ++r)
      row << QString::number(r < team.pointsByRange.size() ? team.pointsByRange[r] : 0);
    t.rows << row;
  }
  return t;
}

buzznet::ResultsTable ResultsWords::packTable(const buzz::Results& results) {
  buzznet::ResultsTable t;
  // Leaves before the team column is added, so the table has no columns at all instead of a lone
  // list of names.
  if (results.rounds.empty() && results.themes.empty()) return t;
  t.columns << tr("Команда");
  t.nameColumn = 0;
  for (const std::string& round : results.rounds)
    t.columns << tr("Раунд: %1").arg(QString::fromStdString(round));
  for (const std::string& theme : results.themes)
    t.columns << tr("Тема: %1").arg(QString::fromStdString(theme));
  // An index past the end of a team's list counts as 0 points, which keeps every row as long as
  // the header.
  const auto points = [](const std::vector<std::int32_t>& p, std::size_t i) {
    return QString::number(i < p.size() ? p[i] : 0);
  };
  for (const buzz::TeamResult& team : results.standings) {
    QStringList row{QString::fromStdString(team.name)};
    for (std::size_t i = 0; i < results.rounds.size(); ++i) row << points(team.pointsByRound, i);
    for (std::size_t i = 0; i < results.themes.size(); ++i) row << points(team.pointsByTheme, i);
    t.rows << row;
  }
  return t;
}

QString ResultsWords::damage(const buzz::RecordContents& contents, const QString& file) {
  // Tested before the damage: a record that is both newer and damaged gets only the version
  // message.
  if (contents.newer)
    return tr("Запись игры %1 сделана более новой версией buzzpanel (версия записи %2, эта "
              "программа читает до %3): итоги показаны только до строки %4, сохранить их нельзя.")
        .arg(file)
        .arg(contents.newerVersion)
        .arg(buzz::kRecordVersion)
        .arg(contents.newer->line);
  if (contents.damaged.empty()) return {};
  return tr("Запись игры %1 повреждена: строка %2 не читается (повреждённых строк: %3). Итоги "
            "неполны; сохранить их нельзя, пока строка не исправлена или не удалена.")
      .arg(file)
      .arg(contents.damaged.front().line)
      .arg(contents.damaged.size());
}

buzz::ReportLanguage ResultsWords::reportLanguage() {
  // The code is itself a translated string: without a translator "ru" comes back unchanged, and
  // any result other than "en" means Russian.
  return tr("ru", "the language code of the saved reports: ru or en") == QLatin1String("en")
             ? buzz::ReportLanguage::English
             : buzz::ReportLanguage::Russian;
}

QString ResultsWords::reaction(std::int64_t ticks) {
  // 0.1 ms ticks: the box's resolution, kept on screen, with the decimal
  // mark the saved reports of the same language write.
  const char decimal = buzz::reportWords(reportLanguage()).decimal;
  return tr("%1 мс").arg(QString::fromStdString(buzz::formatMs(ticks, decimal)));
}
