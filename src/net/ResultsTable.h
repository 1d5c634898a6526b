#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace buzznet {

// The results as a screen shows them: the columns' headings and one row of
// cells per team in the order of the standings, every text already in the
// console's language. The console's "Итоги", the hall's board and their
// tests draw from this one table, so they never disagree.
struct ResultsTable {
  QStringList columns;
  QList<QStringList> rows;  // each as long as columns
  // Column index of the team's name (drawn left-aligned, the rest right).
  int nameColumn = 1;

  friend bool operator==(const ResultsTable&, const ResultsTable&) = default;
};

}  // namespace buzznet
