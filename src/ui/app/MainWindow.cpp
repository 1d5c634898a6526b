#include "app/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/AboutBox.h"
#include "app/ConsoleTimers.h"
#include "board/AudienceBoard.h"
#include "console/Console.h"
#include "game/BrainRingPage.h"
#include "game/GameBoxes.h"
#include "game/GamePage.h"
#include "game/HallMedia.h"
#include "log/ProtocolPage.h"
#include "results/ResultsFeed.h"
#include "results/ResultsWindow.h"
#include "teams/DeviceAssignColumn.h"
#include "teams/RegistrationPage.h"
#include "widgets/AppIcon.h"
#include "widgets/DialogUnits.h"
#include "widgets/ErrorBox.h"
#include "widgets/OpenModal.h"

namespace {
constexpr int kGameTab = 0;
constexpr int kTeamsTab = 1;
constexpr int kLogTab = 2;
}  // namespace

MainWindow::MainWindow(const QString& caption, buzz::Console& console, QWidget* parent,
                       ConsoleTimers* timers)
    : QDialog(parent), console_(console), timers_(timers) {
  if (timers_ == nullptr) timers_ = new ConsoleTimers(console, this);
  setObjectName("mainSheet");
  setFont(buzzui::dialogFont());
  setWindowTitle(caption);
  setWindowIcon(buzzui::appIcon());
  // A main window: minimisable, no context-help button.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

  m_teams = new RegistrationPage(console, this);
  m_log = new ProtocolPage(console, this);
  if (console.format().layout == buzz::GameFormat::Layout::TwoTeams)
    m_pGame = new BrainRingPage(console, this);
  else
    m_pGame = new GamePage(console, this);
  m_pGame->setPresentationHooks(m_teams);
  boxes_ = new GameBoxes(console, this);
  timers_->onLogError([this](const buzz::ScoreLogError& e) { boxes_->showLogError(e); });

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  tabs_->addTab(m_pGame, tr("Игра"));
  tabs_->addTab(m_teams, tr("Регистрация"));
  tabs_->addTab(m_log, tr("Протокол"));
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName("ok");
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  buttons_->button(QDialogButtonBox::Cancel)->setText(tr("Отмена"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addWidget(buttons_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  connect(buttons_, &QDialogButtonBox::accepted, this, &MainWindow::onOk);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tabs_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);

  auto* about = new QAction(QStringLiteral("&About buzzpanel..."), this);
  about->setObjectName("aboutAction");
  connect(about, &QAction::triggered, this, &MainWindow::showAbout);
  addAction(about);
  setContextMenuPolicy(Qt::ActionsContextMenu);
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, this, &MainWindow::showAbout);

  boardAction_ = new QAction(tr("Экран для зала"), this);
  boardAction_->setObjectName("boardAction");
  boardAction_->setCheckable(true);
  boardAction_->setShortcut(QKeySequence(Qt::Key_F2));
  boardAction_->setShortcutContext(Qt::WindowShortcut);
  connect(boardAction_, &QAction::triggered, this, [this](bool on) {
    if (on) {
      openBoard();
    } else {
      closeBoard();
    }
  });
  addAction(boardAction_);

  results_ = new ResultsFeed(console, this);
  hallMedia_ = new HallMedia(console.facts(), this);
  hallMedia_->setSource(
      {[this](const std::string& name, qint64 maxBytes) {
         return m_pGame != nullptr ? m_pGame->packBytes(name, maxBytes) : QByteArray();
       },
       [this](const std::string& entry, QIODevice& sink, qint64 maxBytes) {
         return m_pGame != nullptr && m_pGame->copyPackEntry(entry, sink, maxBytes);
       }});
  if (m_pGame != nullptr) m_pGame->setHallMedia(hallMedia_);
  auto* resultsAction = new QAction(tr("Итоги"), this);
  resultsAction->setObjectName("resultsAction");
  resultsAction->setShortcut(QKeySequence(Qt::Key_F3));
  resultsAction->setShortcutContext(Qt::WindowShortcut);
  connect(resultsAction, &QAction::triggered, this, &MainWindow::showResults);
  addAction(resultsAction);
  boardResultsAction_ = new QAction(tr("Итоги на экране для зала"), this);
  boardResultsAction_->setObjectName("boardResultsAction");
  boardResultsAction_->setCheckable(true);
  boardResultsAction_->setShortcut(QKeySequence(Qt::Key_F4));
  boardResultsAction_->setShortcutContext(Qt::WindowShortcut);
  connect(boardResultsAction_, &QAction::triggered, this, &MainWindow::setBoardResults);
  addAction(boardResultsAction_);
  connect(results_, &ResultsFeed::changed, this, [this] {
    if (board_ != nullptr) board_->setResults(results_->table());
  });

  // The console replayed the log before any page existed; the first showing
  // fills every page.
  console.setTeamViews(this);
}

MainWindow::~MainWindow() {
  // The board goes first, while the menu item it unticks still exists.
  if (board_ != nullptr) {
    disconnect(board_, nullptr, this, nullptr);
    delete board_;
    board_ = nullptr;
  }
  console_.setTeamViews(nullptr);
  disconnect(tabs_, nullptr, this, nullptr);
  // The game ends with its window: no timer may fire into the pages while
  // they are torn down, nor open a box on a page that is gone.
  timers_->stopAll();
  timers_->onLogError(nullptr);
  delete m_pGame;
  m_pGame = nullptr;
}

void MainWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
}

