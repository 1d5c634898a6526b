#pragma once

#include <QDialog>
#include <QString>

#include "results/ResultsFeed.h"

class QLabel;
class QPushButton;
class QTableWidget;

// "Итоги": the results of the game so far, beside the main window (F3 or its
// context menu): the standings with, for every team, right and wrong answers,
// false starts, first presses, the median and best reaction time after the
// signal and the points by round. It follows the game: each verdict changes it.
//
// "Сохранить итоги…" asks for a file and a kind (HTML, PDF, CSV of the presses
// and verdicts, CSV of the standings, JSON) and writes the report there; a
// failure is told in a box, nothing else changes. A damaged record (or one of
// a newer version) is said over the table, in red, and no report is saved of
// it, as buzzpanel-log makes none.
// "Итоги на экране для зала" (also F4 on the main window) shows the same
// table on the hall's board instead of the game, and back.
class ResultsWindow : public QDialog {
  Q_OBJECT
 public:
  // feed must outlive the window.
  explicit ResultsWindow(ResultsFeed& feed, QWidget* parent = nullptr);

  // The board button's tick, kept by the main window as the board changes.
  void setBoardShowsResults(bool on);
  // Writes the report to path in the kind its suffix names (.html, .pdf,
  // .csv, .json; anything else is HTML), a .csv the standings when standings
  // is set; or gives why it did not (in the console's language).
  ResultsFeed::Saved saveTo(const QString& path, bool standings = false) const;

 signals:
  // The quiz master asked the board to show the results (true) or the game.
  void boardResultsToggled(bool on);

 private:
  void refresh();
  void askAndSave();

  ResultsFeed& feed_;
  QTableWidget* table_ = nullptr;
  QTableWidget* packTable_ = nullptr;  // a question pack's rounds and themes
  QLabel* empty_ = nullptr;
  QLabel* damage_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* board_ = nullptr;
};
