/*
 * Shows the feed's results in a window and saves them as a report file. Each changed() from the
 * feed leads to refresh, which rebuilds both tables and the labels from what the feed holds, so
 * the window keeps no results of its own. Saving runs from askAndSave, which asks for a path, to
 * saveTo, which picks the format by the file's extension and hands back a failure that askAndSave
 * puts in a message box. The button for the hall's board only passes its state on as a signal, and
 * setBoardShowsResults sets it from outside.
 */
#include "results/ResultsWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "HtmlPdf.h"
#include "results/ResultsFeed.h"
#include "results/ResultsWords.h"
#include "widgets/AppIcon.h"
#include "widgets/DialogUnits.h"
#include "widgets/OpenModal.h"

// The feed is kept by reference and must outlive the window.
ResultsWindow::ResultsWindow(ResultsFeed& feed, QWidget* parent)
    : QDialog(parent, Qt::Window), feed_(feed) {
  setObjectName("resultsWindow");
  setWindowTitle(tr("Итоги"));
  setWindowIcon(buzzui::appIcon());
  setFont(buzzui::dialogFont());

  table_ = new QTableWidget(this);
  table_->setObjectName("resultsTable");
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setStretchLastSection(false);
  packTable_ = new QTableWidget(this);
  packTable_->setObjectName("resultsByPack");
  packTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  packTable_->setSelectionMode(QAbstractItemView::NoSelection);
  packTable_->verticalHeader()->hide();
  packTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  packTable_->hide();
  empty_ = new QLabel(tr("Ни одного вопроса ещё не сыграно."), this);
  empty_->setObjectName("resultsEmpty");
  damage_ = new QLabel(this);
  damage_->setObjectName("resultsDamaged");
  damage_->setWordWrap(true);
  damage_->setStyleSheet(QStringLiteral("color: #b00000;"));

  save_ = new QPushButton(tr("Сохранить итоги…"), this);
  save_->setObjectName("saveResults");
  board_ = new QPushButton(tr("Итоги на экране для зала"), this);
  board_->setObjectName("boardResults");
  board_->setCheckable(true);
  auto* close = new QPushButton(tr("Закрыть"), this);
  close->setObjectName("closeResults");
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(save_);
  buttons->addWidget(board_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(damage_);
  layout->addWidget(empty_);
  layout->addWidget(table_, 1);
  layout->addWidget(packTable_, 1);
  layout->addLayout(buttons);
  resize(900, 360);

  connect(save_, &QPushButton::clicked, this, &ResultsWindow::askAndSave);
  connect(board_, &QPushButton::toggled, this, &ResultsWindow::boardResultsToggled);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  connect(&feed_, &ResultsFeed::changed, this, &ResultsWindow::refresh);
  // The feed computes its first results in its own constructor, before this window can be
  // connected, so the first filling is done by hand.
  refresh();
}

void ResultsWindow::setBoardShowsResults(bool on) {
  // setChecked emits toggled just as a click does. Without the blocker, reporting the board's
  // state here would come back out as a new request through boardResultsToggled.
  const QSignalBlocker quiet(board_);
  board_->setChecked(on);
}

void ResultsWindow::refresh() {
  // The counts are set before the items, since setItem needs an existing cell. The table owns its
  // items: a new one replaces and deletes the old one in that cell, and shrinking the counts
  // deletes those left outside.
  const auto fill = [](QTableWidget* view, const buzznet::ResultsTable& t) {
    view->setColumnCount(static_cast<int>(t.columns.size()));
    view->setHorizontalHeaderLabels(t.columns);
    view->setRowCount(static_cast<int>(t.rows.size()));
    for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) {
      for (int c = 0; c < static_cast<int>(t.rows[r].size()); ++c) {
        auto* item = new QTableWidgetItem(t.rows[r][c]);
        item->setTextAlignment((c == t.nameColumn ? Qt::AlignLeft : Qt::AlignRight) |
                               Qt::AlignVCenter);
        view->setItem(r, c, item);
      }
    }
  };
  fill(table_, feed_.table());
  const buzznet::ResultsTable pack = ResultsWords::packTable(feed_.results());
  fill(packTable_, pack);
  // A pack table without columns means there is nothing to show by pack, so the whole widget goes
  // and leaves its room to the main table.
  packTable_->setVisible(!pack.columns.isEmpty());
  // Summed over all games of the record: with games of 0 and 3 questions the sum is 3 and the
  // "nothing played" label hides.
  std::uint64_t played = 0;
  for (const buzz::Results::Game& g : feed_.results().games) played += g.questions;
  empty_->setVisible(played == 0);
  damage_->setText(feed_.damage());
  damage_->setVisible(!feed_.damage().isEmpty());
}

