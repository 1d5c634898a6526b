#include "results/ResultsWords.h"

#include <algorithm>

#include "engine/GameFormat.h"
#include "record/Results.h"

buzznet::ResultsTable ResultsWords::table(const buzz::Results& results) {
  buzznet::ResultsTable t;
  // The capital column where the game's format has one; a format the built-in
  // catalog does not know shows none.
  const buzz::GameFormat* format =
      results.games.empty() ? nullptr
                            : buzz::FormatCatalog::builtIn().find(results.games.front().format);
  const bool money = format != nullptr && format->money;
  t.columns = QStringList{tr("Место"), tr("Команда"), tr("Очки")};
  if (money) t.columns << tr("Деньги");
  t.columns << tr("Верно") << tr("Неверно") << tr("Фальстарты") << tr("Первым") << tr("Медиана")
            << tr("Лучшее");
  t.nameColumn = 1;
  std::uint64_t questions = 0;
  for (const buzz::Results::Game& g : results.games) questions += g.questions;
  std::size_t ranges = 0;
  for (const buzz::TeamResult& team : results.standings)
    ranges = std::max(ranges, team.pointsByRange.size());
  const auto size = static_cast<std::uint64_t>(std::max(results.rangeSize, 1));
  for (std::size_t r = 0; r < ranges; ++r) {
    const std::uint64_t first = r * size + 1;
    const std::uint64_t last = std::max(first, std::min(questions, first + size - 1));
    t.columns << (first == last ? tr("Вопрос %1").arg(first)
                                : tr("Вопросы %1–%2").arg(first).arg(last));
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

buzz::ReportLanguage ResultsWords::reportLanguage() {
  return tr("ru", "the language code of the saved reports: ru or en") == QLatin1String("en")
             ? buzz::ReportLanguage::English
             : buzz::ReportLanguage::Russian;
}

QString ResultsWords::reaction(std::int64_t ticks) {
  // 0.1 ms ticks: the box's resolution, kept on screen.
  return tr("%1 мс").arg(QString::number(static_cast<double>(ticks) / 10.0, 'f', 1));
}