void MainWindow::OnInitDialog() {
  m_pGame->OnInitDialog(*timers_, *boxes_);
  try {
    console_.refreshTeams();
  } catch (const buzz::ScoreLogError& e) {
    openScoreLogError(this, e);
  }
  if (console_.replayError()) {
    // Once the window stands, so the box has an owner on screen.
    QTimer::singleShot(0, this, [this] { openScoreLogError(this, *console_.replayError()); });
  }
}

void MainWindow::setInputDevices(buzz::InputDeviceSource& source, DeviceBindingStore& store) {
  if (deviceColumn_ != nullptr) return;
  deviceColumn_ = new DeviceAssignColumn(*m_teams, console_, source, store);
}

void MainWindow::refreshTeamViews(const buzz::TeamTable& table) {
  const bool game = m_pGame != nullptr && m_pGame->pageExists();
  if (game) m_pGame->writeRows(table);
  if (m_teams != nullptr && m_teams->pageExists()) m_teams->refreshFromTable();
  if (deviceColumn_ != nullptr) deviceColumn_->refresh();
  if (game) m_pGame->LayOutTeamRows();
}

void MainWindow::onOk() {
  // The game page always accepts; a page never shown has nothing to apply.
  if (m_teams->pageExists() && !m_teams->OnApply()) return;
  if (logPageShown_ && !m_log->OnApply()) return;
  askToClose(QDialog::Accepted);
}

void MainWindow::reject() {
  // Esc, Cancel, the close box and the system menu's Close all end here: one
  // stray key must not end the game in front of the hall.
  askToClose(QDialog::Rejected);
}

void MainWindow::askToClose(int result) {
  // A second way of closing while the question is open waits for its answer.
  if (asking_) return;
  asking_ = true;
  auto* box = new QMessageBox(QMessageBox::Question, tr("Вопрос"),
                              tr("Вы уверены, что хотите выйти?"), QMessageBox::NoButton, this);
  box->setObjectName(QStringLiteral("exitQuestion"));
  QPushButton* yes = box->addButton(tr("Да"), QMessageBox::YesRole);
  QPushButton* no = box->addButton(tr("Нет"), QMessageBox::NoRole);
  yes->setObjectName(QStringLiteral("yes"));
  no->setObjectName(QStringLiteral("no"));
  box->setDefaultButton(no);
  box->setEscapeButton(no);
  openBox(box, this, [this, yes, result](QAbstractButton* clicked) {
    if (clicked != yes) {
      asking_ = false;
      return;
    }
    // Leaving the protocol page settles its edits, so only that page in front
    // can still hold some.
    m_log->settleEdits([this, result](bool mayLeave) {
      asking_ = false;
      if (mayLeave) done(result);
    });
  });
}