// The extension decides the format, in either case of letters: "a.PDF" is printed as PDF, and an
// unknown one such as "a.txt" gets the HTML report. standings matters only for csv, where it
// chooses between the two tables that share that extension.
ResultsFeed::Saved ResultsWindow::saveTo(const QString& path, bool standings) const {
  using Saved = ResultsFeed::Saved;
  // Checked before the path is touched, so a refused save leaves an existing file as it was.
  if (!feed_.damage().isEmpty()) {
    // buzzpanel-log refuses the same: a report of part of a game would pass for the whole.
    return Saved::failure({ResultsFeed::SaveFault::RecordDamaged,
                           tr("запись игры повреждена, отчёт был бы неполон").toStdString()});
  }
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("pdf")) {
    // The PDF is the HTML report printed, so the two carry the same content. htmlToPdf writes the
    // file itself, which is why this branch returns without writeFile.
    const auto printed =
        buzzpdf::htmlToPdf(feed_.report(ResultsFeed::Kind::Html), path.toStdString());
    if (!printed)
      return Saved::failure({ResultsFeed::SaveFault::Unwritable, printed.error().message});
    return {};
  }
  ResultsFeed::Kind kind = ResultsFeed::Kind::Html;
  if (suffix == QLatin1String("csv"))
    kind = standings ? ResultsFeed::Kind::StandingsCsv : ResultsFeed::Kind::Csv;
  if (suffix == QLatin1String("json")) kind = ResultsFeed::Kind::Json;
  return ResultsFeed::writeFile(path, feed_.report(kind));
}

void ResultsWindow::askAndSave() {
  const QString html = tr("Страница HTML (*.html)");
  const QString pdf = tr("PDF (*.pdf)");
  const QString csv = tr("Таблица CSV (*.csv)");
  const QString standings = tr("Турнирная таблица CSV (*.csv)");
  const QString json = tr("JSON (*.json)");
  auto* dialog = new QFileDialog(this, tr("Сохранить итоги"));
  dialog->setObjectName("saveResultsDialog");
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setNameFilters({html, pdf, csv, standings, json});
  dialog->setDefaultSuffix(QStringLiteral("html"));
  dialog->selectFile(tr("итоги") + QStringLiteral(".html"));
  // The default suffix is added only to a name typed without one, so it has to follow the chosen
  // filter. A name with its own extension keeps it, and saveTo goes by that.
  connect(dialog, &QFileDialog::filterSelected, dialog,
          [dialog, html, pdf, csv, standings](const QString& f) {
            dialog->setDefaultSuffix(f == html                    ? QStringLiteral("html")
                                     : f == pdf                   ? QStringLiteral("pdf")
                                     : f == csv || f == standings ? QStringLiteral("csv")
                                                                  : QStringLiteral("json"));
          });
  openModal(dialog, this, [this, dialog, standings](int result) {
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return;
    // Both CSV filters end in "*.csv", so the path cannot tell them apart; the chosen filter's
    // text is compared instead.
    const ResultsFeed::Saved saved =
        saveTo(dialog->selectedFiles().first(), dialog->selectedNameFilter() == standings);
    if (saved) return;
    const QString why = QString::fromStdString(saved.error().message);
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Итоги"),
                                tr("Итоги не сохранены: %1").arg(why), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("resultsNotSaved"));
    openBox(box, this);
  });
}
