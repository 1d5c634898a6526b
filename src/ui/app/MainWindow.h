#pragma once

#include <QDialog>

#include "teams/TeamViews.h"

class QAction;
class QDialogButtonBox;
class QTabWidget;
class AudienceBoard;
class ConsoleTimers;
class GameBoxes;
class GamePage;
class RegistrationPage;
class ProtocolPage;
class DeviceAssignColumn;
class DeviceBindingStore;
class HallMedia;
class ResultsFeed;
class ResultsWindow;
namespace buzz {
class Console;
class InputDeviceSource;
}  // namespace buzz

// The main window: the game page (the Brain-Ring page for "Брейн-Ринг"), the
// registration page and the protocol page as tabs, with OK and Cancel.
// Showing it the first time initialises the game page (link, timers, reset)
// and shows a score log the console could not replay. It is the team table's
// views.
//
// It is a top-level window shown with show(), never run with exec(): the
// application's one event loop drives it, and finished() says it closed
// (Accepted for OK, Rejected otherwise). It stays a QDialog for the keys a
// dialog has: Esc asks to close, Enter presses the page's default button.
//
// Closing: Cancel, the close box, the system menu's Close and Esc (Esc on the
// game page never reaches the window) ask "Вы уверены, что хотите выйти?";
// only "Да" closes, "Нет" is the default. OK asks each page that has been
// shown to apply; the registration page refuses, so OK closes (after the same
// question) only while it was never shown. Unsaved edits of the protocol are
// saved or dropped as the quiz master answers before the window closes or
// another page is shown; "Отмена" keeps the protocol page and its edits.
// Every box opens and returns (OpenModal.h); the answer continues the flow.
class MainWindow : public QDialog, public buzz::TeamViews {
  Q_OBJECT
 public:
  // console must outlive the sheet. timers drive the game once the window is
  // first shown; they are stopped when the sheet goes and must outlive it.
  // Without them the sheet makes its own.
  MainWindow(const QString& caption, buzz::Console& console, QWidget* parent = nullptr,
             ConsoleTimers* timers = nullptr);
  ~MainWindow() override;

  // Opens the exit question (and then the protocol's, if it has unsaved
  // edits) and returns; the window closes once both are answered so. Every
  // way of closing the window comes here.
  void reject() override;

  // Game page rows, registration rows, then row enabling and the row layout;
  // pages that do not exist yet are skipped.
  void refreshTeamViews(const buzz::TeamTable& table) override;

  GamePage* gamePage() const { return m_pGame; }
  // The game's boxes (the verdict, the false start, the errors), over this window.
  GameBoxes* gameBoxes() const { return boxes_; }
  RegistrationPage* teamsPage() const { return m_teams; }
  // Gamepads and the like: puts "press to assign" on the registration page.
  // Once; source and store are not owned and must outlive the sheet.
  void setInputDevices(buzz::InputDeviceSource& source, DeviceBindingStore& store);
  DeviceAssignColumn* deviceColumn() const { return deviceColumn_; }
  ProtocolPage* logPage() const { return m_log; }
  QTabWidget* tabs() const { return tabs_; }
  void showAbout();

  // "Экран для зала": opens the hall's screen (full screen on the screen of
  // that index, or on the first one that is not the console's for -1), or
  // closes it. The context menu and F2 toggle it.
  void openBoard(int screenIndex = -1);
  void closeBoard();
  void toggleBoard();
  AudienceBoard* board() const { return board_; }

  // "Итоги" (F3 and the context menu): the results window beside this one.
  void showResults();
  ResultsWindow* resultsWindow() const { return resultsWindow_; }
  ResultsFeed& results() const { return *results_; }
  // The pack question's media for the LAN's boards and the sound port.
  HallMedia& hallMedia() const { return *hallMedia_; }
  // "Итоги на экране для зала" (F4): the hall's board shows the results
  // instead of the game (opening the board if it is closed), or the game again.
  void setBoardResults(bool on);
  bool boardResults() const { return boardResults_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void onOk();
  // The exit question, then the protocol's edits; the window closes with
  // result once both let it. A second call while they are open does nothing.
  void askToClose(int result);
  void onTabChanged(int index);
  void switchPages(int index);

  buzz::Console& console_;
  ConsoleTimers* timers_ = nullptr;
  GameBoxes* boxes_ = nullptr;
  GamePage* m_pGame = nullptr;
  RegistrationPage* m_teams = nullptr;
  DeviceAssignColumn* deviceColumn_ = nullptr;
  ProtocolPage* m_log = nullptr;
  QTabWidget* tabs_ = nullptr;
  QDialogButtonBox* buttons_ = nullptr;
  AudienceBoard* board_ = nullptr;
  QAction* boardAction_ = nullptr;
  ResultsFeed* results_ = nullptr;
  HallMedia* hallMedia_ = nullptr;
  ResultsWindow* resultsWindow_ = nullptr;
  QAction* boardResultsAction_ = nullptr;
  bool boardResults_ = false;
  int currentTab_ = 0;
  bool initialised_ = false;
  bool logPageShown_ = false;
  bool asking_ = false;  // a closing question is open
};