void MainWindow::onTabChanged(int index) {
  if (currentTab_ == kLogTab && index != kLogTab && m_log->hasUnsavedEdits()) {
    // The protocol stays in front while it is asked about; "Отмена" keeps it there.
    {
      const QSignalBlocker quiet(tabs_);
      tabs_->setCurrentIndex(kLogTab);
    }
    m_log->settleEdits([this, index](bool mayLeave) {
      if (!mayLeave) return;
      // Through this slot again, now without edits.
      tabs_->setCurrentIndex(index);
    });
    return;
  }
  // The pages report their own file errors; this only keeps one that slipped
  // through from ending the console.
  try {
    switchPages(index);
  } catch (const buzz::ScoreLogError& e) {
    openScoreLogError(this, e);
  }
}

void MainWindow::switchPages(int index) {
  if (currentTab_ == kTeamsTab && index != kTeamsTab) m_teams->OnKillActive();
  currentTab_ = index;
  if (index == kLogTab) {
    logPageShown_ = true;
    m_log->OnSetActive();
  } else if (index == kGameTab) {
    m_pGame->OnSetActive();
    // Keys must reach the page at once: keyboard mode presses buttons with
    // them, and Esc has to be caught there instead of closing the window.
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !m_pGame->isAncestorOf(focus)) m_pGame->focusStartButton();
  }
}

void MainWindow::openBoard(int screenIndex) {
  if (board_ == nullptr) {
    board_ = new AudienceBoard(console_.facts(), this);
    board_->setPictureSource([this](const std::string& name) {
      return m_pGame != nullptr ? m_pGame->packPicture(name) : QImage();
    });
    board_->setAttribute(Qt::WA_DeleteOnClose);
    // Closed by its own close box too: the menu item follows.
    connect(board_, &QObject::destroyed, this, [this] {
      board_ = nullptr;
      boardAction_->setChecked(false);
    });
    board_->setResults(results_->table());
    board_->setShowingResults(boardResults_);
  }
  board_->showOn(AudienceBoard::screenFor(screenIndex, this), this);
  boardAction_->setChecked(true);
}

void MainWindow::closeBoard() {
  if (board_ != nullptr) board_->close();
  boardAction_->setChecked(false);
}

void MainWindow::toggleBoard() {
  if (board_ != nullptr) {
    closeBoard();
  } else {
    openBoard();
  }
}

void MainWindow::showResults() {
  if (resultsWindow_ == nullptr) {
    resultsWindow_ = new ResultsWindow(*results_, this);
    resultsWindow_->setBoardShowsResults(boardResults_);
    connect(resultsWindow_, &ResultsWindow::boardResultsToggled, this,
            &MainWindow::setBoardResults);
    // F4 works where the quiz master looks at the results too.
    resultsWindow_->addAction(boardResultsAction_);
    // Beside the main window where the screen has room, else over its lower part.
    if (const QScreen* screen = this->screen()) {
      const QRect area = screen->availableGeometry();
      const QRect own = frameGeometry();
      QSize size = resultsWindow_->size().boundedTo(area.size());
      QPoint at(own.right() + 8, own.top());
      if (at.x() + size.width() > area.right())
        at = QPoint(own.left(), own.bottom() - size.height() / 2);
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width())));
      at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height())));
      resultsWindow_->move(at);
    }
  }
  resultsWindow_->show();
  resultsWindow_->raise();
  resultsWindow_->activateWindow();
}

void MainWindow::setBoardResults(bool on) {
  boardResults_ = on;
  boardResultsAction_->setChecked(on);
  if (resultsWindow_ != nullptr) resultsWindow_->setBoardShowsResults(on);
  if (on && board_ == nullptr) openBoard();
  if (board_ != nullptr) board_->setShowingResults(on);
}

void MainWindow::showAbout() {
  openModal(new AboutBox(this), this);
}
